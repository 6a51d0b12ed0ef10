#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace relief {

/// What tells one version of a file from another. Besides the size and modification time,
/// which a copying tool or `touch -r` can give back after writing, a system may know the file
/// by its device and number (a file renamed over it has others) and by the time of its last
/// change, which any write sets and nothing sets back; what a system does not tell stays 0.
struct TFileVersion {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    std::int64_t size = 0;
    std::int64_t modified = 0;  // in the system's own units
    std::int64_t changed = 0;

    bool operator==(const TFileVersion&) const = default;
};

/// The version of the file at a path, or none when it cannot be examined.
using TFileVersionReader = std::optional<TFileVersion> (*)(const std::filesystem::path& path);

/// From now on file versions are read by `reader`. Call at start-up, before any picture is
/// loaded; by default only the size and modification time are known.
void UseFileVersions(TFileVersionReader reader);

/// The version of the file at `path`, or none when it cannot be examined.
std::optional<TFileVersion> FileVersionOf(const std::filesystem::path& path);

}  // namespace relief
