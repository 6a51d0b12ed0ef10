#include "dxf_records.h"

namespace relief {

TPointRun::TPointRun(std::size_t count) : count_(count), bytes_(count * dxf_records::kPointSize) {
    TRealText blank;
    std::memset(blank.chars, ' ', kDxfRealWidth);
    char* at = bytes_.data();
    for (std::size_t column = 0; column < count; ++column) {
        at = dxf_records::PutPoint(at, blank, blank, blank);
    }
}

}  // namespace relief
