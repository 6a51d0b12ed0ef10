#pragma once

#include <array>

#include "heights.h"
#include "picture.h"

namespace relief {

/// The export height of every colour sum for one export: a height depends on the sum alone.
class THeightTable {
  public:
    THeightTable(TFixed4 maxDepth, int reliefSign) {
        for (int sum = 0; sum <= kWhiteSum; ++sum)
            heights_[sum] = PixelHeight(sum, maxDepth, reliefSign);
    }
    const double& operator[](int colorSum) const {
        return heights_[static_cast<std::size_t>(colorSum)];
    }

  private:
    std::array<double, kWhiteSum + 1> heights_{};
};

}  // namespace relief
