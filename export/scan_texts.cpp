/*
 * Converts X and Z values to text up front, so lookups only index a table.
 */
#include "scan_texts.h"

namespace relief {

TColumnTexts::TColumnTexts(TDxfWriter& writer, std::int64_t first, std::int64_t last)
    : first_(first) {
    // Both ends count: columns 2 to 5 make 4 texts, column 2 at index 0.
    texts_.reserve(static_cast<std::size_t>(last - first + 1));
    for (std::int64_t column = first; column <= last; ++column) {
        texts_.push_back(writer.XText(static_cast<double>(column)));
    }
}

THeightTexts::THeightTexts(const THeightTable& heights) {
    for (int sum = 0; sum <= kWhiteSum; ++sum) {
        texts_[static_cast<std::size_t>(sum)] = MakeRealText(heights[sum]);
    }
}

}  // namespace relief
