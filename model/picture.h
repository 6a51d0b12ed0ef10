#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

#include "block_memory.h"

namespace relief {

/// An 8-bit red, green and blue colour.
struct TRgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
};
// Rows are handed out as R, G, B bytes with no gaps (the window shows them as they lie).
static_assert(sizeof(TRgb) == 3);

/// A raster picture, (0, 0) at the top-left; either size may be zero (an empty picture).
/// Copies are deep; the pixels can also be shared with a viewer that must outlive the picture.
class TPicture8 {
  public:
    TPicture8() = default;
    /// A white picture of the given size.
    TPicture8(int width, int height) : TPicture8(ForOverwrite(width, height)) {
        std::fill_n(pixels_.get(), PixelCount(), TRgb{});
    }
    /// A picture whose pixels are unset until written: for a loader that writes every one.
    static TPicture8 ForOverwrite(int width, int height) {
        TPicture8 picture;
        picture.width_ = width;
        picture.height_ = height;
        // Raw bytes, left uninitialised (TRgb's own default would write white): a loader writes
        // each pixel once, so the memory is touched once.
        std::shared_ptr<char[]> bytes = AllocateBlock(picture.PixelCount() * sizeof(TRgb));
        picture.pixels_ = std::shared_ptr<TRgb[]>(bytes, reinterpret_cast<TRgb*>(bytes.get()));
        return picture;
    }
    TPicture8(const TPicture8& other) : TPicture8(ForOverwrite(other.width_, other.height_)) {
        std::copy_n(other.pixels_.get(), PixelCount(), pixels_.get());
    }
    TPicture8& operator=(const TPicture8& other) {
        if (this != &other)
            *this = TPicture8(other);
        return *this;
    }
    TPicture8(TPicture8&& other) noexcept
        : width_(std::exchange(other.width_, 0)),
          height_(std::exchange(other.height_, 0)),
          pixels_(std::move(other.pixels_)) {}
    TPicture8& operator=(TPicture8&& other) noexcept {
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
        pixels_ = std::move(other.pixels_);
        return *this;
    }

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }

    /// The colour at a position inside the picture.
    TRgb& At(int x, int y) { return pixels_[Index(x, y)]; }
    const TRgb& At(int x, int y) const { return pixels_[Index(x, y)]; }
    /// The pixels of a row inside the picture, left to right.
    TRgb* Row(int y) { return pixels_.get() + Index(0, y); }
    const TRgb* Row(int y) const { return pixels_.get() + Index(0, y); }
    bool Contains(std::int64_t x, std::int64_t y) const {
        return x >= 0 && y >= 0 && x < width_ && y < height_;
    }
    /// Every pixel, row after row from the top, shared: they stay alive as long as the result.
    std::shared_ptr<const TRgb[]> SharedPixels() const { return pixels_; }

  private:
    std::size_t PixelCount() const {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_);
    }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
               static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::shared_ptr<TRgb[]> pixels_;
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

/// A component laid over white by its alpha (0 transparent to 255 opaque), so transparency
/// reads as the paper beneath.
constexpr std::uint8_t OverWhite(int component, int alpha) {
    return static_cast<std::uint8_t>((component * alpha + 255 * (255 - alpha) + 127) / 255);
}

/// The largest colour sum, that of white.
constexpr int kWhiteSum = 765;

}  // namespace relief
