#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace relief {

/// A file's bytes read in order from a position, in pieces of any size.
class TByteSource {
  public:
    virtual ~TByteSource() = default;
    /// The file's size in bytes.
    virtual std::int64_t Size() const = 0;
    /// Moves to byte `at` (0 to Size()).
    virtual void Seek(std::int64_t at) = 0;
    /// Copies up to `size` of the next bytes into `into`; returns how many, 0 only at the end.
    /// Throws TFileError when the file cannot be read.
    virtual std::size_t Read(char* into, std::size_t size) = 0;
    /// Throws TFileError when the file was changed since it was opened, so that what was read
    /// may mix two versions; bytes in memory never change.
    virtual void CheckUnchanged() const {}
};

/// Exactly `size` bytes from byte `at` on, or fewer when the file ends first.
inline std::string ReadAt(TByteSource& file, std::int64_t at, std::size_t size) {
    std::string bytes(size, '\0');
    file.Seek(at);
    std::size_t read = 0;
    while (read < size) {
        const std::size_t piece = file.Read(bytes.data() + read, size - read);
        if (piece == 0)
            break;
        read += piece;
    }
    bytes.resize(read);
    return bytes;
}

/// Bytes held in memory as a source.
class TMemoryBytes : public TByteSource {
  public:
    explicit TMemoryBytes(std::string_view bytes) : bytes_(bytes) {}
    std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    void Seek(std::int64_t at) override { at_ = static_cast<std::size_t>(at); }
    std::size_t Read(char* into, std::size_t size) override {
        const std::string_view piece = bytes_.substr(std::min(at_, bytes_.size()), size);
        piece.copy(into, piece.size());
        at_ += piece.size();
        return piece.size();
    }

  private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

}  // namespace relief
