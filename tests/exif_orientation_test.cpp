/*
 * Checks how an orientation is read from JPEG, PNG, WebP and TIFF bytes in memory, and that the
 * patches returned with it turn the file's entries back to 1. Read and Patched both wrap the bytes
 * in a TMemoryBytes and call ReadExifOrientation: the first gives the value as text and the number
 * of patches, the second applies the patches to its own copy. One row of the first table thus
 * checks the value, the patch count and a second reading of the patched bytes.
 */
#include "exif_orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crc32.h"
#include "picture_bytes.h"

namespace relief {
namespace {

using test::ExifBlock;
using test::TExifEntry;

// TIFF's field type codes for 16-bit and 32-bit unsigned integers; the tables expect an
// orientation to count only as a single SHORT.
constexpr std::uint16_t kShort = 3, kLong = 4;

std::string Read(const std::string& file, int* patches = nullptr) {
    TMemoryBytes bytes(file);
    const TExifOrientation read = ReadExifOrientation(bytes);
    if (patches)
        *patches = static_cast<int>(read.unturning.size());
    return std::to_string(read.orientation);
}

// The patches are computed once, before the first replacement, and the loop keeps the returned
// object alive. Each patch overwrites as many bytes as it brings, so the length and the offsets of
// later patches stay valid.
std::string Patched(std::string file) {
    TMemoryBytes bytes(file);
    for (const TBytePatch& patch : ReadExifOrientation(bytes).unturning)
        file.replace(static_cast<std::size_t>(patch.at), patch.bytes.size(), patch.bytes);
    return file;
}

TEST(ExifOrientationTest, ReadsEachFormatsExif) {
    const std::string six = test::OrientationBlock(6), three = test::OrientationBlock(3, true);
    const std::string none = ExifBlock({{271, 2, 4, 0x41424300}});  // a maker's name only
    const std::string jfif = test::JpegSegment(0xe0, std::string("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const std::string idat = test::PngChunk("IDAT", "x");
    const struct {
        const char* name;
        std::string file;
        const char* orientation;
        // One for an entry's value, and in a PNG one more for the chunk's check sum. The JPEG with
        // two oriented segments also has 2: the later entry is patched although the first decides
        // the value.
        int patches;
    } cases[] = {
        {"JPEG", test::Jpeg({test::ExifSegment(six)}), "6", 1},
        {"JPEG, little-endian, after JFIF", test::Jpeg({jfif, test::ExifSegment(three)}), "3", 1},
        {"JPEG, fill bytes before a marker",
         "\xff\xd8\xff\xff\xff" + test::ExifSegment(six).substr(1) + "\xff\xda", "6", 1},
        {"JPEG, the first segment with an orientation counts",
         test::Jpeg({test::ExifSegment(none), test::ExifSegment(six), test::ExifSegment(three)}),
         "6", 2},
        {"JPEG, EXIF past the image data is not read", test::Jpeg({}) + test::ExifSegment(six), "1",
         0},
        {"JPEG, a segment shorter than its length field",
         std::string("\xff\xd8\xff\xe1\x00\x01", 6) + test::ExifSegment(six), "1", 0},
        {"JPEG cut inside its EXIF", test::Jpeg({test::ExifSegment(six)}).substr(0, 30), "1", 0},
        {"JPEG without EXIF", test::Jpeg({jfif}), "1", 0},
        {"PNG", test::Png({test::PngChunk("eXIf", six), idat}), "6", 2},
        {"PNG, eXIf after the image data", test::Png({idat, test::PngChunk("eXIf", three)}), "3",
         2},
        {"PNG, eXIf with the JPEG segment's signature",
         test::Png({test::PngChunk("eXIf", std::string("Exif\0\0", 6) + six)}), "6", 2},
        {"PNG, eXIf past the end chunk", test::Png({}) + test::PngChunk("eXIf", six), "1", 0},
        {"WebP",
         test::Webp({test::RiffChunk("VP8X", std::string(10, '\0')), test::RiffChunk("EXIF", six)}),
         "6", 1},
        {"WebP, after a chunk of odd size",
         test::Webp({test::RiffChunk("ICCP", "abc"), test::RiffChunk("EXIF", three)}), "3", 1},
        {"TIFF, big-endian", six, "6", 1},
        {"TIFF, little-endian", three, "3", 1},
        {"BMP", "BM" + six, "1", 0},
        {"empty", "", "1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int patches = 0;
        EXPECT_EQ(Read(c.file, &patches), c.orientation);
        EXPECT_EQ(patches, c.patches);
        // Patched, every entry says 1 and stays where it was.
        int patchedEntries = 0;
        EXPECT_EQ(Read(Patched(c.file), &patchedEntries), "1");
        EXPECT_EQ(patchedEntries, c.patches);
    }
}

// Hostile EXIF data reads as no orientation, never past its block.
TEST(ExifOrientationTest, DamagedEntriesReadAsUpright) {
    // The header takes 8 bytes, the entry count 2 and an entry 12, so a block cut to 20 bytes ends
    // inside the value field of its only entry. Overwriting bytes 8 and 9 makes the count 65535,
    // yet the one entry present still reads as 6.
    const struct {
        const char* name;
        std::string block;
        const char* orientation;
    } cases[] = {
        {"value 0", test::OrientationBlock(0), "1"},
        {"value 9", test::OrientationBlock(9), "1"},
        {"value 65535", test::OrientationBlock(65535), "1"},
        {"a LONG", ExifBlock({{274, kLong, 1, 6}}), "1"},
        {"two SHORTs", ExifBlock({{274, kShort, 2, 0x00060006}}), "1"},
        {"a LONG, then a sound entry", ExifBlock({{274, kLong, 1, 6}, {274, kShort, 1, 8}}), "8"},
        {"directory past the block", ExifBlock({{274, kShort, 1, 6}}, false, 0x7ffffff0), "1"},
        {"directory cut by the block's end", test::OrientationBlock(6).substr(0, 20), "1"},
        {"more entries listed than the block holds",
         ExifBlock({{274, kShort, 1, 6}}).replace(8, 2, "\xff\xff"), "6"},
        {"no TIFF header", "XX" + test::OrientationBlock(6).substr(2), "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(test::Jpeg({test::ExifSegment(c.block)})), c.orientation);
    }
}

// A browser would still believe a PNG's eXIf chunk whose check sum no longer fits; the patch
// renews it.
TEST(ExifOrientationTest, PatchedPngChunkKeepsASoundCheckSum) {
    const std::string file = Patched(test::Png(
        {test::PngChunk("eXIf", test::OrientationBlock(6)), test::PngChunk("IDAT", "x")}));
    // The signature has 8 bytes and the header chunk 4 + 4 + 13 + 4 = 25, so eXIf starts at byte
    // 33.
    const std::size_t at = 8 + 25;  // after the signature and the header chunk
    const std::size_t length = static_cast<std::size_t>(test::OrientationBlock(6).size());
    TCrc32 sum;
    // A PNG check sum covers the chunk's type and data but not its length field: hence 4 bytes in,
    // and 4 more than the data.
    sum.Add(std::string_view(file).substr(at + 4, 4 + length));
    EXPECT_EQ(file.substr(at + 8 + length, 4), test::BigEndian32(sum.Value()));
}

}  // namespace
}  // namespace relief
