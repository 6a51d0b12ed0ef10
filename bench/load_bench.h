#pragma once

#include <filesystem>
#include <string>

#include "picture.h"

namespace relief::bench {

/// Times LoadPicture of the picture saved as 24-bit, 8-bit palette, 32-bit and RLE8 BMP
/// files against reading each file's bytes into memory, `repeat` pairs each.
void TimeLoading(const std::filesystem::path& folder, int repeat, const TPicture8& picture);

/// Times the whole command line (start-up, load, export) writing the `points` and `bw`
/// drawings of the picture saved as a 24-bit BMP, against writing the same bytes plainly.
void TimeWholeCommandLine(const std::filesystem::path& folder, int repeat, const TPicture8& picture,
                          const std::string& cliPath);

}  // namespace relief::bench
