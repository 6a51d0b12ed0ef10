/*
 * Turns a PNG with 16-bit samples into an 8-bit picture laid over white, in two steps.
 * ReadPng16Layout walks the chunks and returns the size, the channels, the transparent colour and
 * where the compressed data lies, without inflating anything. The caller inflates those ranges in
 * order and hands the bytes to TPng16Pixels::Take, in pieces of any length. Each completed row has
 * its filter undone against the row before it, and its pixels are then placed in the picture. Both
 * steps take their passes from PassesOf, so the expected byte count and the rows consumed agree.
 * Picture gives the result only once the last row is in.
 */
#include "png16_decoder.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "crc32.h"
#include "sample_reduction.h"

namespace relief {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
constexpr std::int64_t kHeaderBytes = 13;
constexpr std::int64_t kLargestSide = 0x7fffffff;
// Chunk data is summed in pieces of this size, so a huge chunk never has to fit in memory.
constexpr std::size_t kPieceBytes = 1 << 16;

[[noreturn]] void Fault(const std::string& reason, const std::string& russian) {
    throw TPngFault(reason, russian);
}

// Reads `count` bytes, at most 4, with the most significant first: 00 00 01 2C gives 300. The
// caller must have checked that the bytes are there.
std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t count = 4) {
    std::uint32_t value = 0;
    // The cast matters where char is signed: a byte of 0x80 or more would otherwise extend its
    // sign over the higher bits.
    for (std::size_t i = 0; i < count; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

/// A chunk's place: its data from `at`, `size` bytes, then its check sum.
struct TChunk {
    std::string type;
    std::int64_t at = 0;
    std::int64_t size = 0;
};

/// Refuses the chunk when its check sum, over its type and data, is not the one stored.
void CheckSum(TByteSource& file, const TChunk& chunk) {
    TCrc32 sum;
    sum.Add(chunk.type);
    // An empty chunk skips the loop, and its sum covers the type alone.
    for (std::int64_t at = chunk.at; at < chunk.at + chunk.size;) {
        const auto piece = static_cast<std::size_t>(
            std::min<std::int64_t>(kPieceBytes, chunk.at + chunk.size - at));
        const std::string bytes = ReadAt(file, at, piece);
        if (bytes.size() != piece)
            Fault("the file ends inside its " + chunk.type + " chunk",
                  "файл обрезан: он кончается внутри блока " + chunk.type);
        sum.Add(bytes);
        at += static_cast<std::int64_t>(piece);
    }
    const std::string stored = ReadAt(file, chunk.at + chunk.size, 4);
    if (stored.size() != 4 || BigEndian(stored, 0) != sum.Value()) {
        Fault("its " + chunk.type + " chunk at byte " + std::to_string(chunk.at - 8) +
                  " is damaged (its check sum is wrong)",
              "данные повреждены: у блока " + chunk.type + " у байта " +
                  std::to_string(chunk.at - 8) + " неверная контрольная сумма");
    }
}

/// The chunk at `at`, checked to lie within the file.
TChunk ChunkAt(TByteSource& file, std::int64_t at) {
    const std::string head = ReadAt(file, at, 8);
    if (head.size() < 8)
        Fault("the file ends inside a chunk's header at byte " + std::to_string(at),
              "файл обрезан: он кончается внутри заголовка блока у байта " + std::to_string(at));
    // The length comes first in the file and the type second; the data starts after these 8 bytes.
    TChunk chunk{head.substr(4), at + 8, BigEndian(head, 0)};
    // The 12 bytes are the length, the type and the check sum around the data. In a file of 100
    // bytes, a chunk at 60 may hold at most 28.
    if (chunk.size > file.Size() - at - 12)
        Fault("a chunk at byte " + std::to_string(at) + " runs past the end of the file",
              "блок у байта " + std::to_string(at) + " выходит за конец файла: файл обрезан");
    return chunk;
}

/// The samples of one pixel: grey, grey and alpha, RGB or RGBA.
int ChannelsOf(int colourType) {
    switch (colourType) {
        case 0:
            return 1;
        case 4:
            return 2;
        case 2:
            return 3;
        case 6:
            return 4;
        // Zero marks a colour type not handled here, such as a palette; ReadPng16Layout then
        // returns nothing rather than throwing.
        default:
            return 0;
    }
}

/// The transparent colour a tRNS chunk gives, when it fits the picture.
std::optional<std::array<std::uint16_t, 3>> TransparentColour(std::string_view data, int channels) {
    // Pictures with 2 or 4 channels carry their own alpha, so a single transparent colour has no
    // meaning for them.
    if (channels != 1 && channels != 3)
        return std::nullopt;
    if (data.size() != static_cast<std::size_t>(channels) * 2)
        return std::nullopt;
    // For grey only the first element is set, and Place compares only that one.
    std::array<std::uint16_t, 3> colour{};
    for (int c = 0; c < channels; ++c)
        colour[c] = static_cast<std::uint16_t>(BigEndian(data, 2 * c, 2));
    return colour;
}

/// The passes over the picture's pixels: Adam7's seven for an interlaced one, each left out
/// when the picture is too small to have pixels in it.
std::vector<TPngPass> PassesOf(const TPng16Layout& layout) {
    struct TStart {
        int left, top, stepX, stepY;
    };
    static constexpr TStart kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr TStart kWhole[] = {{0, 0, 1, 1}};
    std::vector<TPngPass> passes;
    for (const TStart& start :
         layout.interlaced ? std::span<const TStart>(kAdam7) : std::span<const TStart>(kWhole)) {
        // Counted in 64 bits: a side may be as long as an int holds.
        const auto count = [](std::int64_t side, int first, int step) {
            // Division rounded up: with first 4 and step 8, a side of 5 gives (5 - 4 + 7) / 8 = 1
            // pixel and a side of 4 gives 7 / 8 = 0.
            return static_cast<int>(std::max<std::int64_t>(0, side - first + step - 1) / step);
        };
        TPngPass pass{start.left,
                      start.top,
                      start.stepX,
                      start.stepY,
                      count(layout.width, start.left, start.stepX),
                      count(layout.height, start.top, start.stepY)};
        // A pass without pixels has no rows in the data, not even filter bytes. Keeping one with
        // rows but no columns would make Take swallow a byte per row that belongs to the next
        // pass.
        if (pass.columns > 0 && pass.rows > 0)
            passes.push_back(pass);
    }
    return passes;
}

// Two bytes per sample, without the filter byte that precedes each row; callers add that 1
// themselves.
std::int64_t RowBytes(const TPng16Layout& layout, const TPngPass& pass) {
    return std::int64_t{pass.columns} * layout.channels * 2;
}

}  // namespace

// Up to the check of depth and colour type, a mismatch returns nothing, meaning the file is not of
// this kind. From there on the file is taken as a 16-bit PNG, and damage throws TPngFault.
std::optional<TPng16Layout> ReadPng16Layout(TByteSource& file) {
    if (ReadAt(file, 0, kSignature.size()) != kSignature)
        return std::nullopt;
    const std::int64_t first = static_cast<std::int64_t>(kSignature.size());
    const std::string head = ReadAt(file, first, 8 + kHeaderBytes);
    if (head.size() < 8 + kHeaderBytes || BigEndian(head, 0) != kHeaderBytes ||
        head.substr(4, 4) != "IHDR")
        return std::nullopt;
    const std::string_view header = std::string_view(head).substr(8);
    const int channels = ChannelsOf(static_cast<std::uint8_t>(header[9]));
    if (header[8] != 16 || channels == 0)
        return std::nullopt;

    CheckSum(file, ChunkAt(file, first));
    TPng16Layout layout;
    // Held in 64 bits so that a stored size above the limit is seen as too large instead of
    // turning negative in an int.
    const std::int64_t width = BigEndian(header, 0), height = BigEndian(header, 4);
    if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) {
        Fault("its header gives a size of " + std::to_string(width) + " x " +
                  std::to_string(height) + " pixels",
              "заголовок называет размер " + std::to_string(width) + " x " +
                  std::to_string(height) + " пикселей");
    }
    if (header[10] != 0 || header[11] != 0 || (header[12] != 0 && header[12] != 1))
        Fault("its header names a compression, filter or interlace method PNG does not have",
              "заголовок называет способ сжатия, фильтрации или чередования строк, которого "
              "в PNG нет");
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);
    layout.channels = channels;
    layout.interlaced = header[12] == 1;

    bool transparencyRead = false;
    // The header chunk takes 12 + 13 bytes after the 8 of the signature, so the walk starts at
    // byte 33.
    for (std::int64_t at = first + 12 + kHeaderBytes; at < file.Size();) {
        const TChunk chunk = ChunkAt(file, at);
        // Moves on by at least 12 bytes even for an empty chunk, so the walk always ends.
        at = chunk.at + chunk.size + 4;
        if (chunk.type == "IEND")
            break;
        if (chunk.type == "IDAT") {
            CheckSum(file, chunk);
            // The image data is one compressed stream cut across these chunks, so the ranges must
            // stay in file order.
            layout.imageData.push_back({chunk.at, chunk.size});
        } else if (chunk.type == "tRNS" && layout.imageData.empty() && !transparencyRead) {
            CheckSum(file, chunk);
            transparencyRead = true;
            // A chunk longer than any colour is read only as far as shows it does not fit.
            const auto size = static_cast<std::size_t>(std::min<std::int64_t>(chunk.size, 8));
            layout.transparent = TransparentColour(ReadAt(file, chunk.at, size), channels);
        }
    }
    if (layout.imageData.empty())
        Fault("it has no image data (IDAT chunk)", "в нём нет данных рисунка (блока IDAT)");

    // Each row adds one filter byte: a plain RGB picture of 3 x 2 needs 2 * (1 + 18) = 38 bytes.
    for (const TPngPass& pass : PassesOf(layout))
        layout.inflatedBytes += std::int64_t{pass.rows} * (1 + RowBytes(layout, pass));
    return layout;
}

TPng16Pixels::TPng16Pixels(const TPng16Layout& layout)
    : layout_(layout),
      picture_(TPicture8::ForOverwrite(layout.width, layout.height)),
      passes_(PassesOf(layout)),
      pixelBytes_(static_cast<std::size_t>(layout.channels) * 2) {
    // Advance steps to the next row, so starting at -1 makes it open row 0 of the first pass and
    // size the buffers.
    row_ = -1;
    complete_ = !Advance();
}

bool TPng16Pixels::Advance() {
    ++row_;
    while (pass_ < passes_.size() && row_ >= passes_[pass_].rows) {
        ++pass_;
        row_ = 0;
    }
    if (pass_ == passes_.size())
        return false;
    if (row_ == 0) {
        // Each pass starts from a row of zeros; its rows have their own width.
        const std::size_t bytes = 1 + static_cast<std::size_t>(RowBytes(layout_, passes_[pass_]));
        current_.assign(bytes, '\0');
        previous_.assign(bytes, '\0');
    }
    // After a swap the buffer still holds an older row; Take fills it completely before Unfilter
    // reads it.
    filled_ = 0;
    return true;
}

// Returns whether every row is in; bytes beyond the last row are ignored. With rows of 19 bytes, a
// piece of 30 completes one row and leaves 11 bytes of the next waiting in current_.
bool TPng16Pixels::Take(std::string_view inflated) {
    while (!complete_ && !inflated.empty()) {
        const std::size_t piece = std::min(inflated.size(), current_.size() - filled_);
        inflated.copy(current_.data() + filled_, piece);
        inflated.remove_prefix(piece);
        filled_ += piece;
        taken_ += static_cast<std::int64_t>(piece);
        if (filled_ < current_.size())
            break;
        Unfilter();
        Place();
        // The restored row becomes the one above for the next filter. This must come before
        // Advance, which clears both buffers when a new pass begins.
        std::swap(current_, previous_);
        complete_ = !Advance();
    }
    return complete_;
}

// Restores the row in place, from left to right, so the bytes to the left are already final when
// used. The step is a whole pixel: each byte is predicted from the same byte of its neighbour.
void TPng16Pixels::Unfilter() {
    const auto filter = static_cast<std::uint8_t>(current_[0]);
    auto* row = reinterpret_cast<std::uint8_t*>(current_.data()) + 1;
    const auto* above = reinterpret_cast<const std::uint8_t*>(previous_.data()) + 1;
    const std::size_t size = current_.size() - 1, step = pixelBytes_;
    switch (filter) {
        case 0:
            return;
        case 1:
            // The first pixel has nothing to its left and stays as stored.
            for (std::size_t i = step; i < size; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - step]);
            return;
        case 2:
            // Sums wrap at 256, as the filter requires: 200 + 100 gives 44.
            for (std::size_t i = 0; i < size; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + above[i]);
            return;
        case 3:
            for (std::size_t i = 0; i < size; ++i) {
                const int left = i >= step ? row[i - step] : 0;
                // The halving is done in int, keeping the carry: 255 and 254 average to 254.
                row[i] = static_cast<std::uint8_t>(row[i] + (left + above[i]) / 2);
            }
            return;
        case 4:
            for (std::size_t i = 0; i < size; ++i) {
                const int a = i >= step ? row[i - step] : 0;
                const int b = above[i];
                const int c = i >= step ? above[i - step] : 0;
                const int p = a + b - c;
                const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
                // Picks the neighbour closest to a + b - c, with ties going to a, then b. For a =
                // 100, b = 120, c = 100 the estimate is 120, so b is taken. Another tie order
                // would not match the encoder's predictions.
                const int predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                row[i] = static_cast<std::uint8_t>(row[i] + predicted);
            }
            return;
        default:
            Fault("a row of its image data names filter " + std::to_string(filter) +
                      ", which PNG does not have",
                  "данные повреждены: строка называет фильтр " + std::to_string(filter) +
                      ", которого в PNG нет");
    }
}

void TPng16Pixels::Place() {
    const TPngPass& pass = passes_[pass_];
    const auto* samples = reinterpret_cast<const std::uint8_t*>(current_.data()) + 1;
    // Spreads the pass over the full picture: in Adam7's last pass, top 1 and step 2 put row 3 at
    // y = 7.
    const int y = pass.top + row_ * pass.stepY;
    const int channels = layout_.channels;
    const auto& key = layout_.transparent;
    for (int column = 0; column < pass.columns; ++column, samples += pixelBytes_) {
        std::array<std::uint16_t, 4> s{};
        for (int c = 0; c < channels; ++c)
            s[c] = static_cast<std::uint16_t>(samples[2 * c] << 8 | samples[2 * c + 1]);
        TRgb& pixel = picture_.At(pass.left + column * pass.stepX, y);
        switch (channels) {
            case 1: {
                // Compared at the full 16 bits, since different samples can become the same 8-bit
                // shade and would wrongly turn transparent too.
                const bool clear = key && s[0] == (*key)[0];
                pixel = OverWhite16(s[0], s[0], s[0], clear ? 0 : 0xffff);
                break;
            }
            case 2:
                pixel = OverWhite16(s[0], s[0], s[0], s[1]);
                break;
            case 3: {
                const bool clear =
                    key && s[0] == (*key)[0] && s[1] == (*key)[1] && s[2] == (*key)[2];
                pixel = OverWhite16(s[0], s[1], s[2], clear ? 0 : 0xffff);
                break;
            }
            default:
                pixel = OverWhite16(s[0], s[1], s[2], s[3]);
        }
    }
}

// Unwritten pixels are uninitialised, so an incomplete picture is refused. The pixels are moved
// out: a second call would return an empty picture.
TPicture8 TPng16Pixels::Picture() {
    if (!complete_) {
        Fault("its image data ends after " + std::to_string(taken_) + " of the " +
                  std::to_string(layout_.inflatedBytes) + " bytes its rows take",
              "файл обрезан: данные рисунка кончаются после " + std::to_string(taken_) + " из " +
                  std::to_string(layout_.inflatedBytes) + " байт его строк");
    }
    return std::move(picture_);
}

}  // namespace relief
