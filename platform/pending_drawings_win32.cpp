#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <utility>
#include <vector>

#include "errors.h"
#include "pending_drawings.h"
#include "system_error_win32.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace relief::platform {
namespace {

[[noreturn]] void Fail(const std::string& action, const std::string& name) {
    const std::string reason = LastErrorText();
    throw TFileError("Cannot " + action + " '" + name + "': " + reason, TFileRole::frOutput, name,
                     reason);
}

// The mark every temporary drawing carries while it is written, and so the file a killed run
// leaves: an alternate data stream, which a name alone, or a picture given that name, never
// has. A file system without streams (FAT) keeps no mark, and there nothing is removed.
constexpr const wchar_t* kPendingMark = L":reliefdxf.pending";

/// Whether a stream's name was taken for a file of its own, as Wine, which keeps no streams,
/// does: a folder never lists a stream.
bool IsAFileOfItsOwn(const std::wstring& streamPath) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(streamPath.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

void Mark(const std::wstring& path) {
    const std::wstring mark = path + kPendingMark;
    const HANDLE stream = CreateFileW(mark.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (stream == INVALID_HANDLE_VALUE)
        return;
    CloseHandle(stream);
    // There the drawing goes unmarked, and its leftover stays, as on FAT.
    if (IsAFileOfItsOwn(mark))
        DeleteFileW(mark.c_str());
}

void Unmark(const std::wstring& path) {
    DeleteFileW((path + kPendingMark).c_str());
}

/// Whether the open file carries the mark.
bool Marked(HANDLE file) {
    std::vector<std::byte> streams(64 << 10);
    if (!GetFileInformationByHandleEx(file, FileStreamInfo, streams.data(),
                                      static_cast<DWORD>(streams.size())))
        return false;
    const std::wstring wanted = std::wstring(kPendingMark) + L":$DATA";
    for (std::size_t at = 0;;) {
        const auto* stream = reinterpret_cast<const FILE_STREAM_INFO*>(streams.data() + at);
        const std::wstring name(stream->StreamName, stream->StreamNameLength / sizeof(wchar_t));
        if (_wcsicmp(name.c_str(), wanted.c_str()) == 0)
            return true;
        if (stream->NextEntryOffset == 0)
            return false;
        at += stream->NextEntryOffset;
    }
}

/// The file's volume and number, which no other file shares while it exists.
std::pair<std::uint64_t, std::uint64_t> Identity(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        return {0, 0};
    return {information.dwVolumeSerialNumber,
            (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow};
}

}  // namespace

/// A drawing under a temporary name beside the target, opened so that it can be removed while
/// still written: an interruption removes it while another thread writes (a file opened through
/// the C library cannot be removed until closed, and the process ends first). While it is open
/// nobody can open it alone, which is how another run knows it for no killed run's leftover.
class TSystemPendingDrawings::TFileDrawing : public TPendingDrawing {
  public:
    /// Takes `file`, named `temporary`.
    TFileDrawing(TSystemPendingDrawings& owner, const TOutputTarget& output, HANDLE file,
                 std::string temporary)
        : owner_(owner),
          name_(output.name),
          target_(PathFromUtf8(output.target)),
          file_(file),
          temporary_(std::move(temporary)) {}
    ~TFileDrawing() override {
        if (file_ != INVALID_HANDLE_VALUE)
            CloseHandle(file_);
        if (!temporary_.empty()) {
            const std::lock_guard lock(owner_.mutex_);
            DeleteFileW(PathFromUtf8(temporary_).c_str());
            owner_.named_.erase(temporary_);
        }
    }
    TFileDrawing(const TFileDrawing&) = delete;
    TFileDrawing& operator=(const TFileDrawing&) = delete;

    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            const auto part = static_cast<DWORD>(std::min<std::size_t>(size, DWORD{1} << 30));
            DWORD written = 0;
            if (!WriteFile(file_, data, part, &written, nullptr))
                Fail("write", name_);
            data += written;
            size -= written;
        }
    }

    void Commit() override {
        const HANDLE file = file_;
        file_ = INVALID_HANDLE_VALUE;
        if (!CloseHandle(file))
            Fail("write", name_);
        const fs::path temporary = PathFromUtf8(temporary_);
        Unmark(temporary.wstring());
        std::error_code error;
        // A drawing that replaces another keeps the other's permissions (whether read-only).
        const fs::file_status previous = fs::status(target_, error);
        if (!error && fs::exists(previous))
            fs::permissions(temporary, previous.permissions(), error);
        const std::lock_guard lock(owner_.mutex_);
        fs::rename(temporary, target_, error);
        if (error) {
            DeleteFileW(temporary.c_str());
            owner_.named_.erase(temporary_);
            temporary_.clear();
            throw TFileError("Cannot replace '" + name_ + "': " + error.message(),
                             TFileRole::frOutput, name_, error.message());
        }
        owner_.named_.erase(temporary_);
        temporary_.clear();
    }

  private:
    TSystemPendingDrawings& owner_;
    std::string name_;
    fs::path target_;
    HANDLE file_;
    std::string temporary_;  // empty once renamed or removed
};

// Windows cannot name a file after writing it: each drawing takes the lowest free temporary
// name of its output.
std::unique_ptr<TPendingDrawing> TSystemPendingDrawings::CreateOwn(const TOutputTarget& output) {
    const std::lock_guard lock(mutex_);
    for (std::uint32_t number = 0;; ++number) {
        std::string temporary = TemporaryNameFor(output.target, number);
        // CREATE_NEW: a name another file took meanwhile is never opened.
        const HANDLE file = CreateFileW(PathFromUtf8(temporary).c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
            continue;
        if (file == INVALID_HANDLE_VALUE)
            Fail("write", output.name);
        Mark(PathFromUtf8(temporary).wstring());
        named_.insert(temporary);
        return std::make_unique<TFileDrawing>(*this, output, file, std::move(temporary));
    }
}

void TSystemPendingDrawings::RemoveStaleFiles(const TOutputTarget& output) const {
    const fs::path target = PathFromUtf8(output.target);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    // The name up to the number: the target's, cut short where a long one has to be.
    const std::wstring end = L".tmp";
    const std::wstring first =
        PathFromUtf8(TemporaryNameFor(output.target, 0)).filename().wstring();
    const std::wstring prefix = first.substr(0, first.size() - 8 - end.size());
    std::error_code error;
    for (fs::directory_iterator entry(folder, error); !error && entry != fs::directory_iterator();
         entry.increment(error)) {
        // The drawings' names: TARGET, a dot, eight hexadecimal digits, ".tmp".
        const std::wstring name = entry->path().filename().wstring();
        if (name.size() != prefix.size() + 8 + end.size() || !name.starts_with(prefix) ||
            !name.ends_with(end) ||
            name.find_first_not_of(L"0123456789abcdef", prefix.size()) != prefix.size() + 8 ||
            !entry->is_regular_file(error) || entry->is_symlink(error))
            continue;
        const fs::file_time_type written = entry->last_write_time(error);
        if (error || std::chrono::file_clock::to_sys(written) >= start_)
            continue;
        // Opened alone, it can be examined and removed as it is; a run still writing it,
        // however long ago it last wrote, holds it open, and the open fails.
        const HANDLE file =
            CreateFileW(entry->path().c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            continue;
        if (!read_.contains(Identity(file)) && Marked(file)) {
            FILE_DISPOSITION_INFO remove{TRUE};
            SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
        }
        CloseHandle(file);
    }
}

void TSystemPendingDrawings::KeepRead(const std::string& pathUtf8) {
    const HANDLE file = CreateFileW(PathFromUtf8(pathUtf8).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    read_.insert(Identity(file));
    CloseHandle(file);
}

std::int64_t TSystemPendingDrawings::BlockBytesOf(const std::string& target) {
    std::error_code error;
    const fs::path root = fs::absolute(PathFromUtf8(target), error).root_path();
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD clusters = 0;
    if (error || !GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector,
                                    &freeClusters, &clusters))
        return 1;
    // A file takes whole clusters.
    return std::max<std::int64_t>(1, std::int64_t{sectorsPerCluster} * bytesPerSector);
}

std::string TSystemPendingDrawings::FileSystemOf(const std::string& target) {
    std::error_code error;
    const fs::path folder = fs::absolute(PathFromUtf8(target), error).parent_path();
    return Utf8FromPath(folder.root_path());
}

}  // namespace relief::platform
