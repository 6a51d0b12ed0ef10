#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"

namespace relief {

/// Bytes to write over a file's own, from byte `at` on.
struct TBytePatch {
    std::int64_t at = 0;
    std::string bytes;
};

/// How a picture file says its stored pixels must be turned to stand upright.
struct TExifOrientation {
    /// The EXIF orientation, 1 (upright as stored) to 8, as Oriented takes it; 1 when the file
    /// has none this reader accepts.
    int orientation = 1;
    /// Patches that make every orientation entry of the file say 1, with the check sums they
    /// change: the patched file decodes as stored even through a decoder that applies the turn
    /// itself, whichever entry that decoder would have believed.
    std::vector<TBytePatch> unturning;
};

/// Reads the EXIF orientation of a JPEG (its APP1 "Exif" segments before the image data), a
/// PNG (its eXIf chunks), a TIFF (its first directory) or a WebP (its EXIF chunks): the first
/// orientation entry (tag 274, one SHORT) in the first directory of the first EXIF block that
/// has one; a value outside 1..8 reads as 1. Any other file, and EXIF data that is damaged
/// or points outside its block, reads as 1; only the source's own TFileError is thrown.
TExifOrientation ReadExifOrientation(TByteSource& file);

}  // namespace relief
