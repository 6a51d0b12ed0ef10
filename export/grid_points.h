#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dxf_writer.h"
#include "export_progress.h"
#include "picture.h"
#include "picture_grid.h"
#include "relief_plan.h"

namespace relief {

/// The pieces the POINTs of the true geometry are laid out from, made once per export: a
/// column's (the record's head and X), a row's (Y) and a colour sum's (Z and the record's end).
class TGridPointPieces {
  public:
    /// Reads the plan's depth (emPixelPoints; emThresholdPoints writes flat points), then its
    /// grid; throws their errors.
    explicit TGridPointPieces(const TReliefPlan& plan);

    const TPictureGrid& Grid() const { return grid_; }
    const std::string& Column(std::int64_t column) const {
        return columns_[static_cast<std::size_t>(column)];
    }
    /// The piece of row r's corners.
    std::string Row(std::int64_t row) const;
    const std::string& Height(int sum) const { return heights_[static_cast<std::size_t>(sum)]; }
    /// The Z written for colour sum `sum`.
    double Z(int sum) const { return z_[static_cast<std::size_t>(sum)]; }
    /// The colour sums of the pixels row r's corners carry, for columns 0..W.
    void CornerSums(const TPicture8& picture, std::int64_t row, std::vector<int>& sums) const;

  private:
    std::array<double, kWhiteSum + 1> z_{};
    std::array<std::string, kWhiteSum + 1> heights_;
    TPictureGrid grid_;
    std::vector<std::string> columns_;
};

/// Writes a POINT at every pixel corner, rows of corners from the top, each left to right: at
/// the height of the pixel the corner carries for emPixelPoints; flat, at each corner whose
/// pixel's colour sum is below the plan's threshold, for emThresholdPoints. Throws what
/// TGridPointPieces throws.
void ExportGridPoints(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                      TExportProgress* progress = nullptr);

}  // namespace relief
