/*
 * Builds the reduced grid in one pass down the picture. The constructor picks a block side from
 * the cell budget, sizes the three tables from it, then stores row means as each pixel row is read
 * and a block's mean once its last row is in. The completion flag is set last, so a stopped build
 * keeps it false and its tables are only partly filled.
 */
#include "relief_grid.h"

#include <algorithm>
#include <cmath>

namespace relief {
namespace {

std::int64_t CeilDiv(std::int64_t value, std::int64_t divisor) {
    return (value + divisor - 1) / divisor;
}

/// The smallest block side that gives at most `budget` cells.
int BlockFor(std::int64_t width, std::int64_t height, std::int64_t budget) {
    // The side starts at the square root of pixels per cell, then grows until the rounded-up
    // counts fit. For 10 x 1 pixels and a budget of 3 it starts at 2, which gives 5 cells, and
    // ends at 4, which gives 3.
    const std::int64_t pixels = width * height;
    auto block = static_cast<std::int64_t>(
        std::ceil(std::sqrt(static_cast<double>(pixels) / static_cast<double>(budget))));
    block = std::max<std::int64_t>(block, 1);
    // The rounding up of partial blocks can leave it one or two short.
    while (CeilDiv(width, block) * CeilDiv(height, block) > budget)
        ++block;
    return static_cast<int>(block);
}

// Rounds halves up, so 7 over 2 gives 4; `count` must not be zero.
std::uint16_t RoundedMean(std::uint64_t total, std::uint64_t count) {
    return static_cast<std::uint16_t>((total + count / 2) / count);
}

}  // namespace

TReliefGrid::TReliefGrid(const TPicture8& picture, std::int64_t cellBudget,
                         const std::atomic<bool>* stop)
    : pictureWidth_(picture.Width()), pictureHeight_(picture.Height()) {
    if (picture.IsEmpty()) {
        complete_ = true;
        return;
    }
    // A budget below 1 would divide by zero or never be met.
    block_ = BlockFor(pictureWidth_, pictureHeight_, std::max<std::int64_t>(cellBudget, 1));
    columns_ = static_cast<int>(CeilDiv(pictureWidth_, block_));
    rows_ = static_cast<int>(CeilDiv(pictureHeight_, block_));
    const auto columns = static_cast<std::size_t>(columns_);
    rowSums_.resize(static_cast<std::size_t>(pictureHeight_) * columns);
    meanSums_.resize(static_cast<std::size_t>(rows_) * columns);
    // Starting at white lets the first pixel of each block lower the minimum.
    minSums_.assign(meanSums_.size(), kWhiteSum);

    std::vector<std::uint64_t> totals(columns);
    std::uint16_t* minimums = nullptr;
    int lightest = 0;
    for (int y = 0; y < pictureHeight_; ++y) {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const int row = y / block_;
        // The totals serve one row of blocks at a time, so they restart here.
        if (y == BlockStart(row)) {
            std::fill(totals.begin(), totals.end(), 0);
            minimums = minSums_.data() + static_cast<std::size_t>(row) * columns;
        }
        const TRgb* pixels = picture.Row(y);
        std::uint16_t* rowSums = rowSums_.data() + static_cast<std::size_t>(y) * columns;
        for (int column = 0; column < columns_; ++column) {
            const int start = BlockStart(column);
            const int end = BlockEnd(column, pictureWidth_);
            unsigned total = 0;
            int darkest = minimums[column];
            for (int x = start; x < end; ++x) {
                const int sum = ColorSum(pixels[x]);
                total += static_cast<unsigned>(sum);
                darkest = std::min(darkest, sum);
                lightest = std::max(lightest, sum);
            }
            minimums[column] = static_cast<std::uint16_t>(darkest);
            rowSums[column] = RoundedMean(total, static_cast<std::uint64_t>(end - start));
            totals[column] += total;
        }
        // The last row of blocks may be shorter, so the mean divides by the pixels really covered.
        if (y + 1 == BlockEnd(row, pictureHeight_)) {
            const auto blockRows = static_cast<std::uint64_t>(y + 1 - BlockStart(row));
            std::uint16_t* means = meanSums_.data() + static_cast<std::size_t>(row) * columns;
            for (int column = 0; column < columns_; ++column) {
                const auto blockColumns = static_cast<std::uint64_t>(
                    BlockEnd(column, pictureWidth_) - BlockStart(column));
                means[column] = RoundedMean(totals[column], blockRows * blockColumns);
            }
        }
    }
    darkestSum_ = *std::min_element(minSums_.begin(), minSums_.end());
    lightestSum_ = lightest;
    complete_ = true;
}

int TReliefGrid::BlockEnd(int index, int pixels) const {
    // The product is taken in 64 bits because it can pass the picture's edge before being cut:
    // with blocks of 4 over 10 pixels, block 2 ends at 10, not 12.
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{index + 1} * block_, pixels));
}

}  // namespace relief
