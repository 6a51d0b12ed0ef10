/*
 * Checks that a PNG whose chunk lengths or picture size promise more than its bytes can hold is
 * refused. The files are put together by hand from a signature, a header and chunks with freely
 * chosen lengths, then given to CheckPngChunks, or to DecodePicture to see that the loader refuses
 * them too and adds the file's name to the message.
 */
#include "png_layout.h"

#include <gtest/gtest.h>

#include "errors.h"
#include "picture_loader.h"
#include "test_support.h"

namespace relief {
namespace {

std::string BigEndian(std::uint32_t value) {
    // The casts keep the low byte of each shifted value, and the character list keeps zero bytes
    // that a C string would end at.
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
            static_cast<char>(value >> 8), static_cast<char>(value)};
}

/// A chunk as stored, its length given apart from its data (a lie when they differ); the
/// check sum is left zero, as nothing here reaches the decoder.
std::string Chunk(const char* type, std::uint32_t length, const std::string& data) {
    return BigEndian(length) + type + data + std::string(4, '\0');
}

std::string Header(std::uint32_t width, std::uint32_t height) {
    // The data is 4 + 4 + 5 = 13 bytes. The explicit 5 is needed because a literal alone would end
    // at its first zero byte.
    return Chunk("IHDR", 13,
                 BigEndian(width) + BigEndian(height) + std::string("\x08\x02\0\0\0", 5));
}

const std::string kSignature = "\x89PNG\r\n\x1a\n";

TEST(PngLayoutTest, RefusesChunksThatClaimMoreThanTheFileHolds) {
    const std::string sound = test::SmallPng();
    const std::string header = kSignature + Header(3, 2);
    struct TCase {
        const char* name;
        std::string file;
        const char* fault;  // nullptr: accepted
    };
    // The bytes left count from the chunk's own start: the text chunk has 4 + 4 + 3 = 11, the IDAT
    // chunk 4 + 4 + 10 + 4 = 22. The IEND chunk claims no data but still lacks its 4-byte check
    // sum.
    const TCase cases[] = {
        {"sound", sound, nullptr},
        {"bytes after the end chunk", sound + "trailing junk", nullptr},
        // A text chunk of 44 bytes claiming 2 GB: it cost 16 s and 2 GB in the decoder.
        {"lying text chunk", header + BigEndian(0x7ffffff0) + "tEXtabc",
         "its tEXt chunk at byte 33 claims 2147483632 bytes of data, more than the file holds "
         "(11 bytes left)"},
        {"data cut short", header + Chunk("IDAT", 100, "0123456789"),
         "its IDAT chunk at byte 33 claims 100 bytes of data, more than the file holds (22 "
         "bytes left)"},
        {"no room for the check sum", header + BigEndian(0) + "IEND",
         "its IEND chunk at byte 33 claims 0 bytes of data, more than the file holds (8 bytes "
         "left)"},
        {"cut inside a chunk's header", header + std::string(2, '\0'),
         "ends inside a chunk's header at byte 33"},
        {"unnamed chunk", header + BigEndian(50) + "\x01\x02\x03\x04" + "x",
         "a chunk at byte 33 claims 50"},
        {"huge header, little data",
         kSignature + Header(100000, 100000) + Chunk("IDAT", 10, "0123456789") +
             Chunk("IEND", 0, ""),
         "claims 100000 x 100000 pixels, more than its 10 bytes of compressed data can hold"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryBytes bytes(c.file);
        ASSERT_TRUE(IsPng(bytes));
        try {
            CheckPngChunks(bytes);
            EXPECT_EQ(c.fault, nullptr) << "accepted";
        } catch (const TPngFault& fault) {
            // Has to stop the test when a sound file was refused, as find cannot take a null
            // pointer.
            ASSERT_NE(c.fault, nullptr) << fault.what();
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
    }
}

// A sound one is read: PictureFormatsTest.
TEST(PngLayoutTest, TheLoaderRefusesALyingPng) {
    const std::string lying = kSignature + Header(3, 2) + BigEndian(0x7ffffff0) + "tEXtabc";
    try {
        DecodePicture(lying, "lying.png");
        ADD_FAILURE() << "loaded";
    } catch (const TFileError& error) {
        EXPECT_STREQ(error.what(),
                     "Cannot load picture 'lying.png': its tEXt chunk at byte 33 claims "
                     "2147483632 bytes of data, more than the file holds (11 bytes left)");
    }
}

}  // namespace
}  // namespace relief
