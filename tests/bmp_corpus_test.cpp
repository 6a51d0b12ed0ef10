// The public BMP suite: good files must load with the right colours, bad ones must be
// refused with a reason, and none may crash, hang or allocate what it cannot describe.
#include "bmp_corpus.h"

#include <gtest/gtest.h>

#include <algorithm>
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

using test::CorpusFolder;
using test::Field;
using test::LargestDifference;
using test::ReferenceDecode;
using test::TryLoad;

/// The size a file's header states: 16-bit fields in the oldest header, else 32-bit ones.
std::pair<int, int> StatedSize(const std::string& bytes) {
    if (Field(bytes, 14, 4) == 12)
        return {static_cast<int>(Field(bytes, 18, 2)), static_cast<int>(Field(bytes, 20, 2))};
    return {static_cast<std::int32_t>(Field(bytes, 18, 4)),
            std::abs(static_cast<std::int32_t>(Field(bytes, 22, 4)))};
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

}  // namespace
}  // namespace relief
