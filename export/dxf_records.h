#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

template <std::size_t N>
char* Put(char* at, const char (&literal)[N]) {
    std::memcpy(at, literal, N - 1);
    return at + N - 1;
}

inline char* Put(char* at, const TRealText& text) {
    std::memcpy(at, text.chars, kDxfRealWidth);
    return at + kDxfRealWidth;
}

inline char* PutCoordinates(char* at, const TRealText& x, const char (&yCode)[8], const TRealText& y,
                            const char (&zCode)[8], const TRealText& z) {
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

/// Where a POINT record's X, Y and Z texts start, and its whole size.
inline constexpr std::size_t kPointXAt = sizeof kPointHead - 1;
inline constexpr std::size_t kPointYAt = kPointXAt + kDxfRealWidth + sizeof kStartY - 1;
inline constexpr std::size_t kPointZAt = kPointYAt + kDxfRealWidth + sizeof kStartZ - 1;
inline constexpr std::size_t kPointSize =
    kPointZAt + kDxfRealWidth + sizeof kLastValueEnd - 1 + sizeof kNextEntity - 1;

}  // namespace dxf_records

/// POINT records for a run of columns laid out once: a scan that writes a point for every
/// pixel rewrites only the texts that change from row to row.
class TPointRun {
public:
    /// Records for `count` columns, every text blank until set.
    explicit TPointRun(std::size_t count);

    std::size_t Count() const { return count_; }
    void SetX(std::size_t column, const TRealText& x) { Set(column, dxf_records::kPointXAt, x); }
    void SetYZ(std::size_t column, const TRealText& y, const TRealText& z) {
        Set(column, dxf_records::kPointYAt, y);
        Set(column, dxf_records::kPointZAt, z);
    }
    const char* Data() const { return bytes_.data(); }

private:
    void Set(std::size_t column, std::size_t at, const TRealText& text) {
        std::memcpy(bytes_.data() + column * dxf_records::kPointSize + at, text.chars, kDxfRealWidth);
    }

    std::size_t count_;
    std::vector<char> bytes_;
};

}  // namespace relief
