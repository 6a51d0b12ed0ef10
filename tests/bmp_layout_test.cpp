/*
 * Checks BMP headers without decoding a picture: ReadBmpLayout is given raw bytes, CheckBmpLayout
 * layouts filled in by hand, and WidenComponent single values. A refusal is a TBmpFault, matched
 * by a part of its text. The refusal cases start from one sound layout, so its own acceptance
 * gives them their meaning.
 */
#include "bmp_layout.h"

#include <gtest/gtest.h>

#include <functional>

#include "test_support.h"

namespace relief {
namespace {

/// A sound 4 x 2 picture of 16-bit 5-6-5 pixels with a 40-byte header, in a file of 100 bytes.
TBmpLayout Sound16Bit() {
    // 66 is the 14-byte file header, the 40-byte info header and three 4-byte masks. Two rows of 4
    // x 2 bytes follow, so the pixels end at byte 82 exactly.
    TBmpLayout layout;
    layout.fileSizeField = 82;
    layout.pixelOffset = 66;
    layout.infoSize = 40;
    layout.width = 4;
    layout.height = 2;
    layout.bitsPerPixel = 16;
    layout.compression = 3;
    layout.masks = {0xF800, 0x07E0, 0x001F, 0};
    return layout;
}

TEST(BmpLayoutTest, ReadsTheHeadersOfBmpFilesOnly) {
    // Bytes of another format, or none, give an empty result; the fault is kept for input that
    // does begin with "BM".
    EXPECT_FALSE(ReadBmpLayout("\x89PNG\r\n\x1a\n"));
    EXPECT_FALSE(ReadBmpLayout(""));
    // File header, 40-byte info header of 4 x -2 pixels (top-down), 16-bit with masks.
    const std::string head = test::HexBytes(
        "42 4d 52 00 00 00 00 00 00 00 42 00 00 00 28 00 00 00 04 00 00 00 fe ff ff ff 01 00 10 00 "
        "03 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 f8 00 00 e0 07 "
        "00 00 1f 00 00 00");
    const std::optional<TBmpLayout> layout = ReadBmpLayout(head);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->fileSizeField, 82);
    EXPECT_EQ(layout->pixelOffset, 66);
    EXPECT_EQ(layout->width, 4);
    EXPECT_EQ(layout->height, 2);
    EXPECT_TRUE(layout->topDown);
    EXPECT_EQ(layout->bitsPerPixel, 16);
    EXPECT_EQ(layout->imageSize, 16);
    EXPECT_EQ(layout->masks, (std::array<std::uint32_t, 4>{0xF800, 0x07E0, 0x001F, 0}));
    // Cut anywhere before the masks end, the same headers are refused.
    for (std::size_t size : {2u, 17u, 53u, 65u}) {
        // 2 leaves the signature alone, 17 cuts the last byte of the info header's size field, 53
        // the last byte of that header and 65 the last byte of the masks.
        SCOPED_TRACE(size);
        EXPECT_THROW(ReadBmpLayout(head.substr(0, size)), TBmpFault);
    }
}

TEST(BmpLayoutTest, RefusesHeadersThatContradictThemselvesOrTheFile) {
    struct TCase {
        const char* name;
        std::function<void(TBmpLayout&)> change;
        const char* fault;  // nullptr: accepted
    };
    // Three rows need 66 + 3 x 8 = 90 bytes. 0x0660 sets bits 5, 6, 9 and 10, hence the gap;
    // 0x1F0000 begins at bit 16, outside a 16-bit pixel.
    const TCase cases[] = {
        {"sound", [](TBmpLayout&) {}, nullptr},
        {"no size field", [](TBmpLayout& l) { l.fileSizeField = 0; }, nullptr},
        {"zero width", [](TBmpLayout& l) { l.width = 0; }, "it has no pixels (0 x 2)"},
        {"RLE8 of 16 bits", [](TBmpLayout& l) { l.compression = 1; },
         "RLE8 compression needs 8 bits per pixel, not 16"},
        {"masks on 24 bits", [](TBmpLayout& l) { l.bitsPerPixel = 24; },
         "colour masks need 16 or 32 bits per pixel"},
        {"mask with a gap", [](TBmpLayout& l) { l.masks[1] = 0x0660; },
         "green mask 1632 is not one run of bits"},
        {"mask past the pixel", [](TBmpLayout& l) { l.masks[2] = 0x1F0000; },
         "blue mask 2031616 is not one run"},
        {"pixels past the end", [](TBmpLayout& l) { l.pixelOffset = 83; },
         "would start at byte 83, past the end"},
        {"a row short", [](TBmpLayout& l) { l.height = 3; },
         "truncated: its 4 x 3 pixels need 90 bytes, it has 82"},
        {"huge rows", [](TBmpLayout& l) { l.width = l.height = 0x7FFFFFFF; }, "truncated"},
        {"RLE4 top-down",
         [](TBmpLayout& l) {
             // The depth is changed too, so that the row order is the rule broken and not the
             // depth RLE4 needs.
             l.bitsPerPixel = 4;
             l.compression = 2;
             l.topDown = true;
         },
         "run-length coded rows are stored top-down"},
        {"unknown compression", [](TBmpLayout& l) { l.compression = 77; },
         "compression code 77 is unknown"},
        {"palette past the end",
         [](TBmpLayout& l) {
             // 256 colours of 4 bytes after 54 bytes of headers end at 1078, while the pixels
             // alone would still fit in the 82 bytes.
             l.bitsPerPixel = 8;
             l.compression = 0;
         },
         "palette of 256 colours runs past the end"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TBmpLayout layout = Sound16Bit();
        c.change(layout);
        try {
            CheckBmpLayout(layout, 82);
            EXPECT_EQ(c.fault, nullptr) << "accepted";
        } catch (const TBmpFault& fault) {
            // Must be an ASSERT: it leaves the test on an unexpected refusal, before the null text
            // would reach find().
            ASSERT_NE(c.fault, nullptr) << fault.what();
            EXPECT_NE(std::string(fault.what()).find(c.fault), std::string::npos) << fault.what();
        }
    }
}

TEST(BmpLayoutTest, WidensNarrowComponentsToTheFullRange) {
    struct TCase {
        int decoded;
        int bits;
        int widened;
    };
    // The component's bits sit at the top of the byte and are repeated downwards: 5 bits 10000
    // become 10000100, which is 132, and 2 bits 01 become 01010101, which is 85. Widths of 0 and
    // of 8 or more leave the value as it is.
    const TCase cases[] = {
        {0xF8, 5, 255},  {0x00, 5, 0},    {0x08, 5, 8},     {0x80, 5, 132},
        {0xFC, 6, 255},  {0xC0, 2, 255},  {0x40, 2, 85},    {0x80, 1, 255},
        {0xF0, 4, 255},  {0xFF, 5, 255},  // replicated low bits
        {0xF9, 8, 0xF9}, {0x7B, 0, 0x7B}, {0xC8, 10, 0xC8},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decoded << " of " << c.bits << " bits");
        EXPECT_EQ(WidenComponent(static_cast<std::uint8_t>(c.decoded), c.bits), c.widened);
    }
}

}  // namespace
}  // namespace relief
