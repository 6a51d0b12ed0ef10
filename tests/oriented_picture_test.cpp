#include "oriented_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace relief {
namespace {

/// A picture whose pixels are named by letters, rows split by '/': "ab/cd".
TPicture8 Lettered(const std::string& rows) {
    std::vector<std::string> lines{""};
    for (const char c : rows) {
        if (c == '/')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    TPicture8 picture(static_cast<int>(lines[0].size()), static_cast<int>(lines.size()));
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = {static_cast<std::uint8_t>(lines[y][x]), 0, 0};
    }
    return picture;
}

std::string Letters(const TPicture8& picture) {
    std::string rows;
    for (int y = 0; y < picture.Height(); ++y) {
        if (y > 0)
            rows += '/';
        for (int x = 0; x < picture.Width(); ++x)
            rows += static_cast<char>(picture.At(x, y).r);
    }
    return rows;
}

bool Same(const TPicture8& a, const TPicture8& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::equal(a.Row(0), a.Row(0) + a.Width() * a.Height(), b.Row(0),
                      [](TRgb p, TRgb q) { return p.r == q.r && p.g == q.g && p.b == q.b; });
}

// The stored picture "abc/def" as a picture viewer shows it for each orientation, worked out
// by hand from the EXIF definition (which row and column of the stored picture become the
// visual top and left).
TEST(OrientedPictureTest, EachOrientationAsViewersShowIt) {
    const TPicture8 stored = Lettered("abc/def");
    const struct {
        int orientation;
        const char* shown;
    } cases[] = {
        {1, "abc/def"},  {2, "cba/fed"},  {3, "fed/cba"},  {4, "def/abc"},
        {5, "ad/be/cf"}, {6, "da/eb/fc"}, {7, "fc/eb/da"}, {8, "cf/be/ad"},
        {0, "abc/def"},  {9, "abc/def"},  {-6, "abc/def"}, {65535, "abc/def"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.orientation);
        EXPECT_EQ(Letters(Oriented(stored, c.orientation)), c.shown);
    }
    EXPECT_TRUE(Oriented(TPicture8(), 6).IsEmpty());
    EXPECT_EQ(Oriented(TPicture8(0, 4), 6).Width(), 0);
}

// Pixels move in tiles: a picture larger than a tile, of sides that do not divide into
// tiles, must come out whole. Turns compose as rotations and mirrors do.
TEST(OrientedPictureTest, TurnsComposeOnPicturesLargerThanATile) {
    TPicture8 picture(131, 70);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                static_cast<std::uint8_t>(x * y)};
    }
    const struct {
        int first, then, same;  // `first` then `then` is `same`
    } cases[] = {
        {6, 8, 1}, {8, 6, 1}, {6, 6, 3}, {3, 3, 1}, {2, 2, 1}, {4, 4, 1}, {5, 5, 1},
        {7, 7, 1}, {5, 2, 6}, {5, 4, 8}, {2, 4, 3}, {6, 2, 5}, {8, 2, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.then);
        EXPECT_TRUE(Same(Oriented(Oriented(picture, c.first), c.then), Oriented(picture, c.same)));
    }
}

}  // namespace
}  // namespace relief
