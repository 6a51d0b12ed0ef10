#pragma once

#include <array>
#include <string>
#include <vector>

#include "picture_grid.h"
#include "scan_heights.h"

namespace relief {

/// The numbers the true geometry writes over and over, as text, made once per export: the X
/// of every column edge and the Z of every colour sum. Writing and measuring share them, so a
/// drawing's size is known to the byte.
struct TGridTexts {
    TGridTexts(const TPictureGrid& grid, const THeightTable& heights) {
        columns.reserve(static_cast<std::size_t>(grid.Width() + 1));
        for (std::int64_t column = 0; column <= grid.Width(); ++column)
            columns.push_back(CoordinateText(grid.X(column)));
        for (int sum = 0; sum <= kWhiteSum; ++sum)
            this->heights[static_cast<std::size_t>(sum)] = FormatShortest(heights[sum]);
    }

    const std::string& Column(std::int64_t column) const {
        return columns[static_cast<std::size_t>(column)];
    }
    const std::string& Height(int sum) const { return heights[static_cast<std::size_t>(sum)]; }

    std::vector<std::string> columns;  // edges 0..W
    std::array<std::string, kWhiteSum + 1> heights;
};

}  // namespace relief
