#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "errors.h"
#include "pending_drawings.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace relief::platform {

#ifdef __linux__

namespace {

std::string SystemError() {
    return std::strerror(errno);
}

/// A name beside the target that no other file has yet, for the moment between naming the
/// drawing and renaming it over the target.
std::string TemporaryName(const std::string& target) {
    std::random_device random;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    return target + suffix;
}

}  // namespace

/// A file with no name in the target's folder until Commit links it in: closed unnamed, the
/// system frees it.
class TSystemPendingDrawings::TUnnamedDrawing : public TPendingDrawing {
  public:
    TUnnamedDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output, int file)
        : owner_(owner), name_(output.name), target_(output.target), file_(file) {}
    ~TUnnamedDrawing() override {
        if (file_ >= 0)
            close(file_);
    }
    TUnnamedDrawing(const TUnnamedDrawing&) = delete;
    TUnnamedDrawing& operator=(const TUnnamedDrawing&) = delete;

    /// The unnamed file in the target's folder, or -1 when the system or the file system does
    /// not offer one (the caller then names a temporary file).
    static int Open(const std::string& target) {
        std::string folder = fs::path(target).parent_path().string();
        if (folder.empty())
            folder = ".";
        const int file = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (file < 0)
            return -1;
        // Naming it later goes through /proc; without it the file could never be named.
        if (access(ProcPath(file).c_str(), F_OK) != 0) {
            close(file);
            return -1;
        }
        return file;
    }

    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t written = write(file_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                Fail("write");
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Commit() override {
        // A drawing that replaces another keeps the other's permissions.
        struct stat previous {};
        if (stat(target_.c_str(), &previous) == 0)
            fchmod(file_, previous.st_mode & 07777);
        const std::lock_guard lock(owner_.mutex_);
        std::string named;
        for (;;) {
            named = TemporaryName(target_);
            if (linkat(AT_FDCWD, ProcPath(file_).c_str(), AT_FDCWD, named.c_str(),
                       AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST)
                Fail("write");
        }
        owner_.named_.insert(named);
        auto undo = [&](const char* action) {
            const std::string reason = SystemError();
            unlink(named.c_str());
            owner_.named_.erase(named);
            throw TFileError(std::string("Cannot ") + action + " '" + name_ + "': " + reason,
                             TFileRole::frOutput, name_, reason);
        };
        const int file = file_;
        file_ = -1;
        // Some file systems report a failed write only when the file is closed.
        if (close(file) != 0)
            undo("write");
        if (rename(named.c_str(), target_.c_str()) != 0)
            undo("replace");
        owner_.named_.erase(named);
    }

  private:
    static std::string ProcPath(int file) { return "/proc/self/fd/" + std::to_string(file); }

    [[noreturn]] void Fail(const std::string& action) const {
        const std::string reason = SystemError();
        throw TFileError("Cannot " + action + " '" + name_ + "': " + reason, TFileRole::frOutput,
                         name_, reason);
    }

    TSystemPendingDrawings& owner_;
    std::string name_;
    std::string target_;
    int file_;
};

std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateUnnamed(
    const TOutputTarget& output) {
    const int file = TUnnamedDrawing::Open(output.target);
    if (file < 0)
        return nullptr;
    return std::make_unique<TUnnamedDrawing>(*this, output, file);
}

#else

// No other POSIX system names a file after writing it.
std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateUnnamed(const TOutputTarget&) {
    return nullptr;
}

#endif

}  // namespace relief::platform
