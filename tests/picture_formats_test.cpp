#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <functional>

#include "errors.h"
#include "picture_loader.h"
#include "qt_picture_formats.h"
#include "run_export.h"
#include "test_support.h"

namespace relief {
namespace {

using test::TTempFolder;

/// A small picture with every kind of pixel the formats must agree on.
QImage Sample() {
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, (x * y * 17) % 256));
    }
    return image;
}

std::string Drawing(const TTempFolder& folder, const std::string& picture, TExportMode mode) {
    test::WriteFile(folder / "or.dxf", "  0\n");
    TReliefSettings settings;
    settings.mode = mode;
    settings.threshold = "766";
    settings.matrixHeight = "5";
    const TPicture8 loaded = LoadPicture((folder / picture).string());
    RunExport(settings, loaded, loaded.Width(), loaded.Height(), (folder / "out.dxf").string(),
              (folder / "or.dxf").string());
    return test::ReadFile(folder / "out.dxf");
}

TEST(PictureFormatsTest, LosslessFormatsGiveTheBmpDrawingByteForByte) {
    TTempFolder folder;
    const QImage sample = Sample();
    ASSERT_TRUE(sample.save(QString::fromStdString((folder / "a.bmp").string()), "BMP"));
    const char* formats[] = {"PNG", "TIFF", "PPM", "WEBP"};
    for (const TExportMode mode : {TExportMode::emLineProfiles, TExportMode::emPixelPoints}) {
        const std::string expected = Drawing(folder, "a.bmp", mode);
        for (const char* format : formats) {
            SCOPED_TRACE(format);
            // Named .bmp on purpose: the content decides how a file is read.
            const std::string name = std::string("as-") + format + ".bmp";
            const int lossless = 100;
            if (!sample.save(QString::fromStdString((folder / name).string()), format, lossless)) {
                ADD_FAILURE() << "this Qt cannot write " << format;
                continue;
            }
            EXPECT_EQ(Drawing(folder, name, mode), expected);
        }
    }
}

TEST(PictureFormatsTest, JpegLoadsAndExports) {
    TTempFolder folder;
    ASSERT_TRUE(Sample().save(QString::fromStdString((folder / "a.jpg").string()), "JPEG"));
    const TPicture8 jpeg = LoadPicture((folder / "a.jpg").string());
    EXPECT_EQ(jpeg.Width(), 7);
    EXPECT_EQ(jpeg.Height(), 5);
    EXPECT_EQ(
        test::EntitiesOf(Drawing(folder, "a.jpg", TExportMode::emPixelPoints), "  0\r\n").size(),
        8u * 6u);
}

TEST(PictureFormatsTest, TransparencyReadsAsWhitePaper) {
    TTempFolder folder;
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));    // fully transparent black
    image.setPixel(1, 0, qRgba(0, 0, 0, 255));  // opaque black
    image.setPixel(2, 0, qRgba(0, 0, 0, 128));  // half-transparent black: mid grey
    image.setPixel(3, 0, qRgba(255, 0, 0, 0));  // transparent red
    ASSERT_TRUE(image.save(QString::fromStdString((folder / "alpha.png").string()), "PNG"));
    const TPicture8 picture = LoadPicture((folder / "alpha.png").string());
    EXPECT_EQ(ColorSum(picture.At(0, 0)), 765);
    EXPECT_EQ(ColorSum(picture.At(1, 0)), 0);
    EXPECT_EQ(ColorSum(picture.At(2, 0)), 3 * 127);
    EXPECT_EQ(ColorSum(picture.At(3, 0)), 765);
}

// A program that has not installed Qt's readers still reads BMP, and says which pictures it
// cannot read rather than failing in another way.
TEST(PictureFormatsTest, WithoutOtherFormatsOnlyBmpLoads) {
    TTempFolder folder;
    ASSERT_TRUE(Sample().save(QString::fromStdString((folder / "sample.png").string())));
    test::WriteBmp24(folder / "sample.bmp", TPicture8(7, 5));
    UseOtherPictureFormats(nullptr);
    const std::string png = (folder / "sample.png").string();
    try {
        LoadPicture(png);
        ADD_FAILURE() << "loaded";
    } catch (const TFileError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot load picture '" + png +
                      "': it is not a picture in a format this program reads");
    }
    EXPECT_EQ(LoadPicture((folder / "sample.bmp").string()).Width(), 7);
    UseQtPictureFormats();
    EXPECT_EQ(LoadPicture(png).Width(), 7);
}

TEST(LoadPictureTest, TransparencyReadsAsLaidOverWhite) {
    // Opaque and transparent pixels take different roads: one picture holds both, and an
    // indexed picture, opaque by nature, must read its colours unchanged.
    struct TCase {
        QRgb stored;
        TRgb read;
    };
    const TCase cases[] = {
        {qRgba(10, 20, 30, 255), {10, 20, 30}},
        {qRgba(0, 0, 0, 0), {255, 255, 255}},
        {qRgba(0, 0, 0, 128), {127, 127, 127}},
        {qRgba(200, 100, 0, 64), {241, 216, 191}},
    };
    TTempFolder folder;
    QImage transparent(std::size(cases), 1, QImage::Format_ARGB32);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        transparent.setPixel(static_cast<int>(i), 0, cases[i].stored);
    ASSERT_TRUE(transparent.save(QString::fromStdString((folder / "alpha.png").string())));
    QImage indexed =
        transparent.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    ASSERT_TRUE(indexed.save(QString::fromStdString((folder / "indexed.bmp").string())));

    const TPicture8 alpha = LoadPicture((folder / "alpha.png").string());
    const TPicture8 palette = LoadPicture((folder / "indexed.bmp").string());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const int x = static_cast<int>(i);
        EXPECT_EQ(alpha.At(x, 0).r, cases[i].read.r);
        EXPECT_EQ(alpha.At(x, 0).g, cases[i].read.g);
        EXPECT_EQ(alpha.At(x, 0).b, cases[i].read.b);
        const QRgb colour = indexed.pixel(x, 0);
        EXPECT_EQ(palette.At(x, 0).r, qRed(colour));
        EXPECT_EQ(palette.At(x, 0).g, qGreen(colour));
        EXPECT_EQ(palette.At(x, 0).b, qBlue(colour));
    }
}

// Formats other than BMP arrive whole, and give what LoadPicture reads.
TEST(ArrivingPictureTest, OtherFormatsArriveWhole) {
    TTempFolder folder;
    QImage png(40, 30, QImage::Format_RGB32);
    png.fill(qRgb(10, 200, 30));
    ASSERT_TRUE(png.save(QString::fromStdString((folder / "picture.png").string())));
    const std::string path = (folder / "picture.png").string();
    const TArrivingPicture arriving(path);
    const TPicture8 loaded = LoadPicture(path);
    EXPECT_EQ(arriving.Picture().Width(), 40);
    EXPECT_EQ(test::PixelBytes(arriving.Whole()), test::PixelBytes(loaded));
}

TEST(PngLayoutTest, TheLoaderReadsASoundPng) {
    const TPicture8 sound = DecodePicture(test::SmallPng(), "sound.png");
    EXPECT_EQ(sound.Width(), 3);
    EXPECT_EQ(sound.At(2, 1).b, 30);
}

// A picture that arrives whole is refused when it was rewritten while read, whether the rewrite
// broke it or left the same bytes under a new time.
TEST(PictureFormatsTest, APictureRewrittenWhileReadIsRefused) {
    TTempFolder folder;
    const std::filesystem::path path = folder / "picture.png";
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"the same bytes again", [&] { test::WriteFile(path, test::SmallPng()); }},
        {"a byte overwritten", [&] { test::Overwrite(path, 40, "\x01"); }},
    };
    for (const auto& [what, rewrite] : cases) {
        SCOPED_TRACE(what);
        test::WriteFile(path, test::SmallPng());
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        try {
            const TArrivingPicture arriving(
                std::make_unique<test::TRewrittenWhileRead>(path, 0, rewrite), path.string());
            ADD_FAILURE() << "loaded";
        } catch (const TFileError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot load picture '" + path.string() + "': it changed while it was read");
        }
    }
}

}  // namespace
}  // namespace relief
