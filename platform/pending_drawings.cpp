/*
 * Hands out drawings in two layers: a reservation that holds room on the file system and, inside
 * it, the drawing that writes the file, either of the system's own kind or a named temporary one.
 * Reservations and named drawings enter themselves in sets of the owner, each set under its own
 * mutex, and leave them when committed or destroyed, so the owner must outlive them. An
 * interruption takes the mutex of the names for good and removes the files still listed.
 */
#include "pending_drawings.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace relief::platform {

/// The portable temporary file, its name known while it exists.
class TSystemPendingDrawings::TNamedDrawing : public TPendingDrawing {
  public:
    TNamedDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output) : owner_(owner) {
        // Creating the file and recording its name share one lock, so RemoveAllAndExit cannot run
        // while this file exists but is not yet listed.
        const std::lock_guard lock(owner_.mutex_);
        file_ = std::make_unique<TNamedTemporaryDrawing>(output);
        path_ = file_->TemporaryPath();
        owner_.named_.insert(path_);
    }
    ~TNamedDrawing() override {
        const std::lock_guard lock(owner_.mutex_);
        // Dropped by hand: left to the member's own destruction, it would go only after the lock
        // is released.
        file_.reset();
        owner_.named_.erase(path_);
    }
    TNamedDrawing(const TNamedDrawing&) = delete;
    TNamedDrawing& operator=(const TNamedDrawing&) = delete;

    void Write(const char* data, std::size_t size) override { file_->Write(data, size); }
    void Commit() override {
        const std::lock_guard lock(owner_.mutex_);
        file_->Commit();
        // Not reached when Commit throws; the name then stays listed until the destructor.
        owner_.named_.erase(path_);
    }

  private:
    TSystemPendingDrawings& owner_;
    std::unique_ptr<TNamedTemporaryDrawing> file_;
    std::string path_;
};

/// A drawing whose room on its file system is kept for it until it is committed or dropped:
/// the blocks it has written are taken from the free room already, the rest are promised.
class TSystemPendingDrawings::TReservedDrawing : public TPendingDrawing {
  public:
    TReservedDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output, std::int64_t bytes)
        : owner_(owner),
          fileSystem_(FileSystemOf(output.target)),
          blockBytes_(BlockBytesOf(output.target)),
          bytes_(bytes) {
        {
            // Check and entry share one lock, or two drawings could both count on the same free
            // room. It is released before the file is created.
            const std::lock_guard lock(owner_.roomMutex_);
            CheckRoomFor(output, bytes_, owner_.PromisedOn(fileSystem_), blockBytes_);
            owner_.reserved_.insert(this);
        }
        try {
            drawing_ = owner_.CreateDrawing(output);
        } catch (...) {
            // An object whose constructor throws gets no destructor call, and the set would keep a
            // dangling pointer to it.
            Release();
            throw;
        }
    }
    ~TReservedDrawing() override {
        drawing_.reset();
        Release();
    }
    TReservedDrawing(const TReservedDrawing&) = delete;
    TReservedDrawing& operator=(const TReservedDrawing&) = delete;

    void Write(const char* data, std::size_t size) override {
        drawing_->Write(data, size);
        // Counted after the write, so for a moment the bytes may count both as taken and as
        // promised, which errs towards refusing; a write that throws adds nothing.
        written_.fetch_add(static_cast<std::int64_t>(size), std::memory_order_relaxed);
    }
    void Commit() override {
        drawing_->Commit();
        // The destructor releases again, which is harmless: erasing an absent entry does nothing.
        Release();
    }

    const std::string& FileSystem() const { return fileSystem_; }
    /// The room it has still to take, in whole blocks.
    std::int64_t StillToWrite() const {
        const std::int64_t written = written_.load(std::memory_order_relaxed);
        // Three blocks written where two were announced would give -1 and lower what the others
        // are promised, hence the floor of zero.
        return std::max<std::int64_t>(
            0, InWholeBlocks(bytes_, blockBytes_) - InWholeBlocks(written, blockBytes_));
    }

  private:
    void Release() {
        const std::lock_guard lock(owner_.roomMutex_);
        owner_.reserved_.erase(this);
    }

    TSystemPendingDrawings& owner_;
    std::string fileSystem_;
    std::int64_t blockBytes_;
    std::int64_t bytes_;
    std::atomic<std::int64_t> written_{0};
    std::unique_ptr<TPendingDrawing> drawing_;
};

TSystemPendingDrawings::TSystemPendingDrawings(bool unnamedFiles)
    : unnamedFiles_(unnamedFiles), start_(std::chrono::system_clock::now()) {}

std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::Create(const TOutputTarget& output,
                                                                std::int64_t bytes) {
    // A killed run's drawing may hold the room this one needs.
    RemoveStaleFiles(output);
    return std::make_unique<TReservedDrawing>(*this, output, bytes);
}

std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateDrawing(
    const TOutputTarget& output) {
    // Null means that the system's own kind is not to be had here, not that the drawing failed.
    if (auto own = CreateOwn(output))
        return own;
    return std::make_unique<TNamedDrawing>(*this, output);
}

std::int64_t TSystemPendingDrawings::PromisedOn(const std::string& fileSystem) const {
    std::int64_t promised = 0;
    for (const TReservedDrawing* drawing : reserved_) {
        if (drawing->FileSystem() == fileSystem)
            promised += drawing->StillToWrite();
    }
    return promised;
}

void TSystemPendingDrawings::RemoveAllAndExit(int status) {
    mutex_.lock();  // never released: nothing may appear or move into place from now on
    for (const std::string& path : named_) {
        // With an error code, a file that cannot be removed does not throw, and the rest are still
        // tried.
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    std::_Exit(status);
}

}  // namespace relief::platform
