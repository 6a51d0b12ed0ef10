/*
 * Turns the leading bytes of a BMP file into a TBmpLayout and decides whether the pixels it
 * describes can be decoded. ReadBmpLayout only extracts fields and rejects headers that are cut
 * short or of an unlisted size, so its result may still hold nonsense. CheckBmpLayout must
 * therefore see the layout, along with the real file size, before anything relies on its sizes or
 * masks. Problems leave through Fault as a TBmpFault with an English and a Russian text.
 * WidenComponent stands apart from both and works on single decoded colour values.
 */
#include "bmp_layout.h"

#include <bit>
#include <limits>
#include <string>

namespace relief {
namespace {

// Field offsets in ReadBmpLayout count from the start of the file, so they already include these
// 14 bytes: the width at 18 is byte 4 of the info header.
constexpr std::int64_t kFileHeaderSize = 14;
constexpr std::int64_t kCoreHeaderSize = 12;  // the oldest header: 16-bit sizes, no compression
constexpr std::int64_t kOs2HeaderSize = 64;   // its compression codes 3 and 4 mean other things
constexpr std::int64_t kMasksAt = 54;  // masks follow a 40-byte header or lie inside a longer one
constexpr std::int64_t kBitFields = 3;

// Goes from the last byte down to the first, so the byte at `at` ends up lowest: bytes 36 04 (hex)
// give 0x0436 = 1078. It does no bounds check; the caller must first make sure that `at + size`
// lies within `bytes`. A `size` above 4 would push the leading bytes out of the result.
std::uint32_t LittleEndian(std::string_view bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

// Being [[noreturn]] lets the checks go on without a return after a failure, and lets
// CheckCompression end on a call to it although it returns a value.
[[noreturn]] void Fault(const std::string& reason, const std::string& russian) {
    throw TBmpFault(reason, russian);
}

std::string Text(std::int64_t value) {
    return std::to_string(value);
}

/// a x b, or the largest int64 when that overflows (both are not negative).
std::int64_t SaturatedProduct(std::int64_t a, std::int64_t b) {
    // Dividing the limit tests for overflow without causing it; a zero `a` is ruled out first
    // because it cannot be the divisor.
    if (a != 0 && b > std::numeric_limits<std::int64_t>::max() / a)
        return std::numeric_limits<std::int64_t>::max();
    return a * b;
}

std::int64_t SaturatedSum(std::int64_t a, std::int64_t b) {
    // The subtraction cannot overflow while `a` is not negative, whereas testing `a + b` directly
    // would be undefined behaviour once it overflowed.
    if (b > std::numeric_limits<std::int64_t>::max() - a)
        return std::numeric_limits<std::int64_t>::max();
    return a + b;
}

// Names a compression only for the error text. An empty result tells CheckCompression that the
// code is unknown and must be reported by its number.
std::string CompressionName(const TBmpLayout& layout) {
    switch (layout.compression) {
        case 3:
            return "Huffman 1D";  // only OS/2 headers reach here with code 3
        case 4:
            return layout.infoSize == kOs2HeaderSize ? "RLE24" : "an embedded JPEG";
        case 5:
            return "an embedded PNG";
        case 6:
            return "alpha bit fields";
        default:
            return "";
    }
}

// Returns from the switch for storage the decoder reads; every other code breaks out of it and
// ends in one of the two faults below. A layout from a 12-byte header has no compression field,
// keeps the default 0 and so counts as raw.
TBmpCoding CheckCompression(const TBmpLayout& layout) {
    const std::int64_t bits = layout.bitsPerPixel;
    switch (layout.compression) {
        case 0:
            return TBmpCoding::bcRaw;
        case 1:
            if (bits != 8)
                Fault("RLE8 compression needs 8 bits per pixel, not " + Text(bits),
                      "сжатию RLE8 нужны 8 бит на пиксель, а не " + Text(bits));
            return TBmpCoding::bcRle8;
        case 2:
            if (bits != 4)
                Fault("RLE4 compression needs 4 bits per pixel, not " + Text(bits),
                      "сжатию RLE4 нужны 4 бита на пиксель, а не " + Text(bits));
            return TBmpCoding::bcRle4;
        case kBitFields:
            // In a 64-byte header code 3 does not mean colour masks, so it leaves the switch and
            // is refused by name.
            if (layout.infoSize == kOs2HeaderSize)
                break;
            if (bits != 16 && bits != 32)
                Fault("colour masks need 16 or 32 bits per pixel, not " + Text(bits),
                      "маскам цветов нужны 16 или 32 бита на пиксель, а не " + Text(bits));
            return TBmpCoding::bcRaw;
        default:
            break;
    }
    const std::string name = CompressionName(layout);
    if (name.empty())
        Fault("its compression code " + Text(layout.compression) + " is unknown",
              "код сжатия " + Text(layout.compression) + " неизвестен");
    Fault("its pixels are compressed as " + name + ", which this program does not read",
          "его пиксели сжаты как " + name + ", а такое сжатие программа не читает");
}

void CheckMasks(const TBmpLayout& layout) {
    static const char* const kChannels[] = {"red", "green", "blue", "alpha"};
    static const char* const kChannelsRussian[] = {"красного", "зелёного", "синего", "альфа"};
    // Computed in 64 bits because a 32-bit pixel needs a shift by 32, which would be undefined on
    // a 32-bit value.
    const std::uint64_t pixelMask = (std::uint64_t{1} << layout.bitsPerPixel) - 1;
    for (std::size_t i = 0; i < layout.masks.size(); ++i) {
        const std::uint32_t mask = layout.masks[i];
        if (mask == 0)
            continue;  // an absent channel reads as zero
        // Shifting out the low zeros leaves a number of the form 2^n - 1 exactly when the set bits
        // are adjacent, and such a number shares no bit with its successor. Mask 0x07E0 becomes
        // 0x3F, and 0x3F & 0x40 is 0, so it passes; 0x0A00 becomes 5, and 5 & 6 is 4, so it is
        // refused. The mask must not be zero here, or the shift would be by 32.
        const std::uint32_t run = mask >> std::countr_zero(mask);
        if ((run & (run + 1)) != 0 || (mask & ~pixelMask) != 0) {
            Fault(std::string("its ") + kChannels[i] + " mask " + Text(mask) +
                      " is not one run of bits within a " + Text(layout.bitsPerPixel) +
                      "-bit pixel",
                  std::string("маска канала ") + kChannelsRussian[i] + " " + Text(mask) +
                      " — не один ряд битов внутри " + Text(layout.bitsPerPixel) +
                      "-битного пикселя");
        }
        // The decoder loses channels wider than a byte (a 10-bit green reads 0).
        if (std::popcount(mask) > 8) {
            Fault(std::string("its ") + kChannels[i] + " channel has " + Text(std::popcount(mask)) +
                      " bits; this program reads at most 8 per channel",
                  std::string("в канале ") + kChannelsRussian[i] + " " + Text(std::popcount(mask)) +
                      " бит, а программа читает не больше 8");
        }
    }
}

void CheckPalette(const TBmpLayout& layout, std::int64_t fileSize) {
    const std::int64_t bits = layout.bitsPerPixel;
    // Deeper pixels do not index a palette, so their colour count is limited only by the file size
    // check below.
    if (bits <= 8 && layout.colorsUsed > (std::int64_t{1} << bits)) {
        Fault("its palette claims " + Text(layout.colorsUsed) + " colours, more than " +
                  Text(bits) + "-bit pixels can use",
              "палитра называет " + Text(layout.colorsUsed) + " цветов, больше, чем могут " +
                  "использовать " + Text(bits) + "-битные пиксели");
    }
    // A count of zero means a full palette for indexed pixels, such as 16 entries at 4 bits, and
    // no palette for deeper ones.
    const std::int64_t entries = layout.colorsUsed != 0 ? layout.colorsUsed
                                 : bits <= 8            ? std::int64_t{1} << bits
                                                        : 0;
    const std::int64_t entrySize = layout.infoSize == kCoreHeaderSize ? 3 : 4;
    // Only a 40-byte header is followed by separate masks, three of 4 bytes; longer headers
    // already count them in `infoSize`. An 8-bit picture with a 40-byte header and a full palette
    // needs 14 + 40 + 0 + 256 * 4 = 1078 bytes.
    const std::int64_t masks = layout.compression == kBitFields && layout.infoSize == 40 ? 12 : 0;
    if (kFileHeaderSize + layout.infoSize + masks + entries * entrySize > fileSize) {
        Fault("its palette of " + Text(entries) + " colours runs past the end of the file",
              "палитра из " + Text(entries) + " цветов выходит за конец файла: файл обрезан");
    }
}

}  // namespace

// Reads in stages, since how much of `head` must be present depends on the header size found at
// byte 14. Each `need` has to come before the reads it covers, because LittleEndian does not check
// bounds.
std::optional<TBmpLayout> ReadBmpLayout(std::string_view head) {
    if (!head.starts_with("BM"))
        return std::nullopt;
    auto need = [&](std::size_t bytes) {
        if (head.size() < bytes)
            Fault("the file ends inside its headers",
                  "файл обрезан: он кончается внутри заголовков");
    };
    need(kFileHeaderSize + 4);
    TBmpLayout layout;
    layout.fileSizeField = LittleEndian(head, 2, 4);
    layout.pixelOffset = LittleEndian(head, 10, 4);
    layout.infoSize = LittleEndian(head, 14, 4);
    // This header stores unsigned 16-bit sizes and lacks the later fields, so the layout's
    // defaults stand: no compression, rows bottom-up, and zero for the colour count.
    if (layout.infoSize == kCoreHeaderSize) {
        need(kFileHeaderSize + kCoreHeaderSize);
        layout.width = LittleEndian(head, 18, 2);
        layout.height = LittleEndian(head, 20, 2);
        layout.planes = LittleEndian(head, 22, 2);
        layout.bitsPerPixel = LittleEndian(head, 24, 2);
        return layout;
    }
    if (layout.infoSize != 40 && layout.infoSize != kOs2HeaderSize && layout.infoSize != 108 &&
        layout.infoSize != 124) {
        Fault("its info header of " + Text(layout.infoSize) +
                  " bytes is of no BMP version this program reads (12, 40, 64, 108 or 124 bytes)",
              "его заголовок в " + Text(layout.infoSize) +
                  " байт не относится ни к одной версии BMP, которую программа читает (12, 40, "
                  "64, 108 или 124 байта)");
    }
    need(kFileHeaderSize + 40);
    layout.width = static_cast<std::int32_t>(LittleEndian(head, 18, 4));
    // Widened to 64 bits before the sign is dropped, so that the lowest 32-bit value, -2147483648,
    // can be negated. The resulting 2147483648 is then refused by CheckBmpLayout as too high.
    const std::int64_t height = static_cast<std::int32_t>(LittleEndian(head, 22, 4));
    layout.topDown = height < 0;
    layout.height = height < 0 ? -height : height;
    layout.planes = LittleEndian(head, 26, 2);
    layout.bitsPerPixel = LittleEndian(head, 28, 2);
    layout.compression = LittleEndian(head, 30, 4);
    layout.imageSize = LittleEndian(head, 34, 4);
    layout.colorsUsed = LittleEndian(head, 46, 4);
    if (layout.compression == kBitFields && layout.infoSize != kOs2HeaderSize) {
        // A 40-byte header has three masks after it, so its alpha mask stays 0, which CheckMasks
        // takes as an absent channel.
        const bool alpha = layout.infoSize >= 108;
        need(kMasksAt + (alpha ? 16 : 12));
        for (std::size_t i = 0; i < (alpha ? 4u : 3u); ++i)
            layout.masks[i] = LittleEndian(head, kMasksAt + 4 * i, 4);
    }
    return layout;
}

// The order matters: width, height and depth are confined first, and the later size arithmetic
// relies on those limits. The file size is compared with several separate claims of the headers,
// and the first that does not fit is reported.
TBmpCoding CheckBmpLayout(const TBmpLayout& layout, std::int64_t fileSize) {
    if (layout.planes != 1)
        Fault("its planes field is " + Text(layout.planes) + ", not 1",
              "данные повреждены: число плоскостей " + Text(layout.planes) + ", а не 1");
    if (layout.width < 0)
        Fault("its width is negative (" + Text(layout.width) + ")",
              "данные повреждены: ширина отрицательна (" + Text(layout.width) + ")");
    // Either side must fit the picture's own int.
    if (layout.height > std::numeric_limits<std::int32_t>::max())
        Fault("its height of " + Text(layout.height) + " rows is more than this program reads",
              "заголовок называет высоту в " + Text(layout.height) +
                  " строк, больше, чем программа читает");
    if (layout.width == 0 || layout.height == 0) {
        Fault("it has no pixels (" + Text(layout.width) + " x " + Text(layout.height) + ")",
              "в нём нет пикселей (" + Text(layout.width) + " x " + Text(layout.height) + ")");
    }
    const TBmpCoding coding = CheckCompression(layout);
    const std::int64_t bits = layout.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        Fault(Text(bits) +
                  " bits per pixel is not a depth this program reads (1, 4, 8, 16, 24 or 32)",
              Text(bits) +
                  " бит на пиксель — не та глубина цвета, которую программа читает "
                  "(1, 4, 8, 16, 24 или 32)");
    }
    if (coding != TBmpCoding::bcRaw && layout.topDown)
        Fault("its run-length coded rows are stored top-down",
              "данные повреждены: строки, сжатые RLE, записаны сверху вниз");
    if (layout.compression == kBitFields)
        CheckMasks(layout);
    CheckPalette(layout, fileSize);
    if (layout.pixelOffset > fileSize) {
        Fault("its pixels would start at byte " + Text(layout.pixelOffset) +
                  ", past the end of the file (" + Text(fileSize) + " bytes)",
              "его пиксели начинались бы с байта " + Text(layout.pixelOffset) +
                  ", за концом файла (" + Text(fileSize) + " байт): файл обрезан или повреждён");
    }
    if (coding == TBmpCoding::bcRaw) {
        // Rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31)
        // / 32 = 4 groups, so 16 bytes. The largest width at 32 bits still fits easily in 64 bits.
        const std::int64_t stride = (layout.width * bits + 31) / 32 * 4;
        // Stride times height can pass the 64-bit limit, at nearly 2^33 times 2^31. Saturating
        // keeps the result huge, so it fails the comparison instead of wrapping to a small number
        // that passes.
        const std::int64_t needed =
            SaturatedSum(layout.pixelOffset, SaturatedProduct(stride, layout.height));
        if (needed > fileSize) {
            Fault("the file is truncated: its " + Text(layout.width) + " x " + Text(layout.height) +
                      " pixels need " + Text(needed) + " bytes, it has " + Text(fileSize),
                  "файл обрезан: его " + Text(layout.width) + " x " + Text(layout.height) +
                      " пикселей занимают " + Text(needed) + " байт, а в нём " + Text(fileSize));
        }
    }
    // Applies to run-length data too, whose length cannot be worked out from width and height.
    // Both fields come from 32 bits, so the plain sum cannot overflow; an unset size of 0 adds
    // nothing.
    if (layout.pixelOffset + layout.imageSize > fileSize) {
        Fault("its header gives " + Text(layout.imageSize) + " bytes of pixel data from byte " +
                  Text(layout.pixelOffset) + ", past the end of the file (" + Text(fileSize) +
                  " bytes)",
              "заголовок называет " + Text(layout.imageSize) + " байт пикселей от байта " +
                  Text(layout.pixelOffset) + ", за концом файла (" + Text(fileSize) +
                  " байт): файл обрезан или повреждён");
    }
    // Only a claim larger than the file is refused; a field of 0, or extra bytes after the
    // picture, pass.
    if (layout.fileSizeField > fileSize) {
        Fault("its header gives the file's size as " + Text(layout.fileSizeField) +
                  " bytes, it has " + Text(fileSize) + ": it is truncated or corrupt",
              "заголовок называет размер файла в " + Text(layout.fileSizeField) +
                  " байт, а в нём " + Text(fileSize) + ": файл обрезан или повреждён");
    }
    return coding;
}

// Brings the value down from the top bits, then scales it, adding half the divisor to round to
// nearest. With 5 bits, 0x80 becomes 16 and (16 * 255 + 15) / 31 = 132, while the largest value,
// 31, gives 255. Returning early for 0 bits also avoids dividing by zero.
std::uint8_t WidenComponent(std::uint8_t decoded, int bits) {
    if (bits < 1 || bits > 7)
        return decoded;
    const int largest = (1 << bits) - 1;
    const int value = decoded >> (8 - bits);
    return static_cast<std::uint8_t>((value * 255 + largest / 2) / largest);
}

}  // namespace relief
