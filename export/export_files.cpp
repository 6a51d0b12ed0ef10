#include "export_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

#include "errors.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

fs::path PathFromUtf8(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string Utf8FromPath(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string LastSystemError() {
    return std::strerror(errno);
}

/// A name beside the target that no other file has yet.
fs::path TemporaryBeside(const fs::path& target) {
    std::random_device random;
    for (;;) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
        fs::path candidate = target;
        candidate += suffix;
        std::error_code error;
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

}  // namespace

TTemplateFile::TTemplateFile(const std::string& pathUtf8) : path_(pathUtf8) {
    const fs::path path = PathFromUtf8(pathUtf8);
    std::error_code error;
    if (fs::is_directory(path, error)) {
        throw TFileError("Cannot read the template '" + path_ + "': it is a folder",
                         TFileRole::frTemplate, path_, std::strerror(EISDIR));
    }
    errno = 0;
    stream_.open(path, std::ios::binary);
    if (!stream_) {
        const std::string reason = LastSystemError();
        throw TFileError("Cannot open the template '" + path_ + "': " + reason,
                         TFileRole::frTemplate, path_, reason);
    }
}

TOutputFile::TOutputFile(const std::string& pathUtf8) : path_(pathUtf8) {
    if (path_.empty())
        throw TFileError("No picture has been opened: there is no output file to write",
                         TFileRole::frOutput, path_);
    fs::path target = PathFromUtf8(pathUtf8);
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status))
        throw TFileError("Cannot write '" + path_ + "': it is a folder", TFileRole::frOutput, path_,
                         std::strerror(EISDIR));

    const bool inPlace = fs::exists(status) && !fs::is_regular_file(status);
    if (!inPlace && fs::is_symlink(fs::symlink_status(target, error))) {
        // Replace the file the link points to and keep the link.
        const fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    targetPath_ = Utf8FromPath(target);
    const fs::path opened = inPlace ? target : TemporaryBeside(target);
    if (!inPlace)
        temporaryPath_ = Utf8FromPath(opened);

    // The writer hands over large blocks: let them go straight to the system.
    stream_.rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    stream_.open(opened, std::ios::binary | std::ios::trunc);
    if (!stream_) {
        const std::string reason = LastSystemError();
        temporaryPath_.clear();  // nothing was created
        throw TFileError("Cannot write '" + path_ + "': " + reason, TFileRole::frOutput, path_,
                         reason);
    }
}

TOutputFile::~TOutputFile() {
    if (committed_ || temporaryPath_.empty())
        return;
    stream_.close();
    std::error_code ignored;
    fs::remove(PathFromUtf8(temporaryPath_), ignored);
}

void TOutputFile::Fail(const std::string& action) const {
    const std::string reason = LastSystemError();
    throw TFileError("Cannot " + action + " '" + path_ + "': " + reason, TFileRole::frOutput, path_,
                     reason);
}

void TOutputFile::Write(const char* data, std::size_t size) {
    errno = 0;
    stream_.write(data, static_cast<std::streamsize>(size));
    if (!stream_)
        Fail("write");
}

void TOutputFile::Commit() {
    errno = 0;
    stream_.flush();
    if (!stream_)
        Fail("write");
    stream_.close();
    if (!stream_)
        Fail("write");
    if (!temporaryPath_.empty()) {
        const fs::path temporary = PathFromUtf8(temporaryPath_);
        const fs::path target = PathFromUtf8(targetPath_);
        std::error_code error;
        // A drawing that replaces another keeps the other's permissions.
        const fs::file_status previous = fs::status(target, error);
        if (!error && fs::exists(previous))
            fs::permissions(temporary, previous.permissions(), error);
        fs::rename(temporary, target, error);
        if (error)
            throw TFileError("Cannot replace '" + path_ + "': " + error.message(),
                             TFileRole::frOutput, path_, error.message());
    }
    committed_ = true;
}

}  // namespace relief
