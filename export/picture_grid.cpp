#include "picture_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "errors.h"
#include "line_profiles.h"

namespace relief {
namespace {

std::uint64_t Magnitude(std::int64_t value) {
    return value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                     : static_cast<std::uint64_t>(value);
}

/// Whether `pixels` x `scale` ten-thousandths stays below kGridReach, without overflowing.
bool WithinReach(std::int64_t pixels, TFixed4 scale) {
    return pixels == 0 || Magnitude(scale.count) < static_cast<std::uint64_t>(kGridReach) /
                                                       static_cast<std::uint64_t>(pixels);
}

std::int64_t FloorDivide(std::int64_t dividend, std::int64_t divisor) {
    const std::int64_t quotient = dividend / divisor;
    const bool inexact = dividend % divisor != 0;
    return inexact && (dividend < 0) != (divisor < 0) ? quotient - 1 : quotient;
}

/// The line step in ten-thousandths, its absolute value; throws TProgramMessage
/// (kLineStepMessage) for zero.
std::int64_t StepCount(const TReliefSettings& settings) {
    const TFixed4 step =
        ParseFixed4(TSettingField::sfLineStep, settings.lineStep, settings.decimalSeparator);
    if (step.IsZero())
        throw TProgramMessage(kLineStepMessage);
    // The most negative count has no positive twin; one step that long ends the profiles alike.
    if (step.count == std::numeric_limits<std::int64_t>::min())
        return std::numeric_limits<std::int64_t>::max();
    return std::abs(step.count);
}

}  // namespace

TPictureGrid::TPictureGrid(const TReliefSettings& settings, std::int64_t width, std::int64_t height)
    : width_(width), height_(height), scale_(ProfileScale(settings)) {
    if (!WithinReach(width, scale_) || !WithinReach(height, scale_)) {
        throw TConversionError(
            "The scale '" + QuotedText(settings.scale) +
                "' puts the picture's far corner 1E11 units or more from the origin, beyond what "
                "exact coordinates reach",
            {TSettingField::sfScale, TConversionProblem::cpOutOfRange, QuotedText(settings.scale)});
    }
}

TGridProfiles::TGridProfiles(const TReliefSettings& settings, std::int64_t width,
                             std::int64_t height)
    : step_(StepCount(settings)),
      count_([&] {
          const TFixed4 bound = ParseFixed4(TSettingField::sfMatrixHeight, settings.matrixHeight,
                                            settings.decimalSeparator);
          CheckProfileCount(static_cast<double>(step_) / 10000.0, settings,
                            static_cast<int>(width));
          return bound.count < 0 ? 0 : bound.count / step_ + 1;
      }()),
      grid_(settings, width, height) {
    // (count - 1) steps lie within the bound, so this cannot overflow.
    if (count_ > 0 && Y(count_ - 1) <= -kGridReach) {
        throw TConversionError("The matrix height '" + QuotedText(settings.matrixHeight) +
                                   "' puts the last profile 1E11 units or more below the origin, "
                                   "beyond what exact coordinates reach",
                               {TSettingField::sfMatrixHeight, TConversionProblem::cpOutOfRange,
                                QuotedText(settings.matrixHeight)});
    }
}

std::int64_t TGridProfiles::Row(std::int64_t k) const {
    const std::int64_t y = k * step_;  // below the top edge
    const std::int64_t height = grid_.Height();
    if (height > 0 && y == grid_.Y(0))
        return height - 1;
    return FloorDivide(y, grid_.Scale().count);
}

}  // namespace relief
