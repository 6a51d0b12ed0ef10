#pragma once

#include <cstdint>
#include <string>

#include "numbers.h"
#include "shortest_number.h"

namespace relief {

/// Coordinates of the true geometry stay below this many ten-thousandths (10^11 drawing
/// units): there each is the double nearest its exact decimal, and is written as that decimal.
inline constexpr std::int64_t kGridReach = 1'000'000'000'000'000;

/// The text of a coordinate counted in ten-thousandths.
inline std::string CoordinateText(std::int64_t count) {
    return FormatTenThousandths(count);
}
/// The value of a coordinate counted in ten-thousandths: exact count, one rounding.
inline double CoordinateValue(std::int64_t count) {
    return static_cast<double>(count) / 10000.0;
}

/// Where every output of the true geometry lies. Pixel column c spans X [c s, (c + 1) s] and
/// picture row r spans Y [(H - 1 - r) s, (H - r) s]: the picture's lower-left corner is at the
/// origin and its upper-right one at (W s, H s), whatever the scale. Coordinates are counted in
/// ten-thousandths, as the scale is, so none carries a rounding from the ones before it.
class TPictureGrid {
  public:
    /// The grid of a width x height picture at `scale` (not zero), typed as `scaleText`;
    /// throws TConversionError naming the scale when the picture would reach kGridReach.
    TPictureGrid(TFixed4 scale, const std::string& scaleText, std::int64_t width,
                 std::int64_t height);

    std::int64_t Width() const { return width_; }
    std::int64_t Height() const { return height_; }
    TFixed4 Scale() const { return scale_; }
    /// X of the left edge of `column` (the picture's right edge for column W).
    std::int64_t X(std::int64_t column) const { return column * scale_.count; }
    /// Y of the top edge of `row` (the picture's bottom edge for row H).
    std::int64_t Y(std::int64_t row) const { return (height_ - row) * scale_.count; }

    /// Points and mesh vertices stand at the pixel corners, (W + 1) x (H + 1) of them, so
    /// that they cover the picture's rectangle. A corner carries the pixel whose top-left
    /// corner it is; along the right and bottom edges, the pixel beside it (there is no
    /// paper beyond the picture). These give that pixel's column and row.
    std::int64_t CornerColumn(std::int64_t column) const {
        return column < width_ ? column : width_ - 1;
    }
    std::int64_t CornerRow(std::int64_t row) const { return row < height_ ? row : height_ - 1; }

  private:
    std::int64_t width_;
    std::int64_t height_;
    TFixed4 scale_;
};

/// The line profiles of the true geometry: profile k lies k line steps below the picture's top
/// edge, as long as that is not past the matrix height (a fixed-four value here, like every
/// other setting, so positions are exact), and samples the row whose span holds it.
class TGridProfiles {
  public:
    /// The profiles `stepCount` ten-thousandths apart (above zero) down to `bound`, typed as
    /// `boundText`, over `grid`; throws TConversionError naming the matrix height when the
    /// last profile would lie beyond kGridReach. ReadReliefPlan makes them, after the checks
    /// the export makes before.
    TGridProfiles(std::int64_t stepCount, TFixed4 bound, TPictureGrid grid,
                  const std::string& boundText);

    const TPictureGrid& Grid() const { return grid_; }
    std::int64_t Count() const { return count_; }
    /// Y of profile k, in ten-thousandths.
    std::int64_t Y(std::int64_t k) const { return grid_.Y(0) - k * step_; }
    /// The pixel row profile k samples; outside 0..H - 1 it reads white. A profile on the edge
    /// between two rows samples the lower one, whose top edge it is, as the corner points on
    /// that edge do; one on the picture's bottom edge samples the last row.
    std::int64_t Row(std::int64_t k) const;
    /// Profiles alternate, so the tool runs back and forth: the first goes rightwards.
    static bool Rightwards(std::int64_t k) { return k % 2 == 0; }

  private:
    std::int64_t step_;  // ten-thousandths, above zero
    std::int64_t count_;
    TPictureGrid grid_;
};

}  // namespace relief
