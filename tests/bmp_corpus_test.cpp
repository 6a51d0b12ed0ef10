// The public BMP suite: good files must load with the right colours, bad ones must be
// refused with a reason, and none may crash, hang or allocate what it cannot describe.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>

#include "bmp_layout.h"
#include "errors.h"
#include "picture_loader.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

fs::path CorpusFolder() {
    return RELIEFDXF_BMPSUITE_DIR;
}

#define SKIP_WITHOUT_CORPUS()                                                                \
    if (!fs::is_directory(CorpusFolder() / "g")) {                                           \
        GTEST_SKIP() << "no BMP corpus at " << CorpusFolder()                                \
                     << " (configure with -DRELIEFDXF_BMPSUITE_DIR=... to run these tests)"; \
    }

std::uint32_t Field(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

/// The pixels of an uncompressed file with a 40-byte header and 1, 4, 8 or 24 bits per
/// pixel, read straight from its bytes: the reference the decoder is held to.
TPicture8 ReferenceDecode(const std::string& bytes) {
    const int width = static_cast<std::int32_t>(Field(bytes, 18, 4));
    const int storedHeight = static_cast<std::int32_t>(Field(bytes, 22, 4));
    const int height = std::abs(storedHeight);
    const int bits = static_cast<int>(Field(bytes, 28, 2));
    const std::size_t offset = Field(bytes, 10, 4);
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    TPicture8 picture(width, height);
    for (int y = 0; y < height; ++y) {
        const std::size_t row =
            offset + stride * static_cast<std::size_t>(storedHeight < 0 ? y : height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::size_t colour =
                row + static_cast<std::size_t>(x) * 3;  // 24 bits: blue, green, red
            if (bits <= 8) {
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const int index =
                    (static_cast<std::uint8_t>(bytes[row + bit / 8]) >> (8 - bits - bit % 8)) &
                    ((1 << bits) - 1);
                colour = 54 + static_cast<std::size_t>(index) * 4;
            }
            picture.At(x, y) = {static_cast<std::uint8_t>(bytes[colour + 2]),
                                static_cast<std::uint8_t>(bytes[colour + 1]),
                                static_cast<std::uint8_t>(bytes[colour])};
        }
    }
    return picture;
}

/// The size a file's header states: 16-bit fields in the oldest header, else 32-bit ones.
std::pair<int, int> StatedSize(const std::string& bytes) {
    if (Field(bytes, 14, 4) == 12)
        return {static_cast<int>(Field(bytes, 18, 2)), static_cast<int>(Field(bytes, 20, 2))};
    return {static_cast<std::int32_t>(Field(bytes, 18, 4)),
            std::abs(static_cast<std::int32_t>(Field(bytes, 22, 4)))};
}

/// The largest difference of a component between two pictures over the area they share.
int LargestDifference(const TPicture8& a, const TPicture8& b) {
    int largest = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y) {
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x) {
            const TRgb p = a.At(x, y);
            const TRgb q = b.At(x, y);
            largest =
                std::max({largest, std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
        }
    }
    return largest;
}

TEST(BmpCorpusTest, GoodFilesLoadWithTheirSizeAndColours) {
    SKIP_WITHOUT_CORPUS();
    const fs::path good = CorpusFolder() / "g";
    struct TCase {
        const char* file;
        const char* reference;  // a file of the same picture that ReferenceDecode reads
        int tolerance;          // 16-bit colours are the 24-bit ones cut to 5 or 6 bits
    };
    const TCase cases[] = {
        {"pal1.bmp", "pal1.bmp", 0},          {"pal1wb.bmp", "pal1.bmp", 0},
        {"pal1bg.bmp", "pal1bg.bmp", 0},      {"pal4.bmp", "pal4.bmp", 0},
        {"pal4gs.bmp", "pal4gs.bmp", 0},      {"pal4rle.bmp", "pal4.bmp", 0},
        {"pal8.bmp", "pal8.bmp", 0},          {"pal8-0.bmp", "pal8-0.bmp", 0},
        {"pal8gs.bmp", "pal8gs.bmp", 0},      {"pal8rle.bmp", "pal8.bmp", 0},
        {"pal8w126.bmp", "pal8w126.bmp", 0},  {"pal8w125.bmp", "pal8w125.bmp", 0},
        {"pal8w124.bmp", "pal8w124.bmp", 0},  {"pal8topdown.bmp", "pal8topdown.bmp", 0},
        {"pal8topdown.bmp", "pal8.bmp", 0},   {"pal8nonsquare.bmp", "pal8nonsquare.bmp", 0},
        {"pal8os2.bmp", "pal8.bmp", 0},       {"pal8v4.bmp", "pal8.bmp", 0},
        {"pal8v5.bmp", "pal8.bmp", 0},        {"rgb16.bmp", "rgb24.bmp", 4},
        {"rgb16bfdef.bmp", "rgb24.bmp", 4},   {"rgb16-565.bmp", "rgb24.bmp", 4},
        {"rgb16-565pal.bmp", "rgb24.bmp", 4}, {"rgb24.bmp", "rgb24.bmp", 0},
        {"rgb24pal.bmp", "rgb24.bmp", 0},     {"rgb32.bmp", "rgb24.bmp", 0},
        {"rgb32bf.bmp", "rgb24.bmp", 0},      {"rgb32bfdef.bmp", "rgb24.bmp", 0},
    };
    std::set<std::string> tested;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bytes = test::ReadFile(good / c.file);
        const TPicture8 reference = ReferenceDecode(test::ReadFile(good / c.reference));
        const TPicture8 picture = LoadPicture((good / c.file).string());
        EXPECT_EQ(std::make_pair(picture.Width(), picture.Height()), StatedSize(bytes));
        EXPECT_LE(LargestDifference(picture, reference), c.tolerance);
        tested.insert(c.file);
    }
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(good))
        files.insert(entry.path().filename().string());
    EXPECT_EQ(tested, files);
}

TEST(BmpCorpusTest, NarrowChannelsReachFullWhite) {
    SKIP_WITHOUT_CORPUS();
    // The suite: the brightest 16-bit value is 255, not 248.
    const fs::path good = CorpusFolder() / "g";
    const TPicture8 reference = ReferenceDecode(test::ReadFile(good / "rgb24.bmp"));
    for (const char* file : {"rgb16.bmp", "rgb16bfdef.bmp", "rgb16-565.bmp", "rgb16-565pal.bmp"}) {
        SCOPED_TRACE(file);
        const TPicture8 picture = LoadPicture((good / file).string());
        int whites = 0;
        int greyed = 0;
        for (int y = 0; y < reference.Height(); ++y) {
            for (int x = 0; x < reference.Width(); ++x) {
                if (ColorSum(reference.At(x, y)) != kWhiteSum)
                    continue;
                ++whites;
                greyed += ColorSum(picture.At(x, y)) != kWhiteSum;
            }
        }
        EXPECT_GT(whites, 0);
        EXPECT_EQ(greyed, 0) << "of " << whites << " white pixels";
    }
}

/// Loads a file that may be refused: the picture, or the refusal's text.
std::optional<TPicture8> TryLoad(const fs::path& path, std::string& refusal) {
    try {
        return LoadPicture(path.string());
    } catch (const TFileError& error) {
        refusal = error.what();
        return std::nullopt;
    }
}

/// A refusal names the file and says why in its own words, not the decoder's.
void ExpectClearRefusal(const fs::path& path, const std::string& refusal) {
    EXPECT_EQ(refusal.rfind("Cannot load picture '" + path.string() + "': ", 0), 0u) << refusal;
    for (const char* vague :
         {"Unknown error", "Unable to read image data", "Unsupported image format"}) {
        EXPECT_EQ(refusal.find(vague), std::string::npos) << refusal;
    }
}

TEST(BmpCorpusTest, BadFilesAreRefusedWithTheirFault) {
    SKIP_WITHOUT_CORPUS();
    const fs::path bad = CorpusFolder() / "b";
    const std::pair<const char*, const char*> cases[] = {
        {"badbitcount.bmp", "30000 bits per pixel is not a depth"},
        {"badbitssize.bmp", "gives 2129587950 bytes of pixel data from byte 62, past the end"},
        {"badfilesize.bmp", "gives the file's size as 2111692253 bytes, it has 1086"},
        {"badheadersize.bmp", "info header of 66 bytes is of no BMP version"},
        {"badpalettesize.bmp", "palette claims 305402420 colours"},
        {"badplanes.bmp", "planes field is 30000, not 1"},
        {"badwidth.bmp", "width is negative (-127)"},
        // Refused from its header alone, before anything is allocated for it.
        {"reallybig.bmp", "claims 3000000 x 2000000 pixels, more than a file of 24630 bytes"},
        {"rletopdown.bmp", "run-length coded rows are stored top-down"},
        {"shortfile.bmp", "the file is truncated: its 127 x 64 pixels need 1086 bytes, it has 273"},
        // Lenient readers decode these; either outcome is sound. Runs past the edges are
        // clipped there, as common decoders do.
        {"badrle.bmp", nullptr},
        {"badrle4.bmp", nullptr},
        {"badrle4bis.bmp", nullptr},
        {"badrle4ter.bmp", nullptr},
        {"badrlebis.bmp", nullptr},
        {"badrleter.bmp", nullptr},
        {"baddens1.bmp", nullptr},
        {"baddens2.bmp", nullptr},
        {"pal8badindex.bmp", nullptr},
        {"rgb16-880.bmp", nullptr},
    };
    for (const auto& [file, fault] : cases) {
        SCOPED_TRACE(file);
        std::string refusal;
        const std::optional<TPicture8> picture = TryLoad(bad / file, refusal);
        if (!picture)
            ExpectClearRefusal(bad / file, refusal);
        if (fault) {
            EXPECT_NE(refusal.find(fault), std::string::npos) << refusal;
        } else if (picture) {
            EXPECT_EQ(picture->Width() * picture->Height(), 127 * 64);
        }
    }
}

TEST(BmpCorpusTest, QuestionableFilesLoadOrAreRefusedClearly) {
    SKIP_WITHOUT_CORPUS();
    int loaded = 0;
    int refused = 0;
    for (const auto& entry : fs::directory_iterator(CorpusFolder() / "q")) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string refusal;
        const std::optional<TPicture8> picture = TryLoad(entry.path(), refusal);
        if (!picture) {
            ExpectClearRefusal(entry.path(), refusal);
            ++refused;
            continue;
        }
        ++loaded;
        const auto [width, height] = StatedSize(test::ReadFile(entry.path()));
        EXPECT_EQ(picture->Width(), width);
        EXPECT_EQ(picture->Height(), height);
    }
    std::cout << "questionable BMP files: " << loaded << " loaded, " << refused << " refused\n";
    EXPECT_EQ(loaded + refused, 42);
}

/// Qt's decoding of a BMP file as the program reads pictures: narrow channels widened to
/// reach 255, transparency laid over white; nothing when Qt refuses the file.
std::optional<TPicture8> QtDecode(const fs::path& path) {
    QImage image;
    if (!QImageReader(QString::fromStdString(path.string())).read(&image))
        return std::nullopt;
    const std::string head = test::ReadFile(path).substr(0, kBmpHeadBytes);
    const TBmpLayout layout = *ReadBmpLayout(head);
    std::array<int, 4> bits{8, 8, 8, 8};
    if (layout.compression == 3 && layout.infoSize != 64) {
        for (std::size_t i = 0; i < bits.size(); ++i)
            bits[i] = std::popcount(layout.masks[i]);
    } else if (layout.bitsPerPixel == 16) {
        bits = {5, 5, 5, 0};
    }
    const bool transparent = image.hasAlphaChannel();
    image.convertTo(QImage::Format_ARGB32);
    TPicture8 picture(image.width(), image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            auto widened = [&](int value, std::size_t channel) {
                return WidenComponent(static_cast<std::uint8_t>(value), bits[channel]);
            };
            const int alpha = transparent ? widened(qAlpha(pixel), 3) : 255;
            picture.At(x, y) = {OverWhite(widened(qRed(pixel), 0), alpha),
                                OverWhite(widened(qGreen(pixel), 1), alpha),
                                OverWhite(widened(qBlue(pixel), 2), alpha)};
        }
    }
    return picture;
}

TEST(BmpCorpusTest, PixelsAreQtsWhereBothReadTheFile) {
    SKIP_WITHOUT_CORPUS();
    // Left out: run-length data that skip pixels (Qt leaves whatever its memory held) or run
    // past a row's end (Qt goes on in the next row, common decoders clip).
    const std::set<std::string> readOtherwise = {
        "pal4rletrns.bmp", "pal8rletrns.bmp", "pal4rlecut.bmp", "pal8rlecut.bmp", "badrle.bmp",
        "badrle4.bmp",     "badrlebis.bmp",   "badrle4bis.bmp", "badrleter.bmp",  "badrle4ter.bmp"};
    // Qt reads a short OS/2 palette wrong: this one is held to the suite's reference instead.
    const fs::path shortPalette = CorpusFolder() / "q" / "pal8os2sp.bmp";
    EXPECT_EQ(LargestDifference(LoadPicture(shortPalette.string()),
                                ReferenceDecode(test::ReadFile(CorpusFolder() / "g" / "pal8.bmp"))),
              0);
    int compared = 0;
    for (const char* folder : {"g", "q", "b"}) {
        for (const auto& entry : fs::directory_iterator(CorpusFolder() / folder)) {
            const std::string name = entry.path().filename().string();
            if (readOtherwise.count(name) || entry.path() == shortPalette)
                continue;
            SCOPED_TRACE(name);
            std::string refusal;
            const std::optional<TPicture8> ours = TryLoad(entry.path(), refusal);
            const std::optional<TPicture8> qts = QtDecode(entry.path());
            if (!ours || !qts)
                continue;
            ++compared;
            EXPECT_EQ(ours->Width(), qts->Width());
            EXPECT_EQ(ours->Height(), qts->Height());
            EXPECT_EQ(LargestDifference(*ours, *qts), 0);
        }
    }
    std::cout << "BMP files compared with Qt's decoding: " << compared << "\n";
    EXPECT_EQ(compared, 49);
}

}  // namespace
}  // namespace relief
