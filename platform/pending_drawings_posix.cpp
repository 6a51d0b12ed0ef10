#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#if defined(__linux__) || defined(__APPLE__)
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "errors.h"
#include "pending_drawings.h"

namespace fs = std::filesystem;

namespace relief::platform {
namespace {

std::string SystemError() {
    return std::strerror(errno);
}

[[noreturn]] void Fail(const std::string& action, const std::string& name) {
    const std::string reason = SystemError();
    throw TFileError("Cannot " + action + " '" + name + "': " + reason, TFileRole::frOutput, name,
                     reason);
}

// The drawings of one output take the lowest free numbers: a killed run's leftover is found by
// trying the first few names, however large the folder. Beyond these, as many drawings of one
// output as would be written at once, it waits for a run with fewer.
constexpr std::uint32_t kNumbersLookedAt = 16;

std::chrono::system_clock::time_point ModificationTime(const struct stat& file) {
#ifdef __APPLE__
    const timespec& time = file.st_mtimespec;
#else
    const timespec& time = file.st_mtim;
#endif
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

// The mark every temporary drawing carries while it is written, and so the file a killed run
// leaves: an extended attribute, which a name alone, or a picture given that name, never has.
// Where the system or the file system keeps none, no file is marked, and none is removed.
#if defined(__linux__)
constexpr const char* kPendingMark = "user.reliefdxf.pending";
bool Mark(int file) {
    return fsetxattr(file, kPendingMark, "1", 1, 0) == 0;
}
bool Marked(int file) {
    return fgetxattr(file, kPendingMark, nullptr, 0) >= 0;
}
void Unmark(int file) {
    fremovexattr(file, kPendingMark);
}
#elif defined(__APPLE__)
constexpr const char* kPendingMark = "org.reliefdxf.pending";
bool Mark(int file) {
    return fsetxattr(file, kPendingMark, "1", 1, 0, 0) == 0;
}
bool Marked(int file) {
    return fgetxattr(file, kPendingMark, nullptr, 0, 0, 0) >= 0;
}
void Unmark(int file) {
    fremovexattr(file, kPendingMark, 0);
}
#else
bool Mark(int) {
    return false;
}
bool Marked(int) {
    return false;
}
void Unmark(int) {}
#endif

/// The open file's name in /proc, which lets Linux give a name to a file that has none.
std::string ProcPath(int file) {
    return "/proc/self/fd/" + std::to_string(file);
}

#ifdef __linux__
/// A file without a name in the target's folder, or -1 when the system or the file system
/// offers none.
int OpenUnnamed(const std::string& target) {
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
#endif

}  // namespace

/// A drawing in a file of its own: without a name in the target's folder until Commit links
/// it in (closed unnamed, the system frees it), or under a temporary name beside the target.
/// Either is locked while it is written, so that another run never takes it for one that a
/// killed run left behind.
class TSystemPendingDrawings::TFileDrawing : public TPendingDrawing {
  public:
    /// Takes `file`, named `temporary` (empty: unnamed, and so known to nobody else yet).
    TFileDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output, int file,
                 std::string temporary)
        : owner_(owner),
          name_(output.name),
          target_(output.target),
          file_(file),
          temporary_(std::move(temporary)) {
        // A file system without locks leaves the file unlocked, and other runs then leave it
        // alone.
        flock(file_, LOCK_EX | LOCK_NB);
        if (!temporary_.empty())
            Mark(file_);
    }
    ~TFileDrawing() override {
        if (!temporary_.empty()) {
            const std::lock_guard lock(owner_.mutex_);
            unlink(temporary_.c_str());
            owner_.named_.erase(temporary_);
        }
        if (file_ >= 0)
            close(file_);
    }
    TFileDrawing(const TFileDrawing&) = delete;
    TFileDrawing& operator=(const TFileDrawing&) = delete;

    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            const ssize_t written = write(file_, data, size);
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0)
                Fail("write", name_);
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Commit() override {
        // A drawing that replaces another keeps the other's permissions.
        struct stat previous {};
        const bool replaces = stat(target_.c_str(), &previous) == 0;
        if (replaces)
            fchmod(file_, previous.st_mode & 07777);
        // Some file systems report a failed write only when a descriptor of the file is
        // closed: one is, while the drawing can still be dropped.
        const int check = dup(file_);
        if (check < 0 || close(check) != 0)
            Fail("write", name_);
        const std::lock_guard lock(owner_.mutex_);
        if (temporary_.empty())
            LinkIntoPlace(replaces);
        else
            RenameIntoPlace(temporary_);
        close(file_);
        file_ = -1;
    }

  private:
    /// Names the unnamed file as the target. Nothing lies between the drawing's first name and
    /// its last but the two calls that have to.
    void LinkIntoPlace(bool replaces) {
        const std::string file = ProcPath(file_);
        // Without a drawing to replace, the file takes its final name at once; one that
        // appeared meanwhile is replaced as usual.
        if (!replaces &&
            linkat(AT_FDCWD, file.c_str(), AT_FDCWD, target_.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return;
        if (!replaces && errno != EEXIST)
            Fail("write", name_);
        // The system cannot name a file over another: it takes a temporary name first, and
        // with it the mark, should the run be killed before the rename.
        Mark(file_);
        std::string named;
        for (std::uint32_t number = 0;; ++number) {
            named = TemporaryNameFor(target_, number);
            if (linkat(AT_FDCWD, file.c_str(), AT_FDCWD, named.c_str(), AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST)
                Fail("write", name_);
        }
        owner_.named_.insert(named);
        RenameIntoPlace(named);
    }

    /// Renames the file's temporary name over the target, without the mark; removes it when
    /// that fails.
    void RenameIntoPlace(std::string named) {
        Unmark(file_);
        if (rename(named.c_str(), target_.c_str()) != 0) {
            const int error = errno;
            unlink(named.c_str());
            owner_.named_.erase(named);
            if (named == temporary_)
                temporary_.clear();
            errno = error;
            Fail("replace", name_);
        }
        owner_.named_.erase(named);
        if (named == temporary_)
            temporary_.clear();
    }

    TSystemPendingDrawings& owner_;
    std::string name_;
    std::string target_;
    int file_;
    std::string temporary_;
};

std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateOwn(const TOutputTarget& output) {
#ifdef __linux__
    if (unnamedFiles_) {
        if (const int file = OpenUnnamed(output.target); file >= 0)
            return std::make_unique<TFileDrawing>(*this, output, file, std::string());
    }
#endif
    const std::lock_guard lock(mutex_);
    for (std::uint32_t number = 0;; ++number) {
        std::string temporary = TemporaryNameFor(output.target, number);
        const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file < 0 && errno == EEXIST)
            continue;
        if (file < 0)
            Fail("write", output.name);
        named_.insert(temporary);
        return std::make_unique<TFileDrawing>(*this, output, file, std::move(temporary));
    }
}

void TSystemPendingDrawings::RemoveStaleFiles(const TOutputTarget& output) const {
    for (std::uint32_t number = 0; number < kNumbersLookedAt; ++number) {
        const std::string path = TemporaryNameFor(output.target, number);
        // Opened without following a link or waiting for a pipe's writer, and examined open:
        // the name may change hands at any moment.
        const int file =
            open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0)
            continue;
        struct stat opened {};
        // Its writer holds the lock until the end, even a run that started before this one
        // and has not written for a while (stopped by Ctrl-Z).
        const bool stale = fstat(file, &opened) == 0 && S_ISREG(opened.st_mode) &&
                           opened.st_uid == geteuid() && ModificationTime(opened) < start_ &&
                           !read_.contains({opened.st_dev, opened.st_ino}) && Marked(file) &&
                           flock(file, LOCK_EX | LOCK_NB) == 0;
        struct stat named {};
        if (stale && lstat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            unlink(path.c_str());
        close(file);
    }
}

void TSystemPendingDrawings::KeepRead(const std::string& pathUtf8) {
    struct stat file {};
    if (stat(pathUtf8.c_str(), &file) == 0)
        read_.insert({file.st_dev, file.st_ino});
}

std::int64_t TSystemPendingDrawings::BlockBytesOf(const std::string& target) {
    std::string folder = fs::path(target).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct statvfs system {};
    if (statvfs(folder.c_str(), &system) != 0)
        return 1;
    // The free room is counted in fragments; a file takes whole ones.
    const unsigned long unit = system.f_frsize != 0 ? system.f_frsize : system.f_bsize;
    return unit != 0 ? static_cast<std::int64_t>(unit) : 1;
}

std::string TSystemPendingDrawings::FileSystemOf(const std::string& target) {
    std::string folder = fs::path(target).parent_path().string();
    if (folder.empty())
        folder = ".";
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return folder;
    return std::to_string(status.st_dev);
}

}  // namespace relief::platform
