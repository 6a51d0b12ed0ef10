#include "png_layout.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace relief {
namespace {

constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
// Deflate codes a run of 258 bytes in two bits at best: no compressed data holds more than
// 1032 times its size, plus what a stream's headers and last block may add.
constexpr std::int64_t kMostBytesPerCompressedByte = 1032;
constexpr std::int64_t kStreamSlack = 1024;

[[noreturn]] void Fault(const std::string& reason, const std::string& russian) {
    throw TPngFault(reason, russian);
}

std::uint32_t BigEndian(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

bool IsChunkType(std::string_view type) {
    for (const char c : type) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

std::string ChunkName(std::string_view type) {
    return IsChunkType(type) ? "its " + std::string(type) + " chunk" : "a chunk";
}

std::string ChunkNameRussian(std::string_view type) {
    return IsChunkType(type) ? "блок " + std::string(type) : "блок";
}

/// What a header says of the pixels.
struct TPngHeader {
    std::int64_t width = 0;
    std::int64_t height = 0;
    /// The fewest bytes its pixels take once inflated: every pixel's bits, whatever filter
    /// bytes and interlacing add. Zero for a header this check does not understand.
    double leastBytes = 0;
};

TPngHeader ReadHeader(std::string_view header) {
    TPngHeader read{BigEndian(header, 0), BigEndian(header, 4), 0};
    const std::int64_t depth = static_cast<std::uint8_t>(header[8]);
    static constexpr std::array<int, 7> kChannels = {1, 0, 3, 1, 2, 0, 4};
    const std::size_t colourType = static_cast<std::uint8_t>(header[9]);
    if (colourType < kChannels.size() && depth <= 16) {
        // Up to 2^32 x 2^32 x 64 bits: past any integer, and a close value is enough.
        read.leastBytes = static_cast<double>(read.width) * static_cast<double>(read.height) *
                          kChannels[colourType] * static_cast<double>(depth) / 8;
    }
    return read;
}

}  // namespace

bool IsPng(TByteSource& file) {
    return ReadAt(file, 0, kSignature.size()) == kSignature;
}

void CheckPngChunks(TByteSource& file) {
    const std::int64_t size = file.Size();
    std::int64_t compressed = 0;
    TPngHeader header;
    for (std::int64_t at = static_cast<std::int64_t>(kSignature.size()); at < size;) {
        const std::string head = ReadAt(file, at, 8);
        if (head.size() < 8)
            Fault(
                "the file ends inside a chunk's header at byte " + std::to_string(at),
                "файл обрезан: он кончается внутри заголовка блока у байта " + std::to_string(at));
        const std::int64_t length = BigEndian(head, 0);
        const std::string_view type = std::string_view(head).substr(4, 4);
        // Length, type, data and check sum must all lie in the file.
        if (length > size - at - 12) {
            Fault(ChunkName(type) + " at byte " + std::to_string(at) + " claims " +
                      std::to_string(length) + " bytes of data, more than the file holds (" +
                      std::to_string(size - at) + " bytes left)",
                  ChunkNameRussian(type) + " у байта " + std::to_string(at) + " называет " +
                      std::to_string(length) + " байт данных, больше, чем осталось в файле (" +
                      std::to_string(size - at) + " байт): файл обрезан или повреждён");
        }
        if (type == "IHDR" && length >= 13)
            header = ReadHeader(ReadAt(file, at + 8, 13));
        else if (type == "IDAT")
            compressed += length;
        else if (type == "IEND")
            break;
        at += 12 + length;
    }
    const std::int64_t most = (compressed + kStreamSlack) * kMostBytesPerCompressedByte;
    if (header.leastBytes > static_cast<double>(most)) {
        Fault("its header claims " + std::to_string(header.width) + " x " +
                  std::to_string(header.height) + " pixels, more than its " +
                  std::to_string(compressed) + " bytes of compressed data can hold",
              "заголовок называет " + std::to_string(header.width) + " x " +
                  std::to_string(header.height) + " пикселей, больше, чем могут вместить его " +
                  std::to_string(compressed) + " байт сжатых данных");
    }
}

}  // namespace relief
