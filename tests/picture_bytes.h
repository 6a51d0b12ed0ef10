#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace relief::test {

/// An entry of an EXIF directory; one SHORT is stored in the value field's first two bytes.
struct TExifEntry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
};

/// EXIF data as a TIFF header and a first directory of `entries` (at byte `directoryAt`).
std::string ExifBlock(const std::vector<TExifEntry>& entries, bool littleEndian = false,
                      std::uint32_t directoryAt = 8);
/// EXIF data that holds only an orientation of `value`.
std::string OrientationBlock(int value, bool littleEndian = false);

std::string BigEndian32(std::uint32_t value);

/// A JPEG marker segment with its length; the APP1 segment of EXIF data.
std::string JpegSegment(int marker, const std::string& data);
std::string ExifSegment(const std::string& block);
/// The start of a JPEG: SOI, `segments`, then the start of its image data.
std::string Jpeg(const std::vector<std::string>& segments);

/// A PNG chunk with its check sum; a PNG of a 1 x 1 header, `chunks`, and the end chunk.
std::string PngChunk(const std::string& type, const std::string& data);
std::string Png(const std::vector<std::string>& chunks);

/// A RIFF chunk, padded to an even size; a WebP file of `chunks`.
std::string RiffChunk(const std::string& type, const std::string& data);
std::string Webp(const std::vector<std::string>& chunks);

/// A 16-bit PNG whose samples are given row after row from the top (1 to 4 a pixel: grey,
/// grey and alpha, RGB, RGBA): its rows filtered by `filter` (0 to 4; 5 takes each in turn),
/// interlaced by Adam7 when asked, compressed into stored zlib blocks; `extra` chunks come
/// after the header.
struct TPng16 {
    int width = 0;
    int height = 0;
    int channels = 1;
    std::vector<std::uint16_t> samples;
    bool interlaced = false;
    int filter = 0;
    std::string extra;
};
std::string Png16File(const TPng16& png);
/// The image data of Png16File, inflated: each row's filter byte and filtered samples.
std::string Png16Rows(const TPng16& png);
/// `data` as a zlib stream of stored (uncompressed) blocks.
std::string StoredZlib(const std::string& data);

/// A JPEG, PNG or simple (lossy or lossless) WebP file with the EXIF data added where its
/// format keeps it.
std::string WithExif(const std::string& file, const std::string& block);

}  // namespace relief::test
