/*
 * Bounds the true geometry and maps line profiles to pixel rows in pure integer arithmetic.
 * TPictureGrid refuses a scale whose far corner would reach kGridReach, in either direction.
 * TGridProfiles keeps a copy of that grid, derives its profile count from the bound and tests only
 * the last, lowest profile.
 */
#include "picture_grid.h"

#include <algorithm>
#include <cmath>

#include "errors.h"

namespace relief {
namespace {

std::uint64_t Magnitude(std::int64_t value) {
    // Negated as unsigned because the most negative count has no positive signed twin.
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

/// Whether `pixels` x `scale` ten-thousandths stays below kGridReach, without overflowing.
bool WithinReach(std::int64_t pixels, TFixed4 scale) {
    // Dividing the limit avoids a product that could overflow; zero pixels must be caught before
    // the division.
    return pixels == 0 || Magnitude(scale.count) < static_cast<std::uint64_t>(kGridReach) /
                                                       static_cast<std::uint64_t>(pixels);
}

std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    const bool inexact = dividend % divisor != 0;
    // Division truncates towards zero, so 5000 / -10000 gives 0; the correction makes it -1, a row
    // outside the picture.
    return inexact && (dividend < 0) != (divisor < 0) ? quotient - 1 : quotient;
}

}  // namespace

TPictureGrid::TPictureGrid(TFixed4 scale, const std::string& scaleText, std::int64_t width,
                           std::int64_t height)
    : width_(width), height_(height), scale_(scale) {
    if (!WithinReach(width, scale_) || !WithinReach(height, scale_)) {
        throw TConversionError(
            "The scale '" + QuotedText(scaleText) +
                "' puts the picture's far corner 1E11 units or more from the origin, beyond what "
                "exact coordinates reach",
            {TSettingField::sfScale, TConversionProblem::cpBeyondReach, QuotedText(scaleText)});
    }
}

// A bound of 25000 with step 10000 gives 3 profiles, at 0, 10000 and 20000. A negative bound needs
// its own case, since -5000 / 10000 + 1 would count one.
TGridProfiles::TGridProfiles(std::int64_t stepCount, TFixed4 bound, TPictureGrid grid,
                             const std::string& boundText)
    : step_(stepCount), count_(bound.count < 0 ? 0 : bound.count / step_ + 1), grid_(grid) {
    // (count - 1) steps lie within the bound, so this cannot overflow.
    if (count_ > 0 && Y(count_ - 1) <= -kGridReach) {
        throw TConversionError("The matrix height '" + QuotedText(boundText) +
                                   "' puts the last profile 1E11 units or more below the origin, "
                                   "beyond what exact coordinates reach",
                               {TSettingField::sfMatrixHeight, TConversionProblem::cpBeyondReach,
                                QuotedText(boundText)});
    }
}

// With 3 rows at scale 10000, y = 30000 is the bottom edge and yields row 2, where the division
// alone would give 3.
std::int64_t TGridProfiles::Row(std::int64_t k) const {
    const std::int64_t y = k * step_;  // below the top edge
    const std::int64_t height = grid_.Height();
    if (height > 0 && y == grid_.Y(0))
        return height - 1;
    return FloorDivide(y, grid_.Scale().count);
}

}  // namespace relief
