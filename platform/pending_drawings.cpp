#include "pending_drawings.h"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace relief::platform {

/// The portable temporary file, its name known while it exists.
class TSystemPendingDrawings::TNamedDrawing : public TPendingDrawing {
  public:
    TNamedDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output) : owner_(owner) {
        const std::lock_guard lock(owner_.mutex_);
        file_ = std::make_unique<TNamedTemporaryDrawing>(output);
        path_ = file_->TemporaryPath();
        owner_.named_.insert(path_);
    }
    ~TNamedDrawing() override {
        const std::lock_guard lock(owner_.mutex_);
        file_.reset();
        owner_.named_.erase(path_);
    }
    TNamedDrawing(const TNamedDrawing&) = delete;
    TNamedDrawing& operator=(const TNamedDrawing&) = delete;

    void Write(const char* data, std::size_t size) override { file_->Write(data, size); }
    void Commit() override {
        const std::lock_guard lock(owner_.mutex_);
        file_->Commit();
        owner_.named_.erase(path_);
    }

  private:
    TSystemPendingDrawings& owner_;
    std::unique_ptr<TNamedTemporaryDrawing> file_;
    std::string path_;
};

std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::Create(const TOutputTarget& output) {
    if (auto unnamed = unnamedFiles_ ? CreateUnnamed(output) : nullptr)
        return unnamed;
    return std::make_unique<TNamedDrawing>(*this, output);
}

void TSystemPendingDrawings::RemoveAllAndExit(int status) {
    mutex_.lock();  // never released: nothing may appear or move into place from now on
    for (const std::string& path : named_) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    std::_Exit(status);
}

}  // namespace relief::platform
