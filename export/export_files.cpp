/*
 * Checks the files an export reads and writes, and carries the drawing's bytes to their
 * destination. ResolveOutput turns the user's name into a TOutputTarget, whose inPlace flag picks
 * the route through TOutputFile: a device is opened and written directly, while other outputs go
 * through a pending drawing that reaches the target only on Commit. Stream failures are reported
 * through errno, so it is zeroed before each stream operation and read straight after a failure.
 * Commit must follow the last Write; a TNamedTemporaryDrawing destroyed without it deletes its
 * temporary file.
 */
#include "export_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <system_error>

#include "errors.h"
#include "utf8_path.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

// Depends on errno still holding the failed operation's code, so call it before anything else that
// may touch errno.
std::string LastSystemError() {
    return std::strerror(errno);
}

// Shown by the window after its own lead line, so in the user's language.
const char* const kNotRegularFile = "это не обычный файл";

/// The system's reason why the output could not be written, with the role a front end needs.
[[noreturn]] void FailOutput(const std::string& name) {
    // Taken before the message is built, since the string work could change errno.
    const std::string reason = LastSystemError();
    throw TFileError("Cannot write '" + name + "': " + reason, TFileRole::frOutput, name, reason);
}

/// A name beside the target that no other file has yet; random, as the standard library
/// cannot create a file only if it does not exist.
fs::path TemporaryBeside(const std::string& target) {
    std::random_device random;
    for (;;) {
        const fs::path candidate =
            PathFromUtf8(TemporaryNameFor(target, static_cast<std::uint32_t>(random())));
        std::error_code error;
        // symlink_status does not follow links, so a dangling link also counts as a taken name. A
        // lookup that fails outright counts as free, which ends the loop and leaves the error to
        // the opening of the file.
        if (!fs::exists(fs::symlink_status(candidate, error)))
            return candidate;
    }
}

/// "812 bytes", "12.3 KB", "4.6 MB", "450.1 GB", "1.2 TB": units of 1000, as disks are sold.
std::string ReadableSize(std::uintmax_t bytes) {
    if (bytes < 1000)
        return std::to_string(bytes) + " bytes";
    const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // 999.95 is where "%.1f" would round up to 1000.0: 999,960 bytes are 999.96 KB, so they go on
    // to print as "1.0 MB". The second condition keeps the index inside the table.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

}  // namespace

TTemplateFile::TTemplateFile(const std::string& pathUtf8) : path_(pathUtf8) {
    const fs::path path = PathFromUtf8(pathUtf8);
    std::error_code error;
    // Follows links, so a link to a folder is refused as a folder. A missing file passes both type
    // checks and fails at the open below, which supplies the system's reason.
    const fs::file_status status = fs::status(path, error);
    if (fs::is_directory(status)) {
        throw TFileError("Cannot read the template '" + path_ + "': it is a folder",
                         TFileRole::frTemplate, path_, std::strerror(EISDIR));
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        throw TFileError("Cannot read the template '" + path_ + "': it is not a regular file",
                         TFileRole::frTemplate, path_, kNotRegularFile);
    }
    // Without this, an open that fails without setting errno would report an older, unrelated
    // error.
    errno = 0;
    stream_.open(path, std::ios::binary);
    if (!stream_) {
        const std::string reason = LastSystemError();
        throw TFileError("Cannot open the template '" + path_ + "': " + reason,
                         TFileRole::frTemplate, path_, reason);
    }
}

void CheckOutputIsNotPicture(const std::string& picturePath, const std::string& outputPath) {
    std::error_code error;
    // Compares the files themselves rather than the spelling of their paths. An error from the
    // comparison counts as "not the same file".
    if (!fs::equivalent(PathFromUtf8(picturePath), PathFromUtf8(outputPath), error) || error)
        return;
    throw TFileError(
        "Cannot write '" + outputPath + "': it is the picture '" + picturePath + "' itself",
        TFileRole::frOutput, outputPath, "это сам рисунок «" + picturePath + "»");
}

TOutputTarget ResolveOutput(const std::string& pathUtf8) {
    TOutputTarget output;
    output.name = pathUtf8;
    if (pathUtf8.empty())
        throw TFileError("No picture has been opened: there is no output file to write",
                         TFileRole::frOutput, pathUtf8);
    fs::path target = PathFromUtf8(pathUtf8);
    std::error_code error;
    const fs::file_status status = fs::status(target, error);
    if (fs::is_directory(status))
        throw TFileError("Cannot write '" + pathUtf8 + "': it is a folder", TFileRole::frOutput,
                         pathUtf8, std::strerror(EISDIR));
    if (fs::is_fifo(status))
        throw TFileError("Cannot write '" + pathUtf8 + "': it is a pipe", TFileRole::frOutput,
                         pathUtf8, "это канал (pipe), а не файл");

    // Folders and pipes are already refused, so what remains here is a device or the like. An
    // output that does not exist yet is not in place: it gets a pending drawing.
    output.inPlace = fs::exists(status) && !fs::is_regular_file(status);
    if (!output.inPlace && fs::is_symlink(fs::symlink_status(target, error))) {
        // Replace the file the link points to and keep the link.
        const fs::path resolved = fs::canonical(target, error);
        if (!error)
            target = resolved;
    }
    output.target = Utf8FromPath(target);
    return output;
}

std::int64_t InWholeBlocks(std::int64_t bytes, std::int64_t blockBytes) {
    if (blockBytes <= 1 || bytes <= 0)
        return bytes;
    // Rounds up without adding to `bytes` first, which could overflow near the type's limit: 10000
    // bytes in blocks of 4096 give 2 + 1 = 3 blocks, or 12288 bytes.
    const std::int64_t blocks = bytes / blockBytes + (bytes % blockBytes != 0 ? 1 : 0);
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    // Tests by division before multiplying, so a result too large for the type becomes its
    // maximum.
    return blocks > kMost / blockBytes ? kMost : blocks * blockBytes;
}

void CheckRoomFor(const TOutputTarget& output, std::int64_t drawingBytes,
                  std::int64_t promisedBytes, std::int64_t blockBytes) {
    if (output.inPlace)
        return;
    // The folder is asked because the target itself may not exist yet. A bare file name has no
    // parent path and means the current folder.
    fs::path folder = PathFromUtf8(output.target).parent_path();
    if (folder.empty())
        folder = ".";
    std::error_code error;
    const fs::space_info space = fs::space(folder, error);
    if (error || space.available == static_cast<std::uintmax_t>(-1))
        return;
    // A file takes whole blocks: drawings that fit by their bytes may not fit by their blocks.
    const auto needed = static_cast<std::uintmax_t>(InWholeBlocks(drawingBytes, blockBytes));
    const auto promised = static_cast<std::uintmax_t>(promisedBytes);
    // The values are unsigned, so the first test must come before the subtraction: with 100
    // available and 120 promised it would wrap to a huge number.
    if (space.available >= promised && space.available - promised >= needed)
        return;
    // The parenthesis stays open, as in "12.3 KB (12345", for each language to close with its own
    // word for bytes.
    const std::string sizes = ReadableSize(static_cast<std::uintmax_t>(drawingBytes)) + " (" +
                              std::to_string(drawingBytes);
    std::string english = "the drawing takes " + sizes + " bytes) and its disk has " +
                          ReadableSize(space.available) + " free";
    std::string russian =
        "чертёж займёт " + sizes + " байт), а на диске свободно " + ReadableSize(space.available);
    if (promised > 0) {
        english += ", " + ReadableSize(promised) + " of it for the drawings still being written";
        russian += ", из них " + ReadableSize(promised) + " нужны чертежам, которые ещё пишутся";
    }
    throw TFileError("Cannot write '" + output.name + "': " + english, TFileRole::frOutput,
                     output.name, russian);
}

std::string TemporaryNameFor(const std::string& target, std::uint32_t number) {
    char suffix[32];
    const int suffixSize =
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(number));
    // The longest name the common file systems take (NTFS counts UTF-16 units, never more than
    // the UTF-8 bytes).
    constexpr std::size_t kNameMax = 255;
    const char* const separators = fs::path::preferred_separator == '/' ? "/" : "/\\";
    const std::size_t nameStart = target.find_last_of(separators) + 1;  // npos + 1 is 0
    std::size_t end = target.size();
    // Only the last path component counts towards the limit. The suffix has 13 characters, so a
    // 250-byte name would reach 263 and is cut to 242 bytes or slightly fewer.
    if (end - nameStart + static_cast<std::size_t>(suffixSize) > kNameMax) {
        end = nameStart + kNameMax - static_cast<std::size_t>(suffixSize);
        // Bytes of the form 10xxxxxx continue a UTF-8 character. Stepping back until the first
        // dropped byte is not one of them keeps the last character whole.
        while (end > nameStart && (static_cast<unsigned char>(target[end]) & 0xC0) == 0x80)
            --end;
    }
    return target.substr(0, end) + suffix;
}

TNamedTemporaryDrawing::TNamedTemporaryDrawing(const TOutputTarget& output)
    : name_(output.name), targetPath_(output.target) {
    const fs::path temporary = TemporaryBeside(targetPath_);
    // The writer hands over large blocks: let them go straight to the system.
    stream_.rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    stream_.open(temporary, std::ios::binary | std::ios::trunc);
    if (!stream_)
        FailOutput(name_);
    // Set only after the open succeeds, because a non-empty path is what tells the destructor
    // there is a file to remove.
    temporaryPath_ = Utf8FromPath(temporary);
}

TNamedTemporaryDrawing::~TNamedTemporaryDrawing() {
    if (temporaryPath_.empty())
        return;
    // Closed before removal, as Windows does not normally delete a file that is still open.
    stream_.close();
    std::error_code ignored;
    fs::remove(PathFromUtf8(temporaryPath_), ignored);
}

void TNamedTemporaryDrawing::Write(const char* data, std::size_t size) {
    errno = 0;
    stream_.write(data, static_cast<std::streamsize>(size));
    if (!stream_)
        FailOutput(name_);
}

void TNamedTemporaryDrawing::Commit() {
    errno = 0;
    stream_.flush();
    // Closing is skipped after a failed flush, so errno keeps the flush's reason. Both come before
    // the rename, so a late write error leaves the previous drawing untouched.
    if (stream_)
        stream_.close();
    if (!stream_)
        FailOutput(name_);
    const fs::path temporary = PathFromUtf8(temporaryPath_);
    const fs::path target = PathFromUtf8(targetPath_);
    std::error_code error;
    // A drawing that replaces another keeps the other's permissions.
    const fs::file_status previous = fs::status(target, error);
    if (!error && fs::exists(previous))
        fs::permissions(temporary, previous.permissions(), error);
    // Both names are in one folder, so this replaces the target without copying data. The call
    // also resets `error`, so a failure to set permissions does not stop the commit.
    fs::rename(temporary, target, error);
    if (error)
        throw TFileError("Cannot replace '" + name_ + "': " + error.message(), TFileRole::frOutput,
                         name_, error.message());
    // The temporary name no longer exists, and the empty path stops the destructor from removing
    // anything. When the rename fails the path stays set, and the destructor cleans up.
    temporaryPath_.clear();
}

TOutputFile::TOutputFile(const TOutputTarget& output, std::int64_t bytes,
                         TPendingDrawings* drawings)
    : name_(output.name) {
    // A supplied factory checks the room itself, as its interface requires. It is passed over for
    // a device, which has nothing to rename into place.
    if (drawings && !output.inPlace) {
        pending_ = drawings->Create(output, bytes);
        return;
    }
    if (!output.inPlace) {
        // Checked before the temporary file is created, so a full disk is reported with nothing to
        // clean up.
        CheckRoomFor(output, bytes);
        pending_ = std::make_unique<TNamedTemporaryDrawing>(output);
        return;
    }
    device_.rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    device_.open(PathFromUtf8(output.target), std::ios::binary | std::ios::trunc);
    if (!device_)
        FailOutput(name_);
}

void TOutputFile::Write(const char* data, std::size_t size) {
    // A null pending_ marks the device route, here and in Commit.
    if (pending_) {
        pending_->Write(data, size);
        return;
    }
    errno = 0;
    device_.write(data, static_cast<std::streamsize>(size));
    if (!device_)
        FailOutput(name_);
}

void TOutputFile::Commit() {
    if (pending_) {
        pending_->Commit();
        return;
    }
    errno = 0;
    // Some write errors surface only at the flush or the close, so both are checked before the
    // export counts as done.
    device_.flush();
    if (device_)
        device_.close();
    if (!device_)
        FailOutput(name_);
}

}  // namespace relief
