#include "stl_writer.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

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

char* PutFloat(char* at, float value) {
    return PutUint32(at, std::bit_cast<std::uint32_t>(value));
}

char* PutVertex(char* at, const TMeshVertex& vertex) {
    at = PutFloat(at, vertex.x);
    at = PutFloat(at, vertex.y);
    return PutFloat(at, vertex.z);
}

/// The unit normal of the triangle's side from which its corners run counter-clockwise.
TMeshVertex Normal(const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c) {
    const double ux = static_cast<double>(b.x) - a.x;
    const double uy = static_cast<double>(b.y) - a.y;
    const double uz = static_cast<double>(b.z) - a.z;
    const double vx = static_cast<double>(c.x) - a.x;
    const double vy = static_cast<double>(c.y) - a.y;
    const double vz = static_cast<double>(c.z) - a.z;
    const double nz = ux * vy - uy * vx;
    // Most of a relief is flat: no root needed there.
    if (a.z == b.z && b.z == c.z)
        return {0, 0, nz > 0 ? 1.0f : nz < 0 ? -1.0f : 0.0f};
    const double nx = uy * vz - uz * vy;
    const double ny = uz * vx - ux * vz;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length == 0)
        return {};
    return {static_cast<float>(nx / length), static_cast<float>(ny / length),
            static_cast<float>(nz / length)};
}

}  // namespace

TStlWriter::TStlWriter(TOutputSink& sink, std::uint32_t triangles)
    : sink_(sink), announced_(triangles), block_(new char[kBlockTriangles * kTriangleSize]) {
    // Readers take a header that starts with "solid" for an ASCII file: this one does not.
    char header[kHeaderSize] = {};
    constexpr char kTitle[] = "binary STL: relief height field";
    std::memcpy(header, kTitle, sizeof kTitle - 1);
    PutUint32(header + 80, triangles);
    sink_.Write(header, kHeaderSize);
}

void TStlWriter::Triangle(const TMeshVertex& a, const TMeshVertex& b, const TMeshVertex& c) {
    if (used_ == kBlockTriangles)
        Flush();
    char* at = block_.get() + used_ * kTriangleSize;
    at = PutVertex(at, Normal(a, b, c));
    at = PutVertex(at, a);
    at = PutVertex(at, b);
    at = PutVertex(at, c);
    at[0] = at[1] = 0;
    ++used_;
    ++written_;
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
