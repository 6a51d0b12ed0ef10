/*
 * Lays out one POINT record per chosen pixel corner by joining three ready-made texts: column, row
 * and height. TGridPointPieces formats the column and height texts once, so the export loop
 * formats only one Y per row and looks up the rest by column and colour sum.
 */
#include "grid_points.h"

#include "grid_records.h"
#include "scan_heights.h"

namespace relief {
namespace {

using namespace grid_records;

/// The Z of each colour sum: its height, or flat for the black-and-white points.
std::array<double, kWhiteSum + 1> PointHeights(const TReliefPlan& plan) {
    std::array<double, kWhiteSum + 1> z{};
    // Flat points return before maxDepth is read, so an error in the depth can't stop a threshold
    // export.
    if (plan.mode != TExportMode::emPixelPoints)
        return z;
    const THeightTable heights(plan.maxDepth.Get(), plan.reliefSign);
    for (int sum = 0; sum <= kWhiteSum; ++sum)
        z[static_cast<std::size_t>(sum)] = heights[sum];
    return z;
}

}  // namespace

// z_ is declared before grid_, so the depth is read first and its error comes first. The height
// texts below need z_ already filled.
TGridPointPieces::TGridPointPieces(const TReliefPlan& plan)
    : z_(PointHeights(plan)), grid_(plan.pictureGrid.Get()) {
    for (int sum = 0; sum <= kWhiteSum; ++sum) {
        heights_[static_cast<std::size_t>(sum)] =
            FormatShortest(Z(sum)) + std::string(kLastValueEnd) + std::string(kNextEntity);
    }
    columns_.reserve(static_cast<std::size_t>(grid_.Width() + 1));
    for (std::int64_t column = 0; column <= grid_.Width(); ++column) {
        columns_.push_back(std::string(kPointHead) + CoordinateText(grid_.X(column)) +
                           std::string(kStartY));
    }
}

std::string TGridPointPieces::Row(std::int64_t row) const {
    return CoordinateText(grid_.Y(row)) + std::string(kStartZ);
}

void TGridPointPieces::CornerSums(const TPicture8& picture, std::int64_t row,
                                  std::vector<int>& sums) const {
    const std::int64_t pixelRow = grid_.CornerRow(row);
    // A negative row or column from the grid means the corner has no pixel and counts as white.
    // Only that side is tested, so the grid must fit this picture.
    const TRgb* pixels = pixelRow >= 0 ? picture.Row(static_cast<int>(pixelRow)) : nullptr;
    sums.resize(static_cast<std::size_t>(grid_.Width() + 1));
    for (std::int64_t column = 0; column <= grid_.Width(); ++column) {
        const std::int64_t pixelColumn = grid_.CornerColumn(column);
        sums[static_cast<std::size_t>(column)] =
            pixels && pixelColumn >= 0 ? ColorSum(pixels[pixelColumn]) : kWhiteSum;
    }
}

void ExportGridPoints(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                      TExportProgress* progress) {
    // Read before the pieces in both modes, the same order as in MeasurePoints.
    const std::int64_t threshold = plan.threshold.Get();
    const TGridPointPieces pieces(plan);
    const bool everyCorner = plan.mode == TExportMode::emPixelPoints;
    const std::int64_t rows = pieces.Grid().Height() + 1;
    std::vector<int> sums;
    for (std::int64_t row = 0; row < rows; ++row) {
        const std::string y = pieces.Row(row);
        pieces.CornerSums(picture, row, sums);
        for (std::size_t column = 0; column < sums.size(); ++column) {
            // The comparison is strict: with a threshold of 300, a sum of 299 gets a point and 300
            // gets none.
            if (everyCorner || threshold > sums[column]) {
                writer.WriteRecord({pieces.Column(static_cast<std::int64_t>(column)), y,
                                    pieces.Height(sums[column])},
                                   1);
            }
        }
        if (progress)
            progress->Advance(static_cast<double>(row + 1) / static_cast<double>(rows),
                              writer.BytesWritten());
    }
}

}  // namespace relief
