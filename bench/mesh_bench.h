#pragma once

#include <filesystem>

#include "picture.h"

namespace relief::bench {

/// Times the STL export of `picture` (bare surface, closed solid, a coarser grid) against the
/// plain write of as many bytes to `folder`, in `repeat` pairs, and prints a row for each.
void TimeMeshExports(const std::filesystem::path& folder, const TPicture8& picture, int repeat);

}  // namespace relief::bench
