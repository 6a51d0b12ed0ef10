/*
 * Supplies file versions on POSIX systems: one stat call gives a file's identity, size and times,
 * and its failure gives no version.
 */
#include <sys/stat.h>

#include "file_version.h"
#include "file_versions.h"

namespace relief::platform {
namespace {

std::int64_t Nanoseconds(const timespec& time) {
    // Widened before multiplying, so that a 32-bit time_t cannot overflow; 2 s and 5 ns give
    // 2000000005.
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

std::optional<TFileVersion> SystemVersion(const std::filesystem::path& path) {
    struct stat file {};
    // stat follows symbolic links, so the version is that of the file a link leads to.
    if (stat(path.c_str(), &file) != 0)
        return std::nullopt;
    TFileVersion version;
    version.device = static_cast<std::uint64_t>(file.st_dev);
    version.number = static_cast<std::uint64_t>(file.st_ino);
    version.size = static_cast<std::int64_t>(file.st_size);
#ifdef __APPLE__
    version.modified = Nanoseconds(file.st_mtimespec);
    version.changed = Nanoseconds(file.st_ctimespec);
#else
    version.modified = Nanoseconds(file.st_mtim);
    version.changed = Nanoseconds(file.st_ctim);
#endif
    return version;
}

}  // namespace

void UseSystemFileVersions() {
    UseFileVersions(SystemVersion);
}

}  // namespace relief::platform
