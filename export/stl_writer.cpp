#include "stl_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "block_memory.h"

namespace relief {
namespace {

// Byte by byte, so the file reads the same on any machine; compilers join the stores into one.
char* PutUint32(char* at, std::uint32_t value) {
    at[0] = static_cast<char>(value & 0xFF);
    at[1] = static_cast<char>((value >> 8) & 0xFF);
    at[2] = static_cast<char>((value >> 16) & 0xFF);
    at[3] = static_cast<char>((value >> 24) & 0xFF);
    return at + 4;
}

/// The unit normal of the triangle's side from which its corners run counter-clockwise. Single
/// precision is what the file keeps, and readers recompute normals they doubt.
TMeshVertex Normal(const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c) {
    const float ux = b.x - a.x;
    const float uy = b.y - a.y;
    const float uz = b.z - a.z;
    const float vx = c.x - a.x;
    const float vy = c.y - a.y;
    const float vz = c.z - a.z;
    const float nz = ux * vy - uy * vx;
    // Most of a relief is flat: no root needed there.
    if (uz == 0 && vz == 0)
        return {0, 0, nz > 0 ? 1.0f : nz < 0 ? -1.0f : 0.0f};
    const float nx = uy * vz - uz * vy;
    const float ny = uz * vx - ux * vz;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length > 0))
        return {};
    const float inverse = 1.0f / length;
    return {nx * inverse, ny * inverse, nz * inverse};
}

}  // namespace

TStlWriter::TStlWriter(TOutputSink& sink, std::uint32_t triangles)
    : sink_(sink), announced_(triangles), block_(AllocateBlock(kBlockTriangles * kTriangleSize)) {
    // Readers take a header that starts with "solid" for an ASCII file: this one does not.
    char header[kHeaderSize] = {};
    constexpr char kTitle[] = "binary STL: relief height field";
    std::memcpy(header, kTitle, sizeof kTitle - 1);
    PutUint32(header + 80, triangles);
    sink_.Write(header, kHeaderSize);
}

void TStlWriter::Triangle(const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c) {
    PutTriangle(Room(1, 1).first, Normal(a, b, c), a, b, c);
    Added(1);
}

void TStlWriter::Flush() {
    if (used_ > 0)
        sink_.Write(block_.get(), used_ * kTriangleSize);
    used_ = 0;
}

void TStlWriter::Finish() {
    Flush();
    if (written_ != static_cast<std::int64_t>(announced_))
        throw std::logic_error("The mesh announced " + std::to_string(announced_) +
                               " triangles and wrote " + std::to_string(written_));
}

}  // namespace relief
