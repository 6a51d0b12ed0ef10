/*
 * File versions are read through one function held in an atomic pointer, which can be swapped
 * while other threads read it.
 */
#include "file_version.h"

#include <atomic>
#include <system_error>

namespace relief {
namespace {

// Leaves device, number and changed at 0, so two results compare equal whenever size and
// modification time agree.
std::optional<TFileVersion> SizeAndModification(const std::filesystem::path& path) {
    std::error_code error;
    TFileVersion version;
    version.size = static_cast<std::int64_t>(std::filesystem::file_size(path, error));
    if (error)
        return std::nullopt;
    version.modified = std::filesystem::last_write_time(path, error).time_since_epoch().count();
    if (error)
        return std::nullopt;
    return version;
}

std::atomic<TFileVersionReader> reader{SizeAndModification};

}  // namespace

void UseFileVersions(TFileVersionReader versions) {
    reader.store(versions);
}

std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& path) {
    return reader.load()(path);
}

}  // namespace relief
