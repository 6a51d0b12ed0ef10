#pragma once

#include <cstddef>
#include <string_view>

#include "dxf_records.h"
#include "dxf_writer.h"

namespace relief {

/// The records of the true geometry: the same lines as the default drawing's, each number in
/// its shortest form, so a record's size is its fixed text plus its numbers' lengths.
namespace grid_records {

using namespace dxf_records;

template <std::size_t N>
constexpr std::size_t Length(const char (&)[N]) {
    return N - 1;
}

// The polyline's own point carries only the elevation, which a 3D polyline leaves to its
// vertices.
inline constexpr char kPolylineRecord[] =
    "POLYLINE\r\n  8\r\n0\r\n 66\r\n     1\r\n 10\r\n0\r\n 20\r\n0\r\n 30\r\n0\r\n"
    " 70\r\n     8\r\n  0\r\n";

/// The fixed text of each record, besides its numbers.
inline constexpr std::size_t kLineBytes = Length(kLineHead) + Length(kStartY) + Length(kStartZ) +
                                          Length(kLastValueEnd) + Length(kLineEndHead) +
                                          Length(kEndY) + Length(kEndZ) + Length(kLastValueEnd) +
                                          Length(kNextEntity);
inline constexpr std::size_t kPointBytes = Length(kPointHead) + Length(kStartY) + Length(kStartZ) +
                                           Length(kLastValueEnd) + Length(kNextEntity);
inline constexpr std::size_t kVertexBytes = Length(kVertexHead) + Length(kStartY) +
                                            Length(kStartZ) + Length(kLastValueEnd) +
                                            Length(kVertexFlags);
inline constexpr std::size_t kPolylineFrameBytes = Length(kPolylineRecord) + Length(kSeqEndRecord);

/// A LINE from (x1, y, z1) to (x2, y, z2): a profile's pieces lie at one Y.
inline void WriteLine(TDxfWriter& writer, std::string_view x1, std::string_view y,
                      std::string_view z1, std::string_view x2, std::string_view z2) {
    writer.WriteRecord({kLineHead, x1, kStartY, y, kStartZ, z1, kLastValueEnd, kLineEndHead, x2,
                        kEndY, y, kEndZ, z2, kLastValueEnd, kNextEntity},
                       1);
}

inline void WritePolylineStart(TDxfWriter& writer) {
    writer.WriteRecord({kPolylineRecord}, 1);
}

inline void WriteVertex(TDxfWriter& writer, std::string_view x, std::string_view y,
                        std::string_view z) {
    writer.WriteRecord({kVertexHead, x, kStartY, y, kStartZ, z, kLastValueEnd, kVertexFlags}, 0);
}

inline void WritePolylineEnd(TDxfWriter& writer) {
    writer.WriteRecord({kSeqEndRecord}, 0);
}

}  // namespace grid_records
}  // namespace relief
