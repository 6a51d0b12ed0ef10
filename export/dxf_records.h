#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "block_memory.h"
#include "dxf_real.h"

namespace relief {

/// A real's 23 characters, made once for a value the drawing writes many times.
struct TRealText {
    char chars[kDxfRealWidth];
};

/// The bytes of LINE halves and POINT records: one item a line, CR LF after each, every value
/// on the line after its group code. Each Put writes at `at` and returns the end.
namespace dxf_records {

inline constexpr char kLineHead[] = "LINE\r\n  8\r\n0\r\n 10\r\n";
inline constexpr char kLineEndHead[] = " 11\r\n";
inline constexpr char kPointHead[] = "POINT\r\n  8\r\n0\r\n 10\r\n";
// A value's line break joined to the group code of the next value.
inline constexpr char kStartY[] = "\r\n 20\r\n";
inline constexpr char kStartZ[] = "\r\n 30\r\n";
inline constexpr char kEndY[] = "\r\n 21\r\n";
inline constexpr char kEndZ[] = "\r\n 31\r\n";
inline constexpr char kLastValueEnd[] = "\r\n";
inline constexpr char kNextEntity[] = "  0\r\n";
// The trailer's middle line is the single character "0", not a right-aligned group code.
inline constexpr char kTrailer[] = "ENDSEC\r\n0\r\nEOF\r\n";
// A 3D polyline (flag 8) whose vertices follow (66 = 1) and end at a SEQEND. Its own point
// only carries the elevation, which a 3D polyline leaves to its vertices, so it stays zero.
inline constexpr char kPolylineRecord[] =
    "POLYLINE\r\n  8\r\n0\r\n 66\r\n     1\r\n"
    " 10\r\n 0.00000000000000E+0000\r\n 20\r\n 0.00000000000000E+0000\r\n"
    " 30\r\n 0.00000000000000E+0000\r\n 70\r\n     8\r\n  0\r\n";
inline constexpr char kVertexHead[] = "VERTEX\r\n  8\r\n0\r\n 10\r\n";
// Flag 32 marks a vertex of a 3D polyline.
inline constexpr char kVertexFlags[] = " 70\r\n    32\r\n  0\r\n";
// No layer: the sequence's end takes its polyline's, and a reader that stops a polyline at the
// SEQEND name (FreeCAD's) would take the layer's "0" line for the next entity's group code.
inline constexpr char kSeqEndRecord[] = "SEQEND\r\n  0\r\n";

template <std::size_t N>
char* Put(char* at, const char (&literal)[N]) {
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

inline char* Put(char* at, const TRealText& text) {
    std::memcpy(at, text.chars, kDxfRealWidth);
    return at + kDxfRealWidth;
}

inline char* PutCoordinates(char* at, const TRealText& x, const char (&yCode)[8],
                            const TRealText& y, const char (&zCode)[8], const TRealText& z) {
    at = Put(at, x);
    at = Put(at, yCode);
    at = Put(at, y);
    at = Put(at, zCode);
    at = Put(at, z);
    return Put(at, kLastValueEnd);
}

inline char* PutLineStart(char* at, const TRealText& x, const TRealText& y, const TRealText& z) {
    return PutCoordinates(Put(at, kLineHead), x, kStartY, y, kStartZ, z);
}

inline char* PutLineEnd(char* at, const TRealText& x, const TRealText& y, const TRealText& z) {
    return Put(PutCoordinates(Put(at, kLineEndHead), x, kEndY, y, kEndZ, z), kNextEntity);
}

inline char* PutPoint(char* at, const TRealText& x, const TRealText& y, const TRealText& z) {
    return Put(PutCoordinates(Put(at, kPointHead), x, kStartY, y, kStartZ, z), kNextEntity);
}

inline char* PutVertex(char* at, const TRealText& x, const TRealText& y, const TRealText& z) {
    return Put(PutCoordinates(Put(at, kVertexHead), x, kStartY, y, kStartZ, z), kVertexFlags);
}

/// Where a POINT record's X, Y and Z texts start, and its whole size.
inline constexpr std::size_t kPointXAt = sizeof kPointHead - 1;
inline constexpr std::size_t kPointYAt = kPointXAt + kDxfRealWidth + sizeof kStartY - 1;
inline constexpr std::size_t kPointZAt = kPointYAt + kDxfRealWidth + sizeof kStartZ - 1;
inline constexpr std::size_t kPointSize =
    kPointZAt + kDxfRealWidth + sizeof kLastValueEnd - 1 + sizeof kNextEntity - 1;

// The length of each piece of a LINE step, in the order a pair of halves (end then start at
// one height) lays them down.
inline constexpr std::size_t kColumnEndLength =
    sizeof kLineEndHead - 1 + kDxfRealWidth + sizeof kEndY - 1;
inline constexpr std::size_t kProfileEndLength = kDxfRealWidth + sizeof kEndZ - 1;
inline constexpr std::size_t kEndThenStartLength =
    kDxfRealWidth + sizeof kLastValueEnd - 1 + sizeof kNextEntity - 1 + sizeof kLineHead - 1;
inline constexpr std::size_t kColumnStartLength = kDxfRealWidth + sizeof kStartY - 1;
inline constexpr std::size_t kProfileStartLength = kDxfRealWidth + sizeof kStartZ - 1;
inline constexpr std::size_t kLastLength = kDxfRealWidth + sizeof kLastValueEnd - 1;
inline constexpr std::size_t kLineStepSize =
    2 * (kColumnEndLength + kProfileEndLength + kEndThenStartLength + kColumnStartLength +
         kProfileStartLength + kLastLength);

}  // namespace dxf_records

/// POINT records for a run of columns laid out once: a scan that writes a point for every
/// pixel rewrites only the texts that change from row to row.
class TPointRun {
  public:
    /// Records for `count` columns, every text blank until set.
    explicit TPointRun(std::size_t count);

    std::size_t Count() const { return count_; }
    void SetX(std::size_t column, const TRealText& x) { Set(column, dxf_records::kPointXAt, x); }
    const char* Data() const { return bytes_.get(); }
    /// The bytes of a record, laid out as dxf_records::PutPoint writes them.
    char* Record(std::size_t column) { return bytes_.get() + column * dxf_records::kPointSize; }

  private:
    void Set(std::size_t column, std::size_t at, const TRealText& text) {
        std::memcpy(bytes_.get() + column * dxf_records::kPointSize + at, text.chars,
                    kDxfRealWidth);
    }

    std::size_t count_;
    std::shared_ptr<char[]> bytes_;
};

/// The bytes of a LINE step, the four halves that WriteLineEnd and WriteLineStart write at one
/// column of one profile (end and start at one height, then at another), cut where they change:
/// by column, by profile and by height. Each piece lies in a slot of whole 16-byte words, so a
/// step is twelve copies of fixed size.
class TLineStepPieces {
  public:
    /// Bytes past a step's end that Put may overwrite.
    static constexpr std::size_t kSlack = 16;

    /// Pieces for the columns from `firstColumn` on, one per X text, and for every Z text.
    TLineStepPieces(std::int64_t firstColumn, std::span<const TRealText> xTexts,
                    std::span<const TRealText> zTexts);
    /// The profile's Y.
    void SetY(const TRealText& y);
    /// Writes the step at `column` from Z text `from` to Z text `to`; returns its end.
    char* Put(char* at, std::int64_t column, std::size_t from, std::size_t to) const {
        const TColumnPieces& pieces = columns_[static_cast<std::size_t>(column - firstColumn_)];
        return PutPair(PutPair(at, pieces, heights_[from]), pieces, heights_[to]);
    }

  private:
    struct TColumnPieces {
        char end[48];    // " 11", X, " 21"
        char start[32];  // X, " 20"
    };
    struct THeightPieces {
        char endThenStart[64];  // Z, "  0", "LINE", "  8", "0", " 10"
        char last[32];          // Z
    };
    struct TProfilePieces {
        char end[32];    // Y, " 31"
        char start[32];  // Y, " 30"
    };

    template <std::size_t N>
    static char* Copy(char* at, const char (&slot)[N], std::size_t length) {
        std::memcpy(at, slot, N);
        return at + length;
    }
    char* PutPair(char* at, const TColumnPieces& column, const THeightPieces& height) const {
        at = Copy(at, column.end, dxf_records::kColumnEndLength);
        at = Copy(at, profile_.end, dxf_records::kProfileEndLength);
        at = Copy(at, height.endThenStart, dxf_records::kEndThenStartLength);
        at = Copy(at, column.start, dxf_records::kColumnStartLength);
        at = Copy(at, profile_.start, dxf_records::kProfileStartLength);
        return Copy(at, height.last, dxf_records::kLastLength);
    }

    std::int64_t firstColumn_;
    std::vector<TColumnPieces> columns_;
    std::vector<THeightPieces> heights_;
    TProfilePieces profile_{};
};

}  // namespace relief
