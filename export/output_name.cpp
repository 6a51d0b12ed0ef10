#include "output_name.h"

namespace relief {

std::string DeriveOutputPath(const std::string& picturePathUtf8) {
    // Characters, not bytes: step back over UTF-8 continuation bytes.
    std::size_t end = picturePathUtf8.size();
    for (int removed = 0; removed < 4 && end > 0; ++removed) {
        do {
            --end;
        } while (end > 0 && (static_cast<unsigned char>(picturePathUtf8[end]) & 0xC0) == 0x80);
    }
    return picturePathUtf8.substr(0, end) + "+.dxf";
}

}  // namespace relief
