/*
 * Lays DXF bytes out in memory so that a scan copies them instead of building each record.
 * TPointRun keeps whole POINT records patched in place, while TLineStepPieces keeps a LINE step in
 * pieces and needs SetY before Put and again at each new Y.
 */
#include "dxf_records.h"

namespace relief {

TPointRun::TPointRun(std::size_t count)
    : count_(count), bytes_(AllocateBlock(count * dxf_records::kPointSize)) {
    TRealText blank;
    std::memset(blank.chars, ' ', kDxfRealWidth);
    char* at = bytes_.get();
    for (std::size_t column = 0; column < count; ++column) {
        at = dxf_records::PutPoint(at, blank, blank, blank);
    }
}

namespace {

using namespace dxf_records;

/// Lays a piece down in its slot; the slot's tail stays blank.
template <std::size_t N, class... Parts>
void Fill(char (&slot)[N], const Parts&... parts) {
    // Put copies whole slots but advances by the piece's length, so the next piece overwrites this
    // tail.
    std::memset(slot, ' ', N);
    char* at = slot;
    ((at = Put(at, parts)), ...);
}

}  // namespace

TLineStepPieces::TLineStepPieces(std::int64_t firstColumn, std::span<const TRealText> xTexts,
                                 std::span<const TRealText> zTexts)
    : firstColumn_(firstColumn), columns_(xTexts.size()), heights_(zTexts.size()) {
    // Fill does not check lengths; these keep each piece inside its slot. The longest takes 23 + 2
    // + 5 + 19 = 49 of 64 bytes.
    static_assert(kColumnEndLength <= sizeof(TColumnPieces::end));
    static_assert(kColumnStartLength <= sizeof(TColumnPieces::start));
    static_assert(kEndThenStartLength <= sizeof(THeightPieces::endThenStart));
    static_assert(kLastLength <= sizeof(THeightPieces::last));
    static_assert(kProfileEndLength <= sizeof(TProfilePieces::end));
    static_assert(kProfileStartLength <= sizeof(TProfilePieces::start));
    for (std::size_t i = 0; i < xTexts.size(); ++i) {
        Fill(columns_[i].end, kLineEndHead, xTexts[i], kEndY);
        Fill(columns_[i].start, xTexts[i], kStartY);
    }
    for (std::size_t i = 0; i < zTexts.size(); ++i) {
        Fill(heights_[i].endThenStart, zTexts[i], kLastValueEnd, kNextEntity, kLineHead);
        Fill(heights_[i].last, zTexts[i], kLastValueEnd);
    }
}

void TLineStepPieces::SetY(const TRealText& y) {
    Fill(profile_.end, y, kEndZ);
    Fill(profile_.start, y, kStartZ);
}

}  // namespace relief
