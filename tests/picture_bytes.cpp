/*
 * Builds small JPEG, PNG, WebP and EXIF data in memory as strings of raw bytes. The pieces nest:
 * an EXIF block goes into a segment or chunk, and those go into a file. For a 16-bit PNG,
 * Png16Rows picks and filters the samples, StoredZlib wraps them without compressing, and PngChunk
 * frames the result with its length and check sum. WithExif works the other way round, finding the
 * format from a finished file's first bytes and splicing the block in. Arguments are mostly
 * written as given, so a caller can also build files that a format forbids.
 */
#include "picture_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "crc32.h"

namespace relief::test {
namespace {

// Keeps the low `bytes` bytes of the value and drops higher ones without notice: 0x1234 in two
// bytes is 34 12 little-endian and 12 34 big-endian. `bytes` must not exceed 4, as a wider shift
// of a 32-bit value is undefined.
std::string Number(std::uint32_t value, int bytes, bool littleEndian) {
    std::string encoded(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i)
        encoded[littleEndian ? i : bytes - 1 - i] = static_cast<char>(value >> (8 * i));
    return encoded;
}

std::uint32_t LittleEndian(const std::string& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    // Starts at the last byte, the most significant one. The cast to an unsigned byte keeps a char
    // of 0x80 or more from being sign-extended over the rest.
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

}  // namespace

std::string ExifBlock(const std::vector<TExifEntry>& entries, bool littleEndian,
                      std::uint32_t directoryAt) {
    std::string block = (littleEndian ? std::string("II*\0", 4) : std::string("MM\0*", 4)) +
                        Number(directoryAt, 4, littleEndian);
    // Zeros fill the gap between the 8-byte header and the directory, so an offset of 12 adds 4.
    // Outside 9 to 63 nothing is added: the header still names the offset, but the entries follow
    // it directly.
    block += std::string(directoryAt > 8 && directoryAt < 64 ? directoryAt - 8 : 0, '\0');
    block += Number(static_cast<std::uint32_t>(entries.size()), 2, littleEndian);
    for (const TExifEntry& entry : entries) {
        block += Number(entry.tag, 2, littleEndian) + Number(entry.type, 2, littleEndian) +
                 Number(entry.count, 4, littleEndian);
        // A single SHORT sits at the front of the 4-byte field in both byte orders. Big-endian 6
        // is 00 06 00 00, whereas writing it as four bytes would give 00 00 00 06.
        block += entry.type == 3 && entry.count == 1
                     ? Number(entry.value, 2, littleEndian) + std::string(2, '\0')
                     : Number(entry.value, 4, littleEndian);
    }
    return block + std::string(4, '\0');  // no next directory
}

std::string OrientationBlock(int value, bool littleEndian) {
    return ExifBlock({{274, 3, 1, static_cast<std::uint32_t>(value)}}, littleEndian);
}

std::string BigEndian32(std::uint32_t value) {
    return Number(value, 4, false);
}

std::string JpegSegment(int marker, const std::string& data) {
    // The length counts its own two bytes but not the marker, so at most 65533 bytes of data fit.
    return std::string{'\xff', static_cast<char>(marker)} +
           Number(static_cast<std::uint32_t>(data.size() + 2), 2, false) + data;
}

std::string ExifSegment(const std::string& block) {
    return JpegSegment(0xe1, std::string("Exif\0\0", 6) + block);
}

std::string Jpeg(const std::vector<std::string>& segments) {
    std::string file = "\xff\xd8";
    for (const std::string& segment : segments)
        file += segment;
    return file + "\xff\xda";
}

std::string PngChunk(const std::string& type, const std::string& data) {
    TCrc32 sum;
    // The check sum covers the type and the data, not the length before them.
    sum.Add(type);
    sum.Add(data);
    return BigEndian32(static_cast<std::uint32_t>(data.size())) + type + data +
           BigEndian32(sum.Value());
}

std::string Png(const std::vector<std::string>& chunks) {
    std::string file = "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", BigEndian32(1) + BigEndian32(1) +
                                                                  std::string("\x08\0\0\0\0", 5));
    for (const std::string& chunk : chunks)
        file += chunk;
    return file + PngChunk("IEND", "");
}

std::string RiffChunk(const std::string& type, const std::string& data) {
    // The size field leaves out the padding: 3 bytes of data are announced as 3 but take up 4.
    return type + Number(static_cast<std::uint32_t>(data.size()), 4, true) + data +
           std::string(data.size() % 2, '\0');
}

std::string Webp(const std::vector<std::string>& chunks) {
    std::string body = "WEBP";
    for (const std::string& chunk : chunks)
        body += chunk;
    return "RIFF" + Number(static_cast<std::uint32_t>(body.size()), 4, true) + body;
}

std::string StoredZlib(const std::string& data) {
    std::string stream = "\x78\x01";
    std::size_t at = 0;
    // A stored block's 16-bit length holds at most 65535 bytes, so 70000 bytes become blocks of
    // 65535 and 4465. Testing at the end gives empty data its one final block, which a stream must
    // have.
    do {
        const std::size_t size = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + size == data.size();
        stream += static_cast<char>(last ? 1 : 0);
        stream += Number(static_cast<std::uint32_t>(size), 2, true) +
                  Number(static_cast<std::uint32_t>(~size & 0xffff), 2, true) +
                  data.substr(at, size);
        at += size;
    } while (at < data.size());
    // Adler-32 of the uncompressed data; zlib stores it big-endian, unlike the block lengths
    // above.
    std::uint32_t a = 1, b = 0;
    for (const char c : data) {
        a = (a + static_cast<std::uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return stream + BigEndian32(b << 16 | a);
}

namespace {

/// The row's bytes filtered by PNG filter `type`, after its filter byte.
std::string Filtered(const std::string& row, const std::string& above, int type, int step) {
    std::string out(1, static_cast<char>(type));
    for (std::size_t i = 0; i < row.size(); ++i) {
        // The neighbours come from the unfiltered rows: a is the same byte one pixel to the left,
        // b the one above, c the one above a. Left of the row they count as 0.
        const int a =
            i >= static_cast<std::size_t>(step) ? static_cast<std::uint8_t>(row[i - step]) : 0;
        const int b = static_cast<std::uint8_t>(above[i]);
        const int c =
            i >= static_cast<std::size_t>(step) ? static_cast<std::uint8_t>(above[i - step]) : 0;
        int predicted = 0;
        switch (type) {
            case 1:
                predicted = a;
                break;
            case 2:
                predicted = b;
                break;
            case 3:
                predicted = (a + b) / 2;
                break;
            case 4: {
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                // Ties go to a, then b, then c, the order a decoder repeats. With a = 10, b = 20,
                // c = 15, p is 15 and c wins at distance 0.
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                break;
            }
            default:
                break;
        }
        // The cast keeps the difference modulo 256: 3 less a predicted 5 is stored as 254.
        out += static_cast<char>(static_cast<std::uint8_t>(row[i]) - predicted);
    }
    return out;
}

}  // namespace

std::string Png16Rows(const TPng16& png) {
    struct TPass {
        int left, top, stepX, stepY;
    };
    const std::vector<TPass> passes =
        png.interlaced ? std::vector<TPass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                       : std::vector<TPass>{{0, 0, 1, 1}};
    const int step = png.channels * 2;
    std::string rows;
    // Runs on across the passes, so filter 5 does not start again at 0 with each of them.
    int rowNumber = 0;
    for (const TPass& pass : passes) {
        std::string above;
        for (int y = pass.top; y < png.height; y += pass.stepY) {
            std::string row;
            for (int x = pass.left; x < png.width; x += pass.stepX) {
                for (int c = 0; c < png.channels; ++c) {
                    const std::uint16_t sample =
                        png.samples[(static_cast<std::size_t>(y) * png.width + x) * png.channels +
                                    c];
                    row += static_cast<char>(sample >> 8);
                    row += static_cast<char>(sample & 0xff);
                }
            }
            // A pass that starts right of the picture adds nothing, not even filter bytes: at
            // width 3 the second pass, starting at column 4, is skipped.
            if (row.empty())
                break;
            if (above.empty())
                above.assign(row.size(), '\0');
            const int type = png.filter == 5 ? rowNumber++ % 5 : png.filter;
            rows += Filtered(row, above, type, step);
            above = row;
        }
    }
    return rows;
}

std::string Png16File(const TPng16& png) {
    // Indexed by channel count, 1 to 4; the entry at 0 is only a filler.
    static const char kColourTypes[] = {0, 0, 4, 2, 6};
    const std::string header = BigEndian32(static_cast<std::uint32_t>(png.width)) +
                               BigEndian32(static_cast<std::uint32_t>(png.height)) + '\x10' +
                               kColourTypes[png.channels] + std::string(2, '\0') +
                               static_cast<char>(png.interlaced ? 1 : 0);
    return "\x89PNG\r\n\x1a\n" + PngChunk("IHDR", header) + png.extra +
           PngChunk("IDAT", StoredZlib(Png16Rows(png))) + PngChunk("IEND", "");
}

std::string WithExif(const std::string& file, const std::string& block) {
    if (file.compare(0, 2, "\xff\xd8") == 0)
        return file.substr(0, 2) + ExifSegment(block) + file.substr(2);
    if (file.compare(0, 4, "\x89PNG") == 0) {
        // The signature takes 8 bytes and the IHDR chunk 25: length 4, type 4, data 13, check sum
        // 4.
        const std::size_t afterHeader = 8 + 25;
        return file.substr(0, afterHeader) + PngChunk("eXIf", block) + file.substr(afterHeader);
    }
    if (file.compare(0, 4, "RIFF") == 0 && file.compare(12, 3, "VP8") == 0) {
        // A simple WebP becomes an extended one: its VP8X chunk says the canvas size and that
        // EXIF data follows the image.
        int width = 0, height = 0;
        if (file[15] == 'L') {  // lossless: 14-bit sides less one after a signature byte
            // The first chunk's data starts at byte 20, so the signature byte is there and the
            // sides start at 21. A 7 x 5 picture has 6 in the low 14 bits and 4 in the next 14.
            const std::uint32_t bits = LittleEndian(file, 21, 4);
            width = static_cast<int>((bits & 0x3fff) + 1);
            height = static_cast<int>((bits >> 14 & 0x3fff) + 1);
        } else {  // lossy: after a frame tag and a start code
            width = static_cast<int>(LittleEndian(file, 26, 2) & 0x3fff);
            height = static_cast<int>(LittleEndian(file, 28, 2) & 0x3fff);
        }
        // A byte of flags with the EXIF bit set, three reserved bytes, then each side less one in
        // 24 bits.
        const std::string canvas = std::string("\x08\0\0\0", 4) +
                                   Number(static_cast<std::uint32_t>(width - 1), 3, true) +
                                   Number(static_cast<std::uint32_t>(height - 1), 3, true);
        return Webp({RiffChunk("VP8X", canvas), file.substr(12), RiffChunk("EXIF", block)});
    }
    throw std::invalid_argument("WithExif: not a JPEG, PNG or simple WebP");
}

}  // namespace relief::test
