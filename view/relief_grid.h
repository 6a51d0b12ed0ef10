#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "picture.h"

namespace relief {

/// The most cells a grid holds by default: few enough that a frame is drawn well within a
/// tenth of a second on two cores, about one cell per screen pixel in a window-sized view.
inline constexpr std::int64_t kViewCellBudget = 250'000;

/// A picture reduced for viewing: its colour sums over square blocks of pixels, and along
/// each pixel row over the same columns of blocks, so that a line profile follows its own
/// row. Holds no copy of the picture beyond these sums; the picture may go once it is built.
class TReliefGrid {
  public:
    /// Reduces the picture to blocks of the smallest size that keeps the cells within
    /// `cellBudget`. With `stop` set while it runs, it returns early, incomplete.
    explicit TReliefGrid(const TPicture8& picture, std::int64_t cellBudget = kViewCellBudget,
                         const std::atomic<bool>* stop = nullptr);

    bool Complete() const { return complete_; }
    int PictureWidth() const { return pictureWidth_; }
    int PictureHeight() const { return pictureHeight_; }
    /// Pixels along each side of a block (the last block of a row or column may be narrower).
    int Block() const { return block_; }
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    /// The first pixel of block `index` along a side, and one past its last on a side of
    /// `pixels`.
    int BlockStart(int index) const { return index * block_; }
    int BlockEnd(int index, int pixels) const;

    /// The rounded mean colour sum of a block.
    int MeanSum(int column, int row) const { return Cell(meanSums_, column, row); }
    /// The darkest colour sum of a block.
    int MinSum(int column, int row) const { return Cell(minSums_, column, row); }
    /// The rounded mean colour sum of pixel row `pixelRow` across block column `column`.
    int RowSum(int pixelRow, int column) const {
        return rowSums_[static_cast<std::size_t>(pixelRow) * static_cast<std::size_t>(columns_) +
                        static_cast<std::size_t>(column)];
    }
    /// The darkest colour sum of the picture; white for an empty one.
    int DarkestSum() const { return darkestSum_; }
    /// The lightest colour sum of the picture; white for an empty one.
    int LightestSum() const { return lightestSum_; }

  private:
    int Cell(const std::vector<std::uint16_t>& sums, int column, int row) const {
        return sums[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) +
                    static_cast<std::size_t>(column)];
    }

    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    int block_ = 1;
    int columns_ = 0;
    int rows_ = 0;
    bool complete_ = false;
    int darkestSum_ = kWhiteSum;
    int lightestSum_ = kWhiteSum;
    std::vector<std::uint16_t> rowSums_;   // pictureHeight_ x columns_
    std::vector<std::uint16_t> meanSums_;  // rows_ x columns_
    std::vector<std::uint16_t> minSums_;   // rows_ x columns_
};

}  // namespace relief
