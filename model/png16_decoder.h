#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "picture.h"
#include "png_layout.h"

namespace relief {

/// A run of a file's bytes.
struct TByteRange {
    std::int64_t at = 0;
    std::int64_t size = 0;
};

/// A PNG of 16-bit samples, which every front end decodes through the core from its inflated
/// image data: the platforms' decoders each reduce such samples their own way, and some
/// misread them.
struct TPng16Layout {
    int width = 0;
    int height = 0;
    /// 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
    int channels = 0;
    bool interlaced = false;
    /// The colour that stands for a transparent pixel (tRNS) of a grey (first sample) or RGB
    /// picture.
    std::optional<std::array<std::uint16_t, 3>> transparent;
    /// The compressed image data: the IDAT chunks' data, in order.
    std::vector<TByteRange> imageData;
    /// The bytes the inflated data holds for every row: each pass's rows with their filter
    /// bytes.
    std::int64_t inflatedBytes = 0;
};

/// Why a 16-bit PNG's image data does not inflate, in every front end's words: its zlib stream
/// is damaged, unfinished or followed by other bytes.
inline constexpr const char* kPng16CorruptData =
    "its compressed image data is corrupt or cut short";
inline constexpr const char* kPng16CorruptDataRussian =
    "сжатые данные рисунка повреждены или обрезаны";

/// The layout of a PNG whose header says 16-bit grey, grey and alpha, RGB or RGBA samples;
/// nothing for any other file. Throws TPngFault when such a PNG's header, tRNS or IDAT chunk
/// is damaged (a wrong check sum, a size that runs past the file, a value the standard does
/// not allow) or it has no image data. A tRNS chunk after the image data, of the wrong size or
/// for a picture with alpha is ignored, as decoders do.
std::optional<TPng16Layout> ReadPng16Layout(TByteSource& file);

/// One pass over an interlaced picture's pixels (the only one of a picture that is not): its
/// first pixel, the steps between its pixels, and how many it has across and down.
struct TPngPass {
    int left = 0, top = 0, stepX = 1, stepY = 1;
    int columns = 0, rows = 0;
};

/// The pixels of a 16-bit PNG as its inflated image data arrives, in pieces of any size: rows
/// unfiltered and interlaced passes put in place, samples reduced by EightBitSample and laid
/// over white.
class TPng16Pixels {
  public:
    explicit TPng16Pixels(const TPng16Layout& layout);
    /// Takes the next inflated bytes; true once every row is in (bytes past it are ignored,
    /// as decoders ignore them). Throws TPngFault for a row of an unknown filter.
    bool Take(std::string_view inflated);
    /// The picture; throws TPngFault when the data ended before its last row.
    TPicture8 Picture();

  private:
    void Unfilter();
    void Place();
    /// Moves to the next row that has pixels; false after the last.
    bool Advance();

    TPng16Layout layout_;
    TPicture8 picture_;
    std::vector<TPngPass> passes_;
    std::size_t pass_ = 0;
    int row_ = 0;
    std::size_t pixelBytes_ = 0;
    bool complete_ = false;
    std::string current_;  // filter byte, then the row's samples
    std::string previous_;
    std::size_t filled_ = 0;
    std::int64_t taken_ = 0;
};

}  // namespace relief
