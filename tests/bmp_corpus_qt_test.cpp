// The public BMP suite read by the program and by Qt: where both read a file, the pixels agree.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <array>
#include <bit>
#include <iostream>
#include <set>

#include "bmp_corpus.h"
#include "bmp_layout.h"
#include "picture_loader.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace relief {
namespace {

using test::CorpusFolder;
using test::LargestDifference;
using test::ReferenceDecode;
using test::TryLoad;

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
