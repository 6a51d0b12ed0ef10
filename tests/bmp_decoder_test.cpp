// The hand BMP decoder: run-length data (clipping, unwritten pixels, refusals), rows Qt's
// decoder would refuse, progress and cancelling.
#include "bmp_decoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "errors.h"
#include "picture_loader.h"
#include "test_support.h"

namespace relief {
namespace {

using test::TTempFolder;

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// A run-length coded BMP of `width` x 2 pixels; palette entry i is (10 i, i, 0).
std::string RleBmp(int width, TBmpCoding coding, const std::string& runs) {
    const int colours = coding == TBmpCoding::bcRle8 ? 256 : 16;
    const std::uint32_t offset = 54 + 4 * colours;
    std::string bmp = "BM";
    PutLittleEndian(bmp, offset + static_cast<std::uint32_t>(runs.size()), 4);
    PutLittleEndian(bmp, 0, 4);
    PutLittleEndian(bmp, offset, 4);
    PutLittleEndian(bmp, 40, 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(width), 4);
    PutLittleEndian(bmp, 2, 4);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, coding == TBmpCoding::bcRle8 ? 8 : 4, 2);
    PutLittleEndian(bmp, coding == TBmpCoding::bcRle8 ? 1 : 2, 4);
    PutLittleEndian(bmp, static_cast<std::uint32_t>(runs.size()), 4);
    bmp.append(16, '\0');  // resolution and colour counts: unset
    for (int i = 0; i < colours; ++i)
        PutLittleEndian(bmp, static_cast<std::uint32_t>(i << 8 | (10 * i) << 16), 4);
    return bmp + runs;
}

/// The picture as rows from the top, separated by '|': a pixel of palette entry i is its hex
/// digit, white is '.', anything else '?'.
std::string Indices(const TPicture8& picture) {
    std::string text;
    for (int y = 0; y < picture.Height(); ++y) {
        if (y > 0)
            text += '|';
        for (int x = 0; x < picture.Width(); ++x) {
            const TRgb c = picture.At(x, y);
            const bool entry = c.b == 0 && c.r == 10 * c.g && c.g < 16;
            text += ColorSum(c) == kWhiteSum ? '.' : entry ? "0123456789abcdef"[c.g] : '?';
        }
    }
    return text;
}

struct TRunCase {
    TBmpCoding coding;
    const char* runs;
    const char* pixels;  // nullptr: refused
    const char* fault;
};

constexpr TBmpCoding kRle8 = TBmpCoding::bcRle8;
constexpr TBmpCoding kRle4 = TBmpCoding::bcRle4;

const TRunCase kRunCases[] = {
    {kRle8, "06 01 00 00 06 02 00 01", "222222|111111", nullptr},
    // What the runs and the end mark skip is white.
    {kRle8, "03 01 03 01 00 01", "......|111111", nullptr},
    {kRle8, "00 00 00 00 00 00 00 01", "......|......", nullptr},
    {kRle8, "02 01 00 02 02 01 02 03 00 01", "....33|11....", nullptr},
    {kRle8, "00 03 01 02 03 00 00 01", "......|123...", nullptr},
    {kRle4, "00 03 12 30 00 01", "......|123...", nullptr},
    {kRle4, "00 05 12 34 50 00 00 01", "......|12345.", nullptr},
    {kRle4, "05 12 00 01", "......|12121.", nullptr},
    // Runs and moves past the row's end or the top are clipped there, runs above dropped.
    {kRle8, "07 01 00 01", "......|111111", nullptr},
    {kRle8, "08 01 00 00 05 02 00 01", "22222.|111111", nullptr},
    {kRle8, "04 01 00 02 02 00 01 01 00 01", "......|1111..", nullptr},
    {kRle8, "00 07 01 02 03 04 05 06 07 00 00 01", "......|123456", nullptr},
    {kRle4, "00 07 12 34 56 70 00 01", "......|123456", nullptr},
    {kRle8, "00 02 07 00 02 01 00 01", "......|......", nullptr},
    {kRle8, "00 02 00 03 00 01", "......|......", nullptr},
    // Every row written: the missing end mark costs nothing.
    {kRle8, "06 01 00 00 06 02", "222222|111111", nullptr},
    {kRle8, "06 01 06 02", nullptr, "ends without an end-of-picture mark"},
    {kRle8, "06 01 00 00 00 00", "......|111111", nullptr},
    {kRle8, "00 00 00 00 01 01 00 01", "......|......", nullptr},
    {kRle8, "00 02 00 02 01 01 00 01", "......|......", nullptr},
    {kRle8, "06 01 00 00", nullptr, "ends without an end-of-picture mark"},
    {kRle8, "06 01 05 02", nullptr, "ends without an end-of-picture mark"},
    {kRle8, "", nullptr, "ends without an end-of-picture mark"},
    {kRle8, "04", nullptr, "ends without an end-of-picture mark"},
    {kRle8, "00 03 01 02 03", nullptr, "ends inside a run"},
    {kRle4, "00 05 12 34 50", nullptr, "ends inside a run"},
    {kRle8, "00 02 01", nullptr, "ends inside a move"},
};

class RunLengthTest : public testing::TestWithParam<TRunCase> {};

TEST_P(RunLengthTest, DecodesClipsOrRefuses) {
    const TRunCase& c = GetParam();
    const std::string file = RleBmp(6, c.coding, test::HexBytes(c.runs));
    try {
        const TPicture8 picture = DecodePicture(file, "rle.bmp");
        ASSERT_NE(c.pixels, nullptr) << "loaded: " << Indices(picture);
        EXPECT_EQ(Indices(picture), c.pixels);
    } catch (const TFileError& error) {
        ASSERT_EQ(c.pixels, nullptr) << error.what();
        EXPECT_NE(std::string(error.what()).find(c.fault), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RunLengthTest, testing::ValuesIn(kRunCases),
                         [](const testing::TestParamInfo<TRunCase>& info) {
                             std::string name = info.param.coding == kRle8 ? "rle8_" : "rle4_";
                             for (const char c : std::string(info.param.runs))
                                 name += c == ' ' ? '_' : c;
                             return name + (info.param.runs[0] ? "" : "empty");
                         });

TEST(BmpDecoderTest, RowsPaddedPastTheirEndLoadLikeTheUncompressedTwin) {
    // The converter many users script with pads every RLE8 row to four pixels: 37 pixels wide
    // gives runs reaching 40.
    const char* convert = "/usr/bin/convert";
    if (std::system((std::string(convert) + " -version > /dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "no ImageMagick at " << convert;
    TTempFolder folder;
    const std::string make =
        std::string(convert) + " -size 37x5 plasma:fractal -seed 7 -colors 40 -type Palette ";
    const std::string twin = (folder / "raw.bmp").string();
    const std::string rle = (folder / "rle.bmp").string();
    ASSERT_EQ(std::system((make + "-compress None BMP3:" + twin).c_str()), 0);
    ASSERT_EQ(
        std::system((std::string(convert) + " " + twin + " -compress RLE BMP3:" + rle).c_str()), 0);
    const std::string rleBytes = test::ReadFile(rle);
    ASSERT_EQ(rleBytes[30], 1) << "not RLE8";
    const TPicture8 expected = LoadPicture(twin);
    const TPicture8 read = LoadPicture(rle);
    ASSERT_EQ(read.Width(), 37);
    ASSERT_EQ(read.Height(), expected.Height());
    for (int y = 0; y < read.Height(); ++y) {
        for (int x = 0; x < read.Width(); ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(ColorSum(read.At(x, y)), ColorSum(expected.At(x, y)));
            EXPECT_EQ(read.At(x, y).g, expected.At(x, y).g);
        }
    }
}

TEST(BmpDecoderTest, SidesPastWhatQtsDecoderTakesLoad) {
    TTempFolder folder;
    for (const auto& [width, height] : {std::pair{20000, 2}, std::pair{2, 20000}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        TPicture8 written(width, height);
        written.At(width - 1, 0) = {1, 2, 3};
        written.At(0, height - 1) = {4, 5, 6};
        test::WriteBmp24(folder / "big.bmp", written);
        const TPicture8 read = LoadPicture((folder / "big.bmp").string());
        ASSERT_EQ(read.Width(), width);
        ASSERT_EQ(read.Height(), height);
        EXPECT_EQ(read.At(width - 1, 0).b, 3);
        EXPECT_EQ(read.At(0, height - 1).r, 4);
        EXPECT_EQ(ColorSum(read.At(1, 1)), kWhiteSum);
    }
}

TEST(BmpDecoderTest, TellsItsProgressAndStopsWhenCancelled) {
    TTempFolder folder;
    test::WriteBmp24(folder / "tall.bmp", TPicture8(3, 1000));
    const std::string path = (folder / "tall.bmp").string();
    TLoadProgress progress;
    EXPECT_EQ(LoadPicture(path, &progress).Height(), 1000);
    EXPECT_EQ(progress.fraction.load(), 1.0);

    TLoadProgress cancelled;
    cancelled.cancelled = true;
    EXPECT_THROW(LoadPicture(path, &cancelled), TLoadCancelled);
}

}  // namespace
}  // namespace relief
