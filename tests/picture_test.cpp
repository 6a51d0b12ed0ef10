#include "picture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "errors.h"
#include "file_versions.h"
#include "picture_loader.h"
#include "run_export.h"
#include "test_support.h"

namespace relief {
namespace {

using test::TTempFolder;

TEST(PixelColorTest, WhiteOutsideThePicture) {
    TPicture8 picture(3, 2);
    picture.At(0, 0) = {1, 2, 3};
    picture.At(2, 1) = {0, 0, 0};
    EXPECT_EQ(ColorSum(PixelColor(picture, 0, 0)), 6);
    EXPECT_EQ(ColorSum(PixelColor(picture, 2, 1)), 0);
    const std::pair<std::int64_t, std::int64_t> outside[] = {
        {3, 0}, {-1, 0}, {0, 2}, {0, -1}, {-1, -1}, {1 << 30, 1}, {1, std::int64_t{1} << 40}};
    for (const auto& [x, y] : outside) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        EXPECT_EQ(ColorSum(PixelColor(picture, x, y)), 765);
    }
    EXPECT_EQ(ColorSum(PixelColor(TPicture8(), 0, 0)), 765);
}

TEST(LoadPictureTest, ReadsEveryPixel) {
    TTempFolder folder;
    TPicture8 written(3, 2);
    written.At(0, 0) = {255, 0, 0};
    written.At(1, 0) = {0, 255, 0};
    written.At(2, 0) = {0, 0, 255};
    written.At(0, 1) = {10, 20, 30};
    written.At(1, 1) = {0, 0, 0};
    test::WriteBmp24(folder / "rgb.bmp", written);

    const TPicture8 read = LoadPicture((folder / "rgb.bmp").string());
    ASSERT_EQ(read.Width(), 3);
    ASSERT_EQ(read.Height(), 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(read.At(x, y).r, written.At(x, y).r);
            EXPECT_EQ(read.At(x, y).g, written.At(x, y).g);
            EXPECT_EQ(read.At(x, y).b, written.At(x, y).b);
        }
    }
}

TEST(LoadPictureTest, ReadsTheSample) {
    const TPicture8 face = LoadPicture(RELIEFDXF_SOURCE_DIR "/examples/face.bmp");
    EXPECT_EQ(face.Width(), 64);
    EXPECT_EQ(face.Height(), 48);
}

TEST(LoadPictureTest, RefusesFilesThatAreNotPictures) {
    TTempFolder folder;
    TPicture8 big(40, 30);
    test::WriteBmp24(folder / "whole.bmp", big);
    const std::string whole = test::ReadFile(folder / "whole.bmp");
    test::WriteFile(folder / "truncated.bmp", whole.substr(0, whole.size() / 2));
    test::WriteFile(folder / "empty.bmp", "");
    test::WriteFile(folder / "text.bmp", "this is not a picture\n");
    // A header that claims 100000 x 100000 pixels in a file of a few bytes.
    std::string huge = whole.substr(0, 54);
    for (int i = 0; i < 4; ++i)
        huge[18 + i] = huge[22 + i] = "\xA0\x86\x01\x00"[i];
    test::WriteFile(folder / "huge.bmp", huge);
    std::filesystem::create_directory(folder / "folder.bmp");
    // Opening a FIFO would wait for a writer forever.
    if (test::kPosix) {
        ASSERT_TRUE(test::MakeFifo(folder / "fifo.bmp"));
        std::filesystem::create_symlink("/dev/zero", folder / "device.bmp");
    }

    struct TCase {
        const char* name;
        const char* reason;
        bool posix = false;  // a pipe or a device
    };
    const TCase cases[] = {
        {"missing.bmp", "No such file"},
        {"folder.bmp", "it is a folder"},
        {"fifo.bmp", "it is a named pipe (FIFO), not a regular file", true},
        {"device.bmp", "it is a device, not a regular file", true},
        {"empty.bmp", "the file is empty"},
        {"text.bmp", "it is not a picture in a format this program reads"},
        {"truncated.bmp", "the file is truncated"},
        {"huge.bmp", "100000 x 100000"},
    };
    for (const auto& [name, reason, posix] : cases) {
        if (posix && !test::kPosix)
            continue;
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        try {
            LoadPicture(path);
            ADD_FAILURE() << "loaded";
        } catch (const TFileError& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find("Cannot load picture '" + path + "'"), std::string::npos)
                << message;
            EXPECT_NE(message.find(reason), std::string::npos) << message;
        }
    }
}

// The command line runs its Qt build for every picture this answers false for, before it
// reads any of them: a FIFO must not be opened, and a file it refuses either way stays with
// the program that says why.
TEST(LoadPictureTest, TellsWhichPicturesItReadsWithoutOtherFormats) {
    TTempFolder folder;
    test::WriteBmp24(folder / "picture.bmp", TPicture8(3, 2));
    test::WriteFile(folder / "picture.png", test::SmallPng());
    std::filesystem::copy_file(folder / "picture.png", folder / "png-named.bmp");
    test::WriteFile(folder / "empty.bmp", "");
    test::WriteFile(folder / "cut-header.bmp", "BM\x36\x00");
    test::WriteFile(folder / "text.bmp", "this is not a picture\n");
    std::filesystem::create_directory(folder / "folder.bmp");
    // Where there are no FIFOs, the row checks a missing file once more.
    ASSERT_EQ(test::MakeFifo(folder / "fifo.bmp"), test::kPosix);

    const std::pair<const char*, bool> cases[] = {
        {"picture.bmp", true},  {"cut-header.bmp", true}, {"empty.bmp", true},
        {"missing.bmp", true},  {"folder.bmp", true},     {"fifo.bmp", true},
        {"picture.png", false}, {"png-named.bmp", false}, {"text.bmp", false},
    };
    for (const auto& [name, own] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadsWithoutOtherFormats((folder / name).string()), own);
    }
}

// 2104-byte rows in a 24-bit BMP: 498 to a band of a mebibyte.
constexpr int kBandedWidth = 701;
constexpr std::int64_t kBandBytes = 498 * 2104;

/// A picture whose pixels differ from row to row and column to column.
TPicture8 BandedPicture(int height) {
    TPicture8 picture(kBandedWidth, height);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = {static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y),
                                static_cast<std::uint8_t>(x ^ y)};
    }
    return picture;
}

// Rows arrive from the top a band at a time: pictures of several bands stored either way up
// give what LoadPicture reads (formats that arrive whole: PictureFormatsTest).
TEST(ArrivingPictureTest, GivesTheLoadedPixelsWhateverTheStorage) {
    TTempFolder folder;
    const TPicture8 picture = BandedPicture(1500);
    test::WriteBmp24(folder / "bottom-up.bmp", picture);
    // The same rows stored from the top, as a negative height says.
    const std::string bottomUp = test::ReadFile(folder / "bottom-up.bmp");
    const std::size_t stride = 2104;
    std::string topDown = bottomUp.substr(0, 54);
    for (int i = 0; i < 4; ++i)
        topDown[22 + i] = static_cast<char>((-1500 >> (8 * i)) & 0xFF);
    for (int row = picture.Height() - 1; row >= 0; --row)
        topDown += bottomUp.substr(54 + static_cast<std::size_t>(row) * stride, stride);
    test::WriteFile(folder / "top-down.bmp", topDown);

    for (const char* name : {"bottom-up.bmp", "top-down.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = (folder / name).string();
        const TArrivingPicture arriving(path);
        const TPicture8 loaded = LoadPicture(path);
        EXPECT_EQ(test::PixelBytes(arriving.Whole()), test::PixelBytes(loaded));
    }
    EXPECT_EQ(test::PixelBytes(LoadPicture((folder / "top-down.bmp").string())),
              test::PixelBytes(picture));
    // Left before its rows arrive, the load stops.
    const TArrivingPicture left((folder / "bottom-up.bmp").string());
}

// A picture rewritten in place while it is read would give a drawing mixed from both versions:
// it is refused before its last rows arrive, also when given back its modification time (as
// copying tools do) or replaced by another file of the same size and time, and a drawing
// written from its rows as they came leaves the previous one as it was.
TEST(ArrivingPictureTest, APictureRewrittenWhileReadIsRefused) {
    platform::UseSystemFileVersions();
    TTempFolder folder;
    const std::filesystem::path path = folder / "rows.bmp";
    test::WriteBmp24(path, BandedPicture(600));  // two bands
    test::WriteFile(folder / "or.dxf", test::kEntitiesTemplate);
    const std::filesystem::path output = folder / "out.dxf";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"left alone", nullptr},
        {"overwritten", [&] { test::Overwrite(path, 100, "\x01\x02\x03"); }},
        {"grown", [&] { std::ofstream(path, std::ios::app).write("\0\0\0\0", 4); }},
        {"overwritten and given back its time",
         [&] {
             const auto time = std::filesystem::last_write_time(path);
             test::Overwrite(path, 100, "\x01\x02\x03");
             std::filesystem::last_write_time(path, time);
         }},
#if !defined(_WIN32)
        // Windows refuses to replace a file another program holds open.
        {"replaced by a copy of the same time",
         [&] {
             const std::filesystem::path copy = folder / "copy.bmp";
             std::filesystem::copy_file(path, copy);
             std::filesystem::last_write_time(copy, std::filesystem::last_write_time(path));
             std::filesystem::rename(copy, path);
         }},
#endif
    };
    TReliefSettings settings;
    settings.mode = TExportMode::emPixelPoints;  // writes each row as it arrives
    for (const auto& [what, rewrite] : cases) {
        SCOPED_TRACE(what);
        // Set apart from the rewrite's time, whatever the file system's clock tick.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        test::WriteFile(output, "OLD");
        try {
            const TArrivingPicture arriving(
                std::make_unique<test::TRewrittenWhileRead>(path, kBandBytes, rewrite),
                path.string());
            const TPicture8& picture = arriving.Picture();
            RunExport(test::PlanOf(settings, picture), picture, picture.Width(), picture.Height(),
                      output.string(), (folder / "or.dxf").string(), nullptr, nullptr,
                      &arriving.Arrival());
            EXPECT_FALSE(rewrite) << "exported";
            EXPECT_NE(test::ReadFile(output), "OLD");
        } catch (const TFileError& error) {
            EXPECT_TRUE(rewrite) << error.what();
            EXPECT_EQ(std::string(error.what()),
                      "Cannot load picture '" + path.string() + "': it changed while it was read");
            EXPECT_EQ(test::ReadFile(output), "OLD");
        }
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"or.dxf", "out.dxf", "rows.bmp"}));
    }
}

}  // namespace
}  // namespace relief
