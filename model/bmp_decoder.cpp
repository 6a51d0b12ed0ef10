#include "bmp_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "block_memory.h"

namespace relief {
namespace {

constexpr std::size_t kChunkBytes = std::size_t{1} << 20;
constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;
// Progress is told, and a cancel noticed, this often (and after each band of rows): rarely
// enough to cost nothing.
constexpr int kRunsBetweenReports = 1 << 14;

[[noreturn]] void Fault(const std::string& reason, const std::string& russian) {
    throw TBmpFault(reason, russian);
}

/// The file's bytes from a position on, handed out in contiguous pieces and read from the
/// file a mebibyte at a time, so run-length data of any size pass through one small buffer.
class TBufferedBytes {
  public:
    explicit TBufferedBytes(TByteSource& source)
        : source_(source), buffer_(AllocateBlock(kChunkBytes)) {}

    /// The next `size` bytes (at most a mebibyte), or fewer at the end of the file.
    std::string_view Take(std::size_t size) {
        if (end_ - begin_ < size)
            Refill(size);
        const std::size_t taken = std::min(size, end_ - begin_);
        const std::string_view piece(buffer_.get() + begin_, taken);
        begin_ += taken;
        consumed_ += taken;
        return piece;
    }
    std::int64_t Consumed() const { return static_cast<std::int64_t>(consumed_); }

  private:
    void Refill(std::size_t size) {
        std::copy(buffer_.get() + begin_, buffer_.get() + end_, buffer_.get());
        end_ -= begin_;
        begin_ = 0;
        while (!ended_ && end_ < size) {
            const std::size_t read = source_.Read(buffer_.get() + end_, kChunkBytes - end_);
            ended_ = read == 0;
            end_ += read;
        }
    }

    TByteSource& source_;
    std::shared_ptr<char[]> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::size_t consumed_ = 0;
    bool ended_ = false;
};

/// Tells the watcher how far the load has come; throws TLoadCancelled when it asks to stop.
void Report(TLoadProgress* progress, double fraction) {
    if (!progress)
        return;
    if (progress->cancelled.load(std::memory_order_relaxed))
        throw TLoadCancelled();
    progress->fraction.store(fraction, std::memory_order_relaxed);
}

std::uint8_t Byte(const char* at) {
    return static_cast<std::uint8_t>(*at);
}

/// R, G and B in the three low bytes, in memory order on this machine.
std::uint32_t Packed(TRgb color) {
    if constexpr (std::endian::native == std::endian::little)
        return color.r | std::uint32_t{color.g} << 8 | std::uint32_t{color.b} << 16;
    return std::uint32_t{color.r} << 24 | std::uint32_t{color.g} << 16 |
           std::uint32_t{color.b} << 8;
}

/// Writes a row's colours, given packed, with one four-byte store each: each store spills one
/// byte into the next pixel, which its own store then covers, so the last is written apart.
template <typename TColorAt>
void WritePacked(TRgb* row, int width, TColorAt colorAt) {
    auto* out = reinterpret_cast<unsigned char*>(row);
    int x = 0;
    for (; x + 1 < width; ++x) {
        const std::uint32_t packed = colorAt(x);
        std::memcpy(out + 3 * static_cast<std::size_t>(x), &packed, 4);
    }
    if (x < width) {
        const std::uint32_t packed = colorAt(x);
        std::memcpy(out + 3 * static_cast<std::size_t>(x), &packed, 3);
    }
}

std::uint32_t LoadFour(const char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, 4);
    return value;
}

/// Blue, green, red in the first three bytes at `at` (24- and 32-bit pixels), packed.
std::uint32_t PackedFromBgr(const char* at, bool fourReadable) {
    if constexpr (std::endian::native == std::endian::little) {
        if (fourReadable) {
            const std::uint32_t bgr = LoadFour(at);
            return (bgr >> 16 & 0xFF) | (bgr & 0xFF00) | (bgr & 0xFF) << 16;
        }
    }
    return Packed({Byte(at + 2), Byte(at + 1), Byte(at)});
}

/// One colour channel of 16- and 32-bit pixels: where its bits lie, and the 8-bit value of
/// each of its values.
struct TChannel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::array<std::uint8_t, 256> widened{};

    explicit TChannel(std::uint32_t channelMask) : mask(channelMask) {
        if (mask == 0)
            return;  // an absent channel reads as zero
        shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);  // 8 at most: wider masks are refused
        for (int value = 0; value < (1 << bits); ++value) {
            widened[static_cast<std::size_t>(value)] =
                WidenComponent(static_cast<std::uint8_t>(value << (8 - bits)), bits);
        }
    }
    std::uint8_t Of(std::uint32_t pixel) const { return widened[(pixel & mask) >> shift]; }
};

/// Decodes one stored row of uncompressed pixels into a picture row.
class TRowDecoder {
  public:
    TRowDecoder(const TBmpLayout& layout, const std::array<TRgb, 256>& palette)
        : width_(static_cast<int>(layout.width)),
          bits_(static_cast<int>(layout.bitsPerPixel)),
          masked_(layout.compression == 3 || bits_ == 16),
          red_(Mask(layout, 0)),
          green_(Mask(layout, 1)),
          blue_(Mask(layout, 2)),
          alpha_(Mask(layout, 3)) {
        for (std::size_t i = 0; i < palette.size(); ++i)
            packedPalette_[i] = Packed(palette[i]);
    }

    void operator()(const char* in, TRgb* out) const {
        if (masked_)
            return Masked(in, out);
        switch (bits_) {
            case 24:
                // The last pixel's fourth byte may lie past the row.
                return WritePacked(out, width_, [&](int x) {
                    return PackedFromBgr(in + 3 * static_cast<std::size_t>(x), x + 1 < width_);
                });
            case 32:
                return WritePacked(out, width_, [&](int x) {
                    return PackedFromBgr(in + 4 * static_cast<std::size_t>(x), true);
                });
            case 8:
                return WritePacked(out, width_, [&](int x) {
                    return packedPalette_[Byte(in + static_cast<std::size_t>(x))];
                });
            default:  // 1 or 4 bits, the leftmost pixel in the high bits
                return WritePacked(out, width_, [&](int x) {
                    const std::size_t bit = static_cast<std::size_t>(x) * bits_;
                    const int index =
                        Byte(in + bit / 8) >> (8 - bits_ - static_cast<int>(bit % 8)) &
                        ((1 << bits_) - 1);
                    return packedPalette_[static_cast<std::size_t>(index)];
                });
        }
    }

  private:
    static std::uint32_t Mask(const TBmpLayout& layout, std::size_t channel) {
        if (layout.compression == 3)
            return layout.masks[channel];
        static constexpr std::uint32_t kFiveFiveFive[] = {0x7C00, 0x03E0, 0x001F, 0};
        return kFiveFiveFive[channel];
    }

    void Masked(const char* in, TRgb* out) const {
        const int bytes = bits_ / 8;
        for (int x = 0; x < width_; ++x) {
            const char* at = in + static_cast<std::size_t>(x) * bytes;
            std::uint32_t pixel = 0;
            for (int i = bytes; i-- > 0;)
                pixel = pixel << 8 | Byte(at + i);
            const std::uint8_t r = red_.Of(pixel);
            const std::uint8_t g = green_.Of(pixel);
            const std::uint8_t b = blue_.Of(pixel);
            if (alpha_.mask == 0) {
                out[x] = {r, g, b};
                continue;
            }
            const int alpha = alpha_.Of(pixel);
            out[x] = {OverWhite(r, alpha), OverWhite(g, alpha), OverWhite(b, alpha)};
        }
    }

    int width_;
    int bits_;
    bool masked_;
    TChannel red_;
    TChannel green_;
    TChannel blue_;
    TChannel alpha_;
    std::array<std::uint32_t, 256> packedPalette_{};
};

/// The colours of a palette picture; indices past the stored entries read black.
std::array<TRgb, 256> ReadPalette(const TBmpLayout& layout, TByteSource& file) {
    std::array<TRgb, 256> palette;
    palette.fill({0, 0, 0});
    if (layout.bitsPerPixel > 8)
        return palette;
    const std::int64_t entries =
        layout.colorsUsed != 0 ? layout.colorsUsed : std::int64_t{1} << layout.bitsPerPixel;
    const std::size_t entrySize = layout.infoSize == kCoreHeaderSize ? 3 : 4;
    std::vector<char> bytes(static_cast<std::size_t>(entries) * entrySize);
    file.Seek(kFileHeaderSize + layout.infoSize);
    std::size_t read = 0;
    while (read < bytes.size()) {
        const std::size_t piece = file.Read(bytes.data() + read, bytes.size() - read);
        if (piece == 0)
            Fault("the file ends inside its palette", "файл обрезан: он кончается внутри палитры");
        read += piece;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(entries); ++i) {
        const char* entry = bytes.data() + i * entrySize;
        palette[i] = {Byte(entry + 2), Byte(entry + 1), Byte(entry)};
    }
    return palette;
}

/// Reads exactly `size` bytes at `at`.
void ReadAt(TByteSource& file, std::int64_t at, char* into, std::size_t size) {
    file.Seek(at);
    for (std::size_t read = 0; read < size;) {
        const std::size_t piece = file.Read(into + read, size - read);
        if (piece == 0)
            Fault("the file ended while its pixels were read",
                  "файл обрезан: он кончился, пока читались его пиксели");
        read += piece;
    }
}

/// Decodes rows stored as they are from the picture's top row down, a mebibyte of them at a
/// time, telling `arrival` after each band but the last: a reader can take the top rows while
/// the rest are decoded. A file stored bottom-up is read band by band from its end.
void DecodeRawRows(const TBmpLayout& layout, const std::array<TRgb, 256>& palette,
                   TByteSource& file, TPicture8& picture, TLoadProgress* progress,
                   TRowsArrival* arrival) {
    const int height = picture.Height();
    const std::size_t stride =
        static_cast<std::size_t>((layout.width * layout.bitsPerPixel + 31) / 32 * 4);
    const TRowDecoder decode(layout, palette);
    const int bandRows =
        static_cast<int>(std::clamp<std::size_t>(kChunkBytes / stride, 1, kChunkBytes));
    const std::shared_ptr<char[]> band =
        AllocateBlock(static_cast<std::size_t>(std::min(bandRows, height)) * stride);
    for (int top = 0; top < height; top += bandRows) {
        Report(progress, static_cast<double>(top) / height);
        const int rows = std::min(bandRows, height - top);
        const int firstStored = layout.topDown ? top : height - top - rows;
        ReadAt(file, layout.pixelOffset + static_cast<std::int64_t>(firstStored) * stride,
               band.get(), static_cast<std::size_t>(rows) * stride);
        for (int y = top; y < top + rows; ++y) {
            const int stored = layout.topDown ? y : height - 1 - y;
            decode(band.get() + static_cast<std::size_t>(stored - firstStored) * stride,
                   picture.Row(y));
        }
        // The last band arrives once the file is known to be unchanged.
        if (arrival && top + rows < height)
            arrival->Arrive(top + rows);
    }
}

/// Writes run-length coded pixels into a picture stored bottom-up. Positions only move on, so
/// whatever a write or the end skips over is made white as it is passed: each pixel is
/// written once.
class TRunWriter {
  public:
    explicit TRunWriter(TPicture8& picture)
        : picture_(picture), width_(picture.Width()), height_(picture.Height()) {}

    /// Row counted from the first stored, and column, of the next pixel.
    std::int64_t Row() const { return row_; }
    std::int64_t Column() const { return x_; }
    bool Complete() const { return row_ >= height_ || (row_ == height_ - 1 && x_ >= width_); }

    void EndRow() { MoveTo(row_ + 1, 0); }
    void Move(std::int64_t right, std::int64_t up) {
        MoveTo(std::min<std::int64_t>(row_ + up, height_),
               std::min<std::int64_t>(x_ + right, width_));
    }
    void Finish() { MoveTo(height_, 0); }

    /// `count` pixels from the current position, clipped at the row's end and dropped above
    /// the picture; `colorAt(i)` is the colour of the i-th.
    template <typename TColorAt>
    void Put(std::int64_t count, TColorAt colorAt) {
        if (row_ >= height_)
            return;
        Fill();
        const std::int64_t written = std::min(count, width_ - x_);
        TRgb* out = picture_.Row(static_cast<int>(height_ - 1 - row_)) + x_;
        for (std::int64_t i = 0; i < written; ++i)
            out[i] = colorAt(i);
        x_ += written;
        filledX_ = x_;
    }

  private:
    void MoveTo(std::int64_t row, std::int64_t x) {
        row_ = row;
        x_ = x;
        Fill();
    }
    /// Whites out every pixel from the last written up to the current position.
    void Fill() {
        for (; filledRow_ < std::min(row_, height_); ++filledRow_, filledX_ = 0)
            WhiteOut(filledRow_, filledX_, width_);
        if (filledRow_ < height_ && filledX_ < x_) {
            WhiteOut(filledRow_, filledX_, x_);
            filledX_ = x_;
        }
    }
    void WhiteOut(std::int64_t row, std::int64_t from, std::int64_t to) {
        TRgb* out = picture_.Row(static_cast<int>(height_ - 1 - row));
        std::fill(out + from, out + to, TRgb{});
    }

    TPicture8& picture_;
    std::int64_t width_;
    std::int64_t height_;
    std::int64_t row_ = 0;
    std::int64_t x_ = 0;
    std::int64_t filledRow_ = 0;
    std::int64_t filledX_ = 0;
};

void DecodeRuns(const TBmpLayout& layout, TBmpCoding coding, const std::array<TRgb, 256>& palette,
                TByteSource& file, TPicture8& picture, TLoadProgress* progress) {
    const bool fourBits = coding == TBmpCoding::bcRle4;
    const double runBytes =
        static_cast<double>(std::max<std::int64_t>(file.Size() - layout.pixelOffset, 1));
    file.Seek(layout.pixelOffset);
    TBufferedBytes bytes(file);
    TRunWriter writer(picture);
    for (int runs = 0;; ++runs) {
        if (runs % kRunsBetweenReports == 0)
            Report(progress, static_cast<double>(bytes.Consumed()) / runBytes);
        const std::string_view pair = bytes.Take(2);
        if (pair.size() < 2) {
            // Rows all written lack only the mark: read them as whole.
            if (!writer.Complete())
                Fault("its run-length data ends without an end-of-picture mark",
                      "файл обрезан: сжатые данные кончаются без метки конца рисунка");
            break;
        }
        const std::int64_t count = Byte(&pair[0]);
        const std::uint8_t code = Byte(&pair[1]);
        if (count > 0 && !fourBits) {  // `count` pixels of one index
            const TRgb colour = palette[code];
            writer.Put(count, [&](std::int64_t) { return colour; });
        } else if (count > 0) {  // `count` pixels of two alternating indices
            const TRgb first = palette[code >> 4];
            const TRgb second = palette[code & 0x0F];
            writer.Put(count, [&](std::int64_t i) { return i % 2 ? second : first; });
        } else if (code == 0) {
            writer.EndRow();
        } else if (code == 1) {
            break;
        } else if (code == 2) {
            const std::string_view move = bytes.Take(2);
            if (move.size() < 2)
                Fault("its run-length data ends inside a move",
                      "файл обрезан: сжатые данные кончаются посреди сдвига");
            writer.Move(Byte(&move[0]), Byte(&move[1]));
        } else {  // `code` indices stored as they are, padded to an even count of bytes
            const std::size_t size = fourBits ? (code + 1u) / 2 : code;
            const std::string_view stored = bytes.Take(size + size % 2);
            if (stored.size() < size + size % 2)
                Fault("its run-length data ends inside a run",
                      "файл обрезан: сжатые данные кончаются посреди серии");
            if (!fourBits) {
                writer.Put(code, [&](std::int64_t i) {
                    return palette[Byte(&stored[static_cast<std::size_t>(i)])];
                });
                continue;
            }
            writer.Put(code, [&](std::int64_t i) {
                const std::uint8_t pair = Byte(&stored[static_cast<std::size_t>(i / 2)]);
                return palette[i % 2 ? pair & 0x0F : pair >> 4];
            });
        }
    }
    writer.Finish();
}

}  // namespace

TPicture8 BmpCanvas(const TBmpLayout& layout) {
    return TPicture8::ForOverwrite(static_cast<int>(layout.width), static_cast<int>(layout.height));
}

void DecodeBmpInto(const TBmpLayout& layout, TBmpCoding coding, TByteSource& file,
                   TPicture8& picture, TLoadProgress* progress, TRowsArrival* arrival) {
    const std::array<TRgb, 256> palette = ReadPalette(layout, file);
    if (coding == TBmpCoding::bcRaw)
        DecodeRawRows(layout, palette, file, picture, progress, arrival);
    else
        DecodeRuns(layout, coding, palette, file, picture, progress);
    // A reader must never take a picture mixed from two versions of its file.
    file.CheckUnchanged();
    if (arrival)
        arrival->Arrive(picture.Height());
    Report(progress, 1);
}

TPicture8 DecodeBmp(const TBmpLayout& layout, TBmpCoding coding, TByteSource& file,
                    TLoadProgress* progress) {
    TPicture8 picture = BmpCanvas(layout);
    DecodeBmpInto(layout, coding, file, picture, progress, nullptr);
    return picture;
}

}  // namespace relief
