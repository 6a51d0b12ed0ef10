#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "export_files.h"

namespace relief {

/// A corner of a mesh in single precision, as STL stores it.
struct TMeshVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const TMeshVertex&) const = default;
};

/// Writes a binary STL: an 80-byte header, the triangle count, then 50 bytes a triangle (its
/// unit normal and three corners, 32-bit little-endian reals, and a zero attribute). Triangles
/// are gathered in a block of about a mebibyte and handed to the sink in one call.
class TStlWriter {
  public:
    static constexpr std::size_t kHeaderSize = 84;
    static constexpr std::size_t kTriangleSize = 50;

    /// Writes the header for `triangles` triangles, the number that must follow.
    TStlWriter(TOutputSink& sink, std::uint32_t triangles);

    /// A triangle whose corners run counter-clockwise seen from the side its normal faces.
    void Triangle(const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c);
    /// Room in the block for `wanted` triangles, or as many as fit and at least `least` (the
    /// gathered ones are handed to the sink first when fewer fit): where the first goes, and
    /// how many. PutTriangle lays them out; Added counts them.
    std::pair<char*, std::size_t> Room(std::size_t wanted, std::size_t least);
    void Added(std::size_t count) {
        used_ += count;
        written_ += static_cast<std::int64_t>(count);
    }
    /// Hands every gathered byte to the sink; throws std::logic_error when the count written
    /// differs from the count announced.
    void Finish();

    std::int64_t TrianglesWritten() const { return written_; }
    /// Bytes so far, handed to the sink or not.
    std::int64_t BytesWritten() const {
        return static_cast<std::int64_t>(kHeaderSize) +
               written_ * static_cast<std::int64_t>(kTriangleSize);
    }

  private:
    static constexpr std::size_t kBlockTriangles = (std::size_t{1} << 20) / kTriangleSize;

    void Flush();

    TOutputSink& sink_;
    std::uint32_t announced_;
    std::int64_t written_ = 0;
    std::shared_ptr<char[]> block_;
    std::size_t used_ = 0;
};

/// Reals as the file keeps them, little-endian: one copy on a machine whose own they are.
inline void PutLittleEndian(char* at, const std::array<float, 12>& values) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, values.data(), sizeof values);
        return;
    }
    for (const float value : values) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 4; ++i)
            *at++ = static_cast<char>(bits >> (8 * i) & 0xFF);
    }
}

/// Lays out a triangle at `at`; returns where the next goes.
inline char* PutTriangle(char* at, const TMeshVertex& normal, const TMeshVertex& a,
                         const TMeshVertex& b, const TMeshVertex& c) {
    PutLittleEndian(at,
                    {normal.x, normal.y, normal.z, a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z});
    at[TStlWriter::kTriangleSize - 2] = at[TStlWriter::kTriangleSize - 1] = 0;  // the attribute
    return at + TStlWriter::kTriangleSize;
}

inline std::pair<char*, std::size_t> TStlWriter::Room(std::size_t wanted, std::size_t least) {
    if (kBlockTriangles - used_ < least)
        Flush();
    return {block_.get() + used_ * kTriangleSize, std::min(wanted, kBlockTriangles - used_)};
}

}  // namespace relief
