/*
 * Supplies file versions on Windows: the file is opened briefly, two queries on the one handle
 * fill the version, and a failure of the opening or of either query gives none.
 */
#include <windows.h>

#include "file_version.h"
#include "file_versions.h"

namespace relief::platform {
namespace {

std::int64_t Ticks(const LARGE_INTEGER& time) {
    return static_cast<std::int64_t>(time.QuadPart);
}

std::optional<TFileVersion> SystemVersion(const std::filesystem::path& path) {
    // Opened for its attributes only, sharing everything: a reader never stands in a writer's
    // way.
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    FILE_BASIC_INFO times{};
    // The first query has the identity and the size, but the change time comes only with
    // FILE_BASIC_INFO, so both must succeed.
    const bool known = GetFileInformationByHandle(file, &information) &&
                       GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times);
    // Closed before the result is tested, so that neither outcome leaks the handle.
    CloseHandle(file);
    if (!known)
        return std::nullopt;
    TFileVersion version;
    version.device = information.dwVolumeSerialNumber;
    // Widened before the shift, since shifting a 32-bit half by 32 is undefined; halves 1 and 2
    // give 4294967298.
    version.number = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    version.size = static_cast<std::int64_t>((std::uint64_t{information.nFileSizeHigh} << 32) |
                                             information.nFileSizeLow);
    version.modified = Ticks(times.LastWriteTime);
    version.changed = Ticks(times.ChangeTime);
    return version;
}

}  // namespace

void UseSystemFileVersions() {
    UseFileVersions(SystemVersion);
}

}  // namespace relief::platform
