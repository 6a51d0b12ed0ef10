#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace relief {

/// An 8-bit red, green and blue colour.
struct TRgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
};

/// A raster picture, (0, 0) at the top-left; either size may be zero (an empty picture).
class TPicture8 {
  public:
    TPicture8() = default;
    /// A white picture of the given size.
    TPicture8(int width, int height)
        : width_(width),
          height_(height),
          pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {}
    /// A picture from its pixels, row by row from the top: width x height of them.
    TPicture8(int width, int height, std::vector<TRgb> pixels)
        : width_(width), height_(height), pixels_(std::move(pixels)) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    /// The colour at a position inside the picture.
    TRgb& At(int x, int y) { return pixels_[Index(x, y)]; }
    const TRgb& At(int x, int y) const { return pixels_[Index(x, y)]; }
    /// The pixels of a row inside the picture, left to right.
    const TRgb* Row(int y) const { return pixels_.data() + Index(0, y); }
    bool Contains(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }

  private:
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<TRgb> pixels_;
};

/// The pixel's colour, or white for any position outside the picture (the scans read
/// beyond its edges and rely on that).
inline TRgb PixelColor(const TPicture8& picture, std::int64_t x, std::int64_t y) {
    if (!picture.Contains(x, y))
        return TRgb{};
    return picture.At(static_cast<int>(x), static_cast<int>(y));
}

/// R + G + B: 0 for black to 765 for white.
inline int ColorSum(TRgb color) {
    return color.r + color.g + color.b;
}

/// The largest colour sum, that of white.
constexpr int kWhiteSum = 765;

}  // namespace relief
