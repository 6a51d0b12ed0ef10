#include "oriented_picture.h"

#include <algorithm>
#include <cstdint>

namespace relief {
namespace {

// Pixels are moved in square tiles: turning by a quarter reads the source down its columns,
// which row by row would miss the cache at every pixel.
constexpr int kTile = 64;

/// Where a stored pixel lands: turned x = x0 + dxx * x + dxy * y, turned y likewise.
struct TPlacement {
    std::int64_t x0, dxx, dxy;
    std::int64_t y0, dyx, dyy;
};

TPlacement PlacementFor(int orientation, std::int64_t width, std::int64_t height) {
    const std::int64_t right = width - 1, bottom = height - 1;
    switch (orientation) {
        case 2:
            return {right, -1, 0, 0, 0, 1};
        case 3:
            return {right, -1, 0, bottom, 0, -1};
        case 4:
            return {0, 1, 0, bottom, 0, -1};
        case 5:
            return {0, 0, 1, 0, 1, 0};
        case 6:
            return {bottom, 0, -1, 0, 1, 0};
        case 7:
            return {bottom, 0, -1, right, -1, 0};
        default:
            return {0, 0, 1, right, -1, 0};  // 8
    }
}

}  // namespace

TPicture8 Oriented(TPicture8 picture, int orientation) {
    if (orientation < 2 || orientation > 8 || picture.IsEmpty())
        return picture;
    const bool swapsSides = orientation >= 5;
    const int width = picture.Width(), height = picture.Height();
    TPicture8 turned =
        TPicture8::ForOverwrite(swapsSides ? height : width, swapsSides ? width : height);
    const TPlacement to = PlacementFor(orientation, width, height);
    for (int top = 0; top < height; top += kTile) {
        for (int left = 0; left < width; left += kTile) {
            for (int y = top; y < std::min(top + kTile, height); ++y) {
                const TRgb* row = picture.Row(y);
                for (int x = left; x < std::min(left + kTile, width); ++x) {
                    turned.At(static_cast<int>(to.x0 + to.dxx * x + to.dxy * y),
                              static_cast<int>(to.y0 + to.dyx * x + to.dyy * y)) = row[x];
                }
            }
        }
    }
    return turned;
}

}  // namespace relief
