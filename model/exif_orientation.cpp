#include "exif_orientation.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "crc32.h"

namespace relief {
namespace {

constexpr std::uint16_t kOrientationTag = 274;
constexpr std::uint16_t kShortType = 3;
constexpr std::int64_t kTiffHeaderBytes = 8;
constexpr std::int64_t kEntryBytes = 12;
// Some writers start a PNG's or WebP's EXIF block with the JPEG segment's signature.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
// Headers are walked through a window of the file: a file of many small segments costs a
// read per window, not per segment.
constexpr std::size_t kWindowBytes = 1 << 16;

/// The file's bytes read through a window that moves forward as they are asked for.
class TWindow {
  public:
    explicit TWindow(TByteSource& file) : file_(file), size_(file.Size()) {}
    std::int64_t Size() const { return size_; }
    /// Up to `size` (at most a window's) bytes from `at`; fewer only at the file's end.
    std::string_view Bytes(std::int64_t at, std::size_t size) {
        if (at < start_ || at + static_cast<std::int64_t>(size) >
                               start_ + static_cast<std::int64_t>(window_.size())) {
            start_ = at;
            window_ = ReadAt(file_, at, kWindowBytes);
        }
        return std::string_view(window_).substr(static_cast<std::size_t>(at - start_), size);
    }
    TByteSource& File() { return file_; }

  private:
    TByteSource& file_;
    std::int64_t size_;
    std::int64_t start_ = 0;
    std::string window_;
};

constexpr std::string_view kLittleTiff{"II*\0", 4};
constexpr std::string_view kBigTiff{"MM\0*", 4};

/// Whether `bytes` hold `text` at `at`; not where they end before it.
bool Holds(std::string_view bytes, std::size_t at, std::string_view text) {
    return bytes.size() >= at + text.size() && bytes.substr(at, text.size()) == text;
}

/// The unsigned number of `count` bytes at `at`; 0 where the bytes ran short (a file that
/// shrank while it was read).
std::uint32_t Unsigned(std::string_view bytes, std::size_t at, std::size_t count, bool little) {
    if (bytes.size() < at + count)
        return 0;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = little ? at + count - 1 - i : at + i;
        value = value << 8 | static_cast<std::uint8_t>(bytes[k]);
    }
    return value;
}

/// `value` as `count` bytes in the block's byte order.
std::string Encoded(std::uint32_t value, std::size_t count, bool little) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t k = little ? i : count - 1 - i;
        bytes[k] = static_cast<char>(value >> (8 * i) & 0xff);
    }
    return bytes;
}

/// EXIF data laid out as a TIFF file, somewhere in the picture file: its offsets count from
/// `start`, and nothing it says may lie past `size` bytes from there.
struct TTiffBlock {
    std::int64_t start = 0;
    std::int64_t size = 0;
};

/// A PNG chunk, whose check sum covers its type and data: from `typeAt` to its check sum at
/// `end`.
struct TCheckedChunk {
    std::int64_t typeAt = 0;
    std::int64_t end = 0;
};

class TOrientationReader {
  public:
    explicit TOrientationReader(TByteSource& file) : window_(file) {}

    TExifOrientation Read() {
        const std::string_view head = window_.Bytes(0, 12);
        if (Holds(head, 0, "\xff\xd8"))
            ReadJpeg();
        else if (Holds(head, 0, "\x89PNG\r\n\x1a\n"))
            ReadPng();
        else if (Holds(head, 0, "RIFF") && Holds(head, 8, "WEBP"))
            ReadWebp();
        else if (Holds(head, 0, kLittleTiff) || Holds(head, 0, kBigTiff))
            ReadBlock({0, window_.Size()});
        return read_;
    }

  private:
    /// Markers up to the image data; the APP1 segments that hold EXIF.
    void ReadJpeg() {
        for (std::int64_t at = 2; at + 4 <= window_.Size();) {
            const std::string_view marker = window_.Bytes(at, 4);
            if (marker[0] != '\xff')
                return;
            const auto code = static_cast<std::uint8_t>(marker[1]);
            if (code == 0xff) {  // a fill byte before the marker
                ++at;
                continue;
            }
            if (code == 0xda || code == 0xd9)  // the image data, or the end
                return;
            if (code == 0x01 || code == 0xd8 || (code >= 0xd0 && code <= 0xd7)) {
                at += 2;  // markers without a length
                continue;
            }
            const std::int64_t length = Unsigned(marker, 2, 2, false);
            if (length < 2)
                return;
            const std::int64_t data = at + 4;
            const std::int64_t size = std::min(length - 2, window_.Size() - data);
            if (code == 0xe1 && window_.Bytes(data, kExifSignature.size()) == kExifSignature) {
                const auto signature = static_cast<std::int64_t>(kExifSignature.size());
                ReadBlock({data + signature, size - signature});
            }
            at = data + length - 2;
        }
    }

    void ReadPng() {
        for (std::int64_t at = 8; at + 12 <= window_.Size();) {
            const std::string_view head = window_.Bytes(at, 8);
            const std::int64_t length = Unsigned(head, 0, 4, false);
            if (length > window_.Size() - at - 12)
                return;
            if (Holds(head, 4, "IEND"))
                return;
            if (Holds(head, 4, "eXIf"))
                ReadEmbeddedBlock({at + 8, length}, TCheckedChunk{at + 4, at + 8 + length});
            at += 12 + length;
        }
    }

    void ReadWebp() {
        const std::int64_t end =
            std::min<std::int64_t>(window_.Size(), 8 + Unsigned(window_.Bytes(4, 4), 0, 4, true));
        for (std::int64_t at = 12; at + 8 <= end;) {
            const std::string_view head = window_.Bytes(at, 8);
            const std::int64_t size = Unsigned(head, 4, 4, true);
            if (size > end - at - 8)
                return;
            if (Holds(head, 0, "EXIF"))
                ReadEmbeddedBlock({at + 8, size}, std::nullopt);
            at += 8 + size + (size & 1);  // chunks are padded to an even size
        }
    }

    /// A block that may start with the EXIF signature; its chunk's check sum renewed when an
    /// entry in it is patched.
    void ReadEmbeddedBlock(TTiffBlock block, std::optional<TCheckedChunk> chunk) {
        const auto signature = static_cast<std::int64_t>(kExifSignature.size());
        if (window_.Bytes(block.start, kExifSignature.size()) == kExifSignature)
            block = {block.start + signature, block.size - signature};
        const std::size_t patchesBefore = read_.unturning.size();
        ReadBlock(block);
        if (chunk && read_.unturning.size() > patchesBefore)
            RenewCheckSum(*chunk, patchesBefore);
    }

    /// The first directory's orientation entries.
    void ReadBlock(TTiffBlock block) {
        if (block.size < kTiffHeaderBytes)
            return;
        const std::string_view head = window_.Bytes(block.start, kTiffHeaderBytes);
        const bool little = Holds(head, 0, kLittleTiff);
        if (!little && !Holds(head, 0, kBigTiff))
            return;
        const std::int64_t directory = Unsigned(head, 4, 4, little);
        if (directory > block.size - 2)
            return;
        const std::int64_t listed =
            Unsigned(window_.Bytes(block.start + directory, 2), 0, 2, little);
        // Only the entries that lie wholly inside the block are read.
        const std::int64_t count = std::min(listed, (block.size - directory - 2) / kEntryBytes);
        for (std::int64_t k = 0; k < count; ++k) {
            const std::int64_t at = block.start + directory + 2 + k * kEntryBytes;
            const std::string_view entry = window_.Bytes(at, kEntryBytes);
            if (Unsigned(entry, 0, 2, little) != kOrientationTag)
                continue;
            const bool oneShort =
                Unsigned(entry, 2, 2, little) == kShortType && Unsigned(entry, 4, 4, little) == 1;
            if (oneShort && !found_) {
                found_ = true;
                const std::uint32_t value = Unsigned(entry, 8, 2, little);
                read_.orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
            }
            // Any reader finds 1 here, whatever type and count it would have insisted on.
            read_.unturning.push_back({at + 2, Encoded(kShortType, 2, little) +
                                                   Encoded(1, 4, little) + Encoded(1, 2, little) +
                                                   std::string(2, '\0')});
        }
    }

    /// Adds the patch of the chunk's check sum for its patches from `firstPatch` on.
    void RenewCheckSum(TCheckedChunk chunk, std::size_t firstPatch) {
        std::string bytes;
        TCrc32 sum;
        for (std::int64_t at = chunk.typeAt; at < chunk.end;) {
            bytes = ReadAt(window_.File(), at, kWindowBytes);
            bytes.resize(static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(bytes.size()), chunk.end - at)));
            if (bytes.empty())
                return;
            const std::int64_t end = at + static_cast<std::int64_t>(bytes.size());
            for (std::size_t k = firstPatch; k < read_.unturning.size(); ++k) {
                const TBytePatch& patch = read_.unturning[k];
                for (std::size_t i = 0; i < patch.bytes.size(); ++i) {
                    const std::int64_t to = patch.at + static_cast<std::int64_t>(i);
                    if (to >= at && to < end)
                        bytes[static_cast<std::size_t>(to - at)] = patch.bytes[i];
                }
            }
            sum.Add(bytes);
            at = end;
        }
        read_.unturning.push_back({chunk.end, Encoded(sum.Value(), 4, false)});
    }

    TWindow window_;
    TExifOrientation read_;
    bool found_ = false;
};

}  // namespace

TExifOrientation ReadExifOrientation(TByteSource& file) {
    return TOrientationReader(file).Read();
}

}  // namespace relief
