/*
 * Checks the decoding of 16-bit PNG pictures by building files from known samples and comparing
 * the pixels that come out. ReadPng16Layout turns a file into a layout, TPng16Pixels is built from
 * that layout and fed the uncompressed rows through Take, and Picture gives the result. Expected
 * works out the same pixels straight from the samples. Files of another kind must give no layout,
 * while damaged ones must throw a TPngFault with the exact text.
 */
#include "png16_decoder.h"

#include <gtest/gtest.h>

#include "picture_bytes.h"
#include "sample_reduction.h"

namespace relief {
namespace {

using test::TPng16;

/// Samples that differ in both bytes from pixel to pixel and channel to channel.
std::vector<std::uint16_t> Samples(int width, int height, int channels) {
    std::vector<std::uint16_t> samples;
    // A fixed start makes the samples the same in each run. The unsigned product wraps by rule,
    // and the shift takes bits 12 to 27, since the lowest bits of such a generator repeat quickly.
    std::uint32_t noise = 12345;
    for (int k = 0; k < width * height * channels; ++k) {
        noise = noise * 1103515245 + 12345;
        samples.push_back(static_cast<std::uint16_t>(noise >> 12));
    }
    return samples;
}

TPng16 Picture16(int width, int height, int channels) {
    return {width, height, channels, Samples(width, height, channels), false, 0, ""};
}

/// The pixel the samples at `k` stand for; `transparent` when it is the tRNS colour.
TRgb Expected(const TPng16& png, std::size_t k, bool transparent = false) {
    // `k` counts pixels, not samples: pixel 2 of a three-channel picture starts at sample 6.
    const std::uint16_t* s = &png.samples[k * png.channels];
    // With two or four channels the last sample is the alpha and `transparent` has no effect; with
    // one or three the alpha is full unless the tRNS colour cleared the pixel.
    switch (png.channels) {
        case 1:
            return OverWhite16(s[0], s[0], s[0], transparent ? 0 : 0xffff);
        case 2:
            return OverWhite16(s[0], s[0], s[0], s[1]);
        case 3:
            return OverWhite16(s[0], s[1], s[2], transparent ? 0 : 0xffff);
        default:
            return OverWhite16(s[0], s[1], s[2], s[3]);
    }
}

TPng16Layout Layout(const std::string& file) {
    TMemoryBytes bytes(file);
    const std::optional<TPng16Layout> layout = ReadPng16Layout(bytes);
    if (!layout)
        throw std::runtime_error("not a 16-bit PNG");
    return *layout;
}

/// The picture decoded from the file's rows, handed over in pieces of `piece` bytes.
TPicture8 Decoded(const TPng16& png, std::size_t piece = 1 << 20) {
    const TPng16Layout layout = Layout(test::Png16File(png));
    const std::string rows = test::Png16Rows(png);
    // The layout must foresee the exact byte count, filter bytes included: 3 x 2 grey pixels take
    // 2 x (1 + 3 x 2) = 14.
    EXPECT_EQ(layout.inflatedBytes, static_cast<std::int64_t>(rows.size()));
    TPng16Pixels pixels(layout);
    for (std::size_t at = 0; at < rows.size(); at += piece)
        pixels.Take(std::string_view(rows).substr(at, piece));
    return pixels.Picture();
}

// An empty `transparent` means that no pixel was cleared. The ASSERT checks leave this function at
// the first difference, but the calling test goes on.
void ExpectPixels(const TPicture8& picture, const TPng16& png,
                  const std::vector<bool>& transparent = {}) {
    ASSERT_EQ(picture.Width(), png.width);
    ASSERT_EQ(picture.Height(), png.height);
    for (int y = 0; y < png.height; ++y) {
        for (int x = 0; x < png.width; ++x) {
            const std::size_t k = static_cast<std::size_t>(y) * png.width + x;
            const TRgb expected = Expected(png, k, !transparent.empty() && transparent[k]);
            const TRgb got = picture.At(x, y);
            ASSERT_TRUE(got.r == expected.r && got.g == expected.g && got.b == expected.b)
                << "pixel " << x << "," << y;
        }
    }
}

// Every kind of sample, every filter and Adam7's passes, including pictures too small for
// some of them; the rows arrive in pieces that split samples and rows.
TEST(Png16DecoderTest, DecodesEveryKindOfPicture) {
    // 1 x 1 fills just the first Adam7 pass; 1 x 5 fills passes 1, 3, 5 and 7 and leaves the
    // others without a pixel; 9 columns reach into a second 8 x 8 block.
    const struct { int width, height; } sizes[] = {{9, 7}, {1, 1}, {2, 1}, {1, 5}, {17, 3}};
    for (const auto size : sizes) {
        for (int channels = 1; channels <= 4; ++channels) {
            for (const bool interlaced : {false, true}) {
                // PNG defines filter types 0 to 4 and the decoder refuses a filter byte of 5, so 5
                // here is a setting for the test helpers.
                for (int filter = 0; filter <= 5; ++filter) {
                    SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", "
                                                    << channels << " channels, filter " << filter
                                                    << (interlaced ? ", interlaced" : ""));
                    TPng16 png = Picture16(size.width, size.height, channels);
                    png.interlaced = interlaced;
                    png.filter = filter;
                    ExpectPixels(Decoded(png), png);
                    // Seven is odd, so pieces end inside two-byte samples: in a 9-wide grey row
                    // the second piece ends after 14 bytes, halfway through the seventh sample.
                    ExpectPixels(Decoded(png, 7), png);
                    ExpectPixels(Decoded(png, 1), png);
                }
            }
        }
    }
}

// The tRNS colour must match every sample whole: a pixel one step off stays opaque.
TEST(Png16DecoderTest, TransparentColourClearsOnlyExactMatches) {
    const auto key = [](std::initializer_list<std::uint16_t> samples) {
        std::string data;
        for (const std::uint16_t s : samples)
            data += {static_cast<char>(s >> 8), static_cast<char>(s & 0xff)};
        return test::PngChunk("tRNS", data);
    };
    // 0x1235 differs from the key in the low byte and 0x1334 in the high byte, so comparing just
    // one of the bytes would clear a wrong pixel.
    TPng16 grey{4, 1, 1, {0x1234, 0x1235, 0x1234, 0x1334}, false, 0, key({0x1234})};
    ExpectPixels(Decoded(grey), grey, {true, false, true, false});

    TPng16 rgb{3, 1, 3, {1, 2, 3, 1, 2, 4, 1, 2, 3}, false, 0, key({1, 2, 3})};
    ExpectPixels(Decoded(rgb), rgb, {true, false, true});

    // Where a decoder ignores it: of the wrong size, for a picture with alpha.
    TPng16 ignored = grey;
    ignored.extra = key({0x1234, 0});
    ExpectPixels(Decoded(ignored), ignored);
    // The first pixel equals the key, yet its own alpha of 0xffff must win.
    TPng16 alpha{2, 1, 2, {0x1234, 0xffff, 7, 0xffff}, false, 0, key({0x1234})};
    ExpectPixels(Decoded(alpha), alpha);
}

TEST(Png16DecoderTest, TransparentColourAfterTheImageDataIsIgnored) {
    TPng16 grey{2, 1, 1, {0x1234, 5}, false, 0, ""};
    std::string file = test::Png16File(grey);
    // The closing IEND chunk has no data and takes 12 bytes (length, type and check sum), so the
    // insertion lands right after the image data.
    const std::size_t end = file.size() - 12;
    file.insert(end, test::PngChunk("tRNS", "\x12\x34"));
    EXPECT_FALSE(Layout(file).transparent);
}

TEST(Png16DecoderTest, OtherFilesAreNotItsOwn) {
    // Byte 25 is the colour type, where 3 means palette; byte 11 is the low byte of the header
    // chunk's length, 13 made 12. The palette edit leaves the header's check sum stale, yet no
    // fault may be thrown, so the kind has to be settled before the sum is checked.
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"8-bit PNG", test::Png({test::PngChunk("IDAT", test::StoredZlib("\0\0"))})},
        {"16-bit palette", test::Png16File(Picture16(1, 1, 1)).replace(25, 1, "\x03")},
        {"header of another size", test::Png16File(Picture16(1, 1, 1)).replace(11, 1, "\x0c")},
        {"JPEG", "\xff\xd8\xff\xe0"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        TMemoryBytes bytes(c.file);
        EXPECT_FALSE(ReadPng16Layout(bytes)) << c.name;
    }
}

TEST(Png16DecoderTest, RefusesDamagedFiles) {
    const std::string sound = test::Png16File(Picture16(3, 2, 3));
    // 8 bytes of signature plus 25 of IHDR: length 4, type 4, data 13, check sum 4.
    const std::size_t idatAt = 33;  // the first chunk after the header
    // Flips the lowest bit of one byte in a fresh copy. At 20 this turns the height from 2 into
    // 16777218, but the check sum must be reported, so it is tested before the values.
    const auto flipped = [&](std::size_t at) {
        std::string file = sound;
        file[at] = static_cast<char>(file[at] ^ 1);
        return file;
    };
    // `at` is an offset in the file: 16 for the width, 28 for the interlace method. The check sum
    // starts at 4 + 4 + 13 = 21 in the rebuilt chunk and at 29 in the file.
    const auto withHeader = [&](std::size_t at, const std::string& bytes) {
        std::string file = sound;
        file.replace(at, bytes.size(), bytes);
        // The header's check sum renewed, so that only the value is at fault.
        return file.replace(29, 4, test::PngChunk("IHDR", file.substr(16, 13)).substr(21));
    };
    const struct {
        const char* name;
        std::string file;
        const char* fault;
    } cases[] = {
        {"header's check sum", flipped(20),
         "its IHDR chunk at byte 8 is damaged (its check sum is wrong)"},
        {"image data's check sum", flipped(idatAt + 10),
         "its IDAT chunk at byte 33 is damaged (its check sum is wrong)"},
        {"tRNS check sum",
         sound.substr(0, idatAt) + test::PngChunk("tRNS", "abcdef").replace(10, 1, "X") +
             sound.substr(idatAt),
         "its tRNS chunk at byte 33 is damaged (its check sum is wrong)"},
        {"no image data", sound.substr(0, idatAt) + test::PngChunk("IEND", ""),
         "it has no image data (IDAT chunk)"},
        {"zero width", withHeader(16, std::string(4, '\0')),
         "its header gives a size of 0 x 2 pixels"},
        {"width past 2^31", withHeader(16, std::string("\x80\0\0\0", 4)),
         "its header gives a size of 2147483648 x 2 pixels"},
        {"interlace method 2", withHeader(28, "\x02"),
         "its header names a compression, filter or interlace method PNG does not have"},
        {"a chunk running past the end", sound.substr(0, idatAt + 20),
         "a chunk at byte 33 runs past the end of the file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TMemoryBytes bytes(c.file);
        try {
            ReadPng16Layout(bytes);
            ADD_FAILURE() << "accepted";
        } catch (const TPngFault& fault) {
            EXPECT_EQ(std::string(fault.what()), c.fault);
        }
    }
}

TEST(Png16DecoderTest, RowsMustAllArriveWithKnownFilters) {
    const TPng16 png = Picture16(3, 2, 1);
    const TPng16Layout layout = Layout(test::Png16File(png));
    const std::string rows = test::Png16Rows(png);

    TPng16Pixels cut(layout);
    EXPECT_FALSE(cut.Take(std::string_view(rows).substr(0, rows.size() - 1)));
    try {
        cut.Picture();
        ADD_FAILURE() << "a cut picture was accepted";
    } catch (const TPngFault& fault) {
        EXPECT_STREQ(fault.what(), "its image data ends after 13 of the 14 bytes its rows take");
    }

    TPng16Pixels unknown(layout);
    std::string badFilter = rows;
    // The first row takes bytes 0 to 6, a filter byte and three samples; 5 is one past the last
    // filter type of PNG.
    badFilter[7] = 5;  // the second row's filter byte
    EXPECT_THROW(unknown.Take(badFilter), TPngFault);

    // What follows the last row is not the picture's.
    TPng16Pixels longer(layout);
    // Take reports true once the last row is complete, even with four bytes left over.
    EXPECT_TRUE(longer.Take(rows + "more"));
    ExpectPixels(longer.Picture(), png);
}

}  // namespace
}  // namespace relief
