/*
 * Makes input for measurements without needing a picture from outside: colour gradients with noise
 * on each channel, and a writer that stores a picture as a BMP. The noise generator starts from
 * the same seed for each picture, so the pixels depend on width and height alone.
 */
#include "synthetic_picture.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace relief::bench {
namespace {

/// A small fast generator: the picture needs noise, not statistics.
class TNoise {
  public:
    /// A value in -amplitude..amplitude.
    int Next(int amplitude) {
        // Each step mixes the state with a shifted copy of itself. A state of zero would stay zero
        // for ever, so the seed must not be 0.
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        // For amplitude 6 the remainder by 13 is 0..12, and taking 6 off gives -6..6.
        return static_cast<int>(state_ % static_cast<std::uint64_t>(2 * amplitude + 1)) - amplitude;
    }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

std::uint8_t Clamped(int level) {
    return static_cast<std::uint8_t>(std::clamp(level, 0, 255));
}

void PutLittleEndian(std::vector<char>& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i) & 0xFF));
}

}  // namespace

TPicture8 MakePhotoLikePicture(int width, int height) {
    TPicture8 picture(width, height);
    TNoise noise;
    // A side of one pixel would otherwise divide by zero. With width 5, `across` is 4 and red runs
    // 0, 63, 127, 191, 255 before the noise.
    const int across = std::max(width - 1, 1);
    const int down = std::max(height - 1, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int red = 255 * x / across;
            const int green = 255 * y / down;
            const int blue = 255 - (red + green) / 2;
            // Braces evaluate from left to right, so the three noise values are drawn in a fixed
            // order.
            picture.At(x, y) = {Clamped(red + noise.Next(6)), Clamped(green + noise.Next(6)),
                                Clamped(blue + noise.Next(6))};
        }
    }
    return picture;
}

void WriteBmp24(const std::string& path, const TPicture8& picture) {
    const std::uint32_t width = static_cast<std::uint32_t>(picture.Width());
    const std::uint32_t height = static_cast<std::uint32_t>(picture.Height());
    // Rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored as 16.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = stride * height;
    std::vector<char> header;
    header.push_back('B');
    header.push_back('M');
    PutLittleEndian(header, 54 + pixelBytes, 4);
    PutLittleEndian(header, 0, 4);
    PutLittleEndian(header, 54, 4);
    PutLittleEndian(header, 40, 4);
    PutLittleEndian(header, width, 4);
    PutLittleEndian(header, height, 4);
    PutLittleEndian(header, 1, 2);
    PutLittleEndian(header, 24, 2);
    PutLittleEndian(header, 0, 4);
    PutLittleEndian(header, pixelBytes, 4);
    PutLittleEndian(header, 2835, 4);
    PutLittleEndian(header, 2835, 4);
    PutLittleEndian(header, 0, 4);
    PutLittleEndian(header, 0, 4);

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(header.data(), static_cast<std::streamsize>(header.size()));
    std::vector<char> row(stride, 0);
    // The bottom row goes first, as a positive height in the header demands. The padding in `row`
    // keeps its zeros, since only colour bytes are overwritten.
    for (int y = picture.Height() - 1; y >= 0; --y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const TRgb color = picture.At(x, y);
            row[3 * x] = static_cast<char>(color.b);
            row[3 * x + 1] = static_cast<char>(color.g);
            row[3 * x + 2] = static_cast<char>(color.r);
        }
        file.write(row.data(), stride);
    }
    // Closing flushes what is still buffered, so a full disk shows in the stream's state before
    // the check.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

}  // namespace relief::bench
