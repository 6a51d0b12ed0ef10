#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace relief {

/// A BMP file that is corrupt or of a kind the decoder cannot read; the text says why.
class TBmpFault : public std::runtime_error {
  public:
    /// `reason` in English, the command line's words; `russian`, the same for the window and
    /// the page.
    TBmpFault(const std::string& reason, std::string russian)
        : std::runtime_error(reason), russian_(std::move(russian)) {}
    const std::string& Russian() const { return russian_; }

  private:
    std::string russian_;
};

/// Enough leading bytes of a BMP file for every header field and colour mask.
inline constexpr std::size_t kBmpHeadBytes = 14 + 124;

/// How the pixels of a BMP file are stored.
enum class TBmpCoding { bcRaw, bcRle8, bcRle4 };

/// What the headers of a BMP file say about its pixels.
struct TBmpLayout {
    std::int64_t fileSizeField = 0;  // what the file header says the file's size is
    std::int64_t pixelOffset = 0;
    std::int64_t infoSize = 0;
    std::int64_t width = 0;   // as stored: negative is corrupt
    std::int64_t height = 0;  // rows, whatever their order
    bool topDown = false;
    std::int64_t planes = 1;
    std::int64_t bitsPerPixel = 0;
    std::int64_t compression = 0;
    std::int64_t imageSize = 0;  // the pixel data's size as the header gives it; 0 if unset
    std::int64_t colorsUsed = 0;
    /// Red, green, blue and alpha masks of 16- and 32-bit pixels.
    std::array<std::uint32_t, 4> masks{};
};

/// Reads the headers at the start of a file; `head` holds its first kBmpHeadBytes bytes (or
/// all of a shorter file). Nothing when the file is not a BMP; throws TBmpFault when the
/// headers are cut short or of no version the decoder reads.
std::optional<TBmpLayout> ReadBmpLayout(std::string_view head);

/// Checks that the headers agree with each other and with a file of `fileSize` bytes and
/// describe pixels the decoder reads; returns how they are stored. Throws TBmpFault.
TBmpCoding CheckBmpLayout(const TBmpLayout& layout, std::int64_t fileSize);

/// A colour component of `bits` bits (1 to 7) that the decoder left in the top bits of a
/// byte, widened so that its largest value is 255; other widths pass unchanged.
std::uint8_t WidenComponent(std::uint8_t decoded, int bits);

}  // namespace relief
