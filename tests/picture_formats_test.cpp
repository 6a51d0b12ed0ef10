/*
 * Checks that pictures in formats other than BMP load with the right pixels, and that unreadable,
 * rewritten or damaged ones are refused with an exact message. Inputs come from Qt's own writers
 * or, where a test needs exact bytes, from the builders in picture_bytes.h. They go through
 * LoadPicture by path, DecodePicture from memory or TArrivingPicture, and the results are compared
 * with a BMP's drawing, known colours or OverWhite16. The installed format readers are state
 * shared by the whole program: the tests rely on Qt's being in place, and the one that removes
 * them puts them back.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <functional>

#include "errors.h"
#include "picture_bytes.h"
#include "picture_loader.h"
#include "png16_decoder.h"
#include "qt_picture_formats.h"
#include "run_export.h"
#include "sample_reduction.h"
#include "test_support.h"

namespace relief {
namespace {

using test::TTempFolder;

/// A small picture with every kind of pixel the formats must agree on.
QImage Sample() {
    QImage image(7, 5, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Red and green reach 240 at most, at x = 6 and y = 4. Only blue needs the remainder,
        // since 6 * 4 * 17 is 408.
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, (x * y * 17) % 256));
    }
    return image;
}

// Each call overwrites or.dxf and out.dxf in the folder, so the drawing is returned as text and a
// later call cannot change an earlier result.
std::string Drawing(const TTempFolder& folder, const std::string& picture, TExportMode mode) {
    test::WriteFile(folder / "or.dxf", test::kEntitiesTemplate);
    TReliefSettings settings;
    settings.mode = mode;
    // One more than 765, the largest sum three 8-bit colours can have.
    settings.threshold = "766";
    settings.matrixHeight = "5";
    const TPicture8 loaded = LoadPicture((folder / picture).string());
    RunExport(test::PlanOf(settings, loaded), loaded, loaded.Width(), loaded.Height(),
              (folder / "out.dxf").string(), (folder / "or.dxf").string());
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
            // Qt's WebP writer stores pixels exactly only at quality 100; anything lower would
            // change the colours and so the drawing.
            const int lossless = 100;
            // A format that cannot be written fails the test, but the loop goes on, so the
            // remaining formats are still compared.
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
    // JPEG changes colours, so only the size and the number of entities are checked, not the
    // drawing's text. The 48 is (7 + 1) * (5 + 1), one more than the picture has each way.
    EXPECT_EQ(test::EntitiesOf(Drawing(folder, "a.jpg", TExportMode::emPixelPoints),
                               test::kEntitiesTemplateCopy)
                  .size(),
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
    // Black at alpha 128 lets through 255 - 128 = 127 of the white behind it, in each of the three
    // colours.
    EXPECT_EQ(ColorSum(picture.At(2, 0)), 3 * 127);
    // Full transparency hides the stored colour, so red gives the same white as black does.
    EXPECT_EQ(ColorSum(picture.At(3, 0)), 765);
}

// A program that has not installed Qt's readers still reads BMP, and says which pictures it
// cannot read rather than failing in another way.
TEST(PictureFormatsTest, WithoutOtherFormatsOnlyBmpLoads) {
    TTempFolder folder;
    ASSERT_TRUE(Sample().save(QString::fromStdString((folder / "sample.png").string())));
    test::WriteBmp24(folder / "sample.bmp", TPicture8(7, 5));
    // Takes effect for the whole program, so the readers must be installed again before the test
    // ends or later tests could not load their pictures. The checks in between do not return early
    // when they fail.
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
    // In the last case alpha 64 leaves 191 of the white: red is (200 * 64 + 255 * 191) / 255 =
    // 241, green 216 and blue 191, with fractions dropped.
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
    // Going through RGB32 first drops the alpha, so the palette is built from opaque colours.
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
        // The expected colour is read back from the indexed image rather than from `cases`,
        // because fitting colours to a palette may alter them.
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
        // Restores the sound file, which the case before may have left damaged.
        test::WriteFile(path, test::SmallPng());
        // An hour-old time makes sure that the rewrite gives the file a different one, however
        // coarse the file system's clock is. Without it, writing the same bytes again might leave
        // nothing to notice.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
        try {
            const TArrivingPicture arriving(
                std::make_unique<test::TRewrittenWhileRead>(path, 0, rewrite), path.string());
            ADD_FAILURE() << "loaded";
        } catch (const TFileError& error) {
            // Both cases expect the same message: a picture broken by the rewrite must be reported
            // as changed, not as corrupt.
            EXPECT_EQ(std::string(error.what()),
                      "Cannot load picture '" + path.string() + "': it changed while it was read");
        }
    }
}

/// Samples of every size, differing in both bytes from pixel to pixel.
QImage Deep(QImage::Format format) {
    QImage image(9, 4, format);
    std::uint32_t noise = 777;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            std::uint16_t s[4];
            for (std::uint16_t& sample : s) {
                noise = noise * 1103515245 + 12345;
                // Takes bits 12 to 27, because the lowest bits of such a generator repeat after a
                // few steps. The fixed seed gives the same samples on every run.
                sample = static_cast<std::uint16_t>(noise >> 12);
            }
            image.setPixelColor(x, y, QColor::fromRgba64(s[0], s[1], s[2], s[3]));
        }
    }
    return image;
}

// The expected colours come from the image's own pixels, so whatever the format cannot hold, such
// as colour in a grey image, is already gone from both sides. A failed ASSERT leaves only this
// function, and the caller goes on to its next format.
void ExpectReducedByTheRule(const TPicture8& picture, const QImage& samples) {
    ASSERT_EQ(picture.Width(), samples.width());
    ASSERT_EQ(picture.Height(), samples.height());
    for (int y = 0; y < samples.height(); ++y) {
        for (int x = 0; x < samples.width(); ++x) {
            const QRgba64 s = samples.pixelColor(x, y).rgba64();
            const TRgb expected = OverWhite16(s.red(), s.green(), s.blue(), s.alpha());
            const TRgb read = picture.At(x, y);
            ASSERT_TRUE(read.r == expected.r && read.g == expected.g && read.b == expected.b)
                << "pixel " << x << "," << y;
        }
    }
}

// Qt reduces 16-bit samples its own way (and misread a 16-bit RGB PNG with a transparent
// colour): every 16-bit picture is reduced by the one rule the page and Windows share.
TEST(PictureFormatsTest, SixteenBitSamplesAreReducedByTheOneRule) {
    TTempFolder folder;
    const struct {
        const char* format;
        QImage::Format samples;
    } written[] = {
        {"PNG", QImage::Format_RGBA64},      {"PNG", QImage::Format_RGBX64},
        {"PNG", QImage::Format_Grayscale16}, {"TIFF", QImage::Format_RGBA64},
        {"TIFF", QImage::Format_RGBX64},     {"TIFF", QImage::Format_Grayscale16},
    };
    for (const auto& c : written) {
        SCOPED_TRACE(testing::Message() << c.format << " of format " << c.samples);
        const QImage image = Deep(c.samples);
        // One name without a suffix serves every case: each save overwrites the last, and the
        // format is passed by name.
        const std::string path = (folder / "deep").string();
        ASSERT_TRUE(image.save(QString::fromStdString(path), c.format));
        ExpectReducedByTheRule(LoadPicture(path), image);
    }

    // What Qt cannot write, and misread: grey and alpha, a transparent colour.
    const auto key = [](std::initializer_list<std::uint16_t> samples) {
        std::string data;
        for (const std::uint16_t s : samples)
            data += {static_cast<char>(s >> 8), static_cast<char>(s & 0xff)};
        return test::PngChunk("tRNS", data);
    };
    const struct {
        const char* name;
        test::TPng16 png;
        std::vector<int> greys;  // the red, green and blue read, pixel after pixel
    } built[] = {
        {"grey and alpha",
         {2, 1, 2, {0x1234, 0x8000, 0xfedc, 0xffff}, false, 0, ""},
         {136, 136, 136, 254, 254, 254}},
        {"grey, transparent colour",
         {2, 1, 1, {0x1234, 0x1235}, false, 0, key({0x1234})},
         {255, 255, 255, 18, 18, 18}},
        {"RGB, transparent colour",
         {2, 1, 3, {1, 0x9999, 3, 1, 0x9999, 4}, false, 0, key({1, 0x9999, 3})},
         {255, 255, 255, 0, 153, 0}},
    };
    for (const auto& c : built) {
        SCOPED_TRACE(c.name);
        const TPicture8 picture = DecodePicture(test::Png16File(c.png), c.name);
        std::vector<int> read;
        for (int x = 0; x < picture.Width(); ++x)
            read.insert(read.end(), {picture.At(x, 0).r, picture.At(x, 0).g, picture.At(x, 0).b});
        EXPECT_EQ(read, c.greys);
    }
}

// A 16-bit PNG's image data must be one whole, sound zlib stream holding every row, whatever
// the sound chunks around it say.
TEST(PictureFormatsTest, DamagedSixteenBitImageDataIsRefused) {
    const test::TPng16 png{3, 2, 1, {1, 2, 3, 4, 5, 6}, false, 0, ""};
    const std::string rows = test::Png16Rows(png);
    const std::string stream = test::StoredZlib(rows);
    // Swaps the whole IDAT chunk for one with a fresh check sum, so the chunk itself stays sound
    // and only the zlib stream inside can be at fault.
    const auto withImageData = [&](const std::string& data) {
        std::string file = test::Png16File(png);
        // The signature's 8 bytes and the header chunk's 25. This holds only while `extra` is
        // empty.
        const std::size_t idat = 33;
        // Takes off 12 bytes of framing for the IDAT chunk and 12 for the empty IEND chunk,
        // leaving the old data's length.
        const std::size_t length = file.size() - idat - 12 - 12;
        return file.replace(idat, 12 + length, test::PngChunk("IDAT", data));
    };
    const std::string corrupt = "its compressed image data is corrupt or cut short";
    const struct {
        const char* name;
        std::string data;
        std::string reason;
    } cases[] = {
        {"not a zlib stream", "garbage" + stream, corrupt},
        {"stream cut before its check sum", stream.substr(0, stream.size() - 4), corrupt},
        {"wrong check sum", stream.substr(0, stream.size() - 1) + "\x01", corrupt},
        {"bytes after the stream", stream + "xx", corrupt},
        {"a row short", test::StoredZlib(rows.substr(0, rows.size() - 7)),
         "its image data ends after 7 of the 14 bytes its rows take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodePicture(withImageData(c.data), "deep.png");
            ADD_FAILURE() << "accepted";
        } catch (const TFileError& error) {
            EXPECT_EQ(std::string(error.what()), "Cannot load picture 'deep.png': " + c.reason);
        }
    }
    // The undamaged stream put in by the same helper loads, which shows that the refusals above
    // come from the data and not from the swap.
    EXPECT_EQ(DecodePicture(withImageData(stream), "deep.png").Width(), 3);
}

}  // namespace
}  // namespace relief
