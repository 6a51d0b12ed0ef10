#include "line_profiles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "errors.h"
#include "scan_heights.h"

namespace relief {
namespace {

/// The pixel row of profile position y: Round(y / s); fails on a zero or unconvertible
/// scale, or a quotient beyond any row number.
std::int64_t ProfileRow(double y, const TReliefSettings& settings) {
    TFixed4 scale;
    try {
        scale = ParseFixed4(settings.scale, settings.decimalSeparator);
    } catch (const TConversionError&) {
        throw TProgramMessage(kScaleMessage);
    }
    if (scale.IsZero())
        throw TProgramMessage(kScaleMessage);
    const std::optional<std::int64_t> row =
        RoundHalfEven(static_cast<TExtended>(y) / scale.ToExtended());
    if (!row)
        throw TProgramMessage(kScaleMessage);
    return *row;
}

}  // namespace

double CheckedLineStep(TFixed4 lineStep, const TReliefSettings& settings) {
    const double step = std::fabs(lineStep.ToDouble());
    if (step == 0)
        throw TProgramMessage(kLineStepMessage);
    TReal64 bound;
    try {
        bound = ParseReal(settings.matrixHeight, settings.decimalSeparator);
    } catch (const TConversionError&) {
        return step;  // the scan reports the bound itself, at its turn
    }
    if (bound.Compare(0.0) < 0)
        return step;
    // y only grows while y + step > y, and that holds for every smaller y if it holds for
    // the largest double not above the bound.
    const double last = bound.LargestDoubleNotAbove();
    if (last + step == last)
        throw TProgramMessage(kLineStepMessage);
    return step;
}

void CheckProfileCount(double lineStep, const TReliefSettings& settings, int pictureWidth) {
    TReal64 bound;
    try {
        bound = ParseReal(settings.matrixHeight, settings.decimalSeparator);
    } catch (const TConversionError&) {
        return;  // the scan reports the bound itself, at its turn
    }
    if (bound.Compare(0.0) < 0)
        return;
    const TExtended profiles = std::floor(bound.ToLongDouble() / lineStep) + 1;
    const TExtended moves = profiles * (static_cast<TExtended>(pictureWidth) + 1);
    if (profiles <= kMaxProfiles && moves <= kMaxProfileMoves) return;
    throw TConversionError("The matrix height '" + settings.matrixHeight +
                           "' with the line step '" + settings.lineStep + "' gives " +
                           FormatGeneral(profiles, settings.decimalSeparator) + " profiles of " +
                           std::to_string(std::int64_t{pictureWidth} + 1) +
                           " moves: an export takes at most " + std::to_string(kMaxProfiles) +
                           " profiles and " + std::to_string(kMaxProfileMoves) + " moves");
}

void ExportLineProfiles(TDxfWriter& writer, const TReliefSettings& settings,
                        const TPicture8& picture, double lineStep) {
    const std::int64_t width = picture.Width();
    std::optional<THeightTable> heights;  // the max depth is converted at the first height
    auto heightAt = [&](std::int64_t column, std::int64_t row) {
        if (!heights) {
            heights.emplace(ParseFixed4(settings.maxDepth, settings.decimalSeparator),
                            ReliefSign(settings));
        }
        return (*heights)[ColorSum(PixelColor(picture, column, row))];
    };

    double y = 0.0;
    std::int64_t x = 0;  // carried over from one profile to the next
    for (;;) {
        // The bound is compared at extended precision: "0.1" as an extended is below the
        // double y that 0.0 + 0.1 gives, so that profile is not written.
        const TReal64 bound = ParseReal(settings.matrixHeight, settings.decimalSeparator);
        if (bound.Compare(y) < 0)
            break;

        const std::int64_t row = ProfileRow(y, settings);
        double previous = heightAt(x, row);
        writer.WriteLineStart(static_cast<double>(x), y, previous);
        const int direction = x >= width ? -1 : 1;
        double height = previous;
        for (double k = 0.0; static_cast<double>(width) >= k; k += 1.0) {
            x += direction;
            height = heightAt(x, row);
            if (height != previous && writer.LineOpen()) {
                // Close the run at the old height, rise or fall in place, open the new run.
                const double column = static_cast<double>(x);
                writer.WriteLineEnd(column, y, previous);
                writer.WriteLineStart(column, y, previous);
                writer.WriteLineEnd(column, y, height);
                writer.WriteLineStart(column, y, height);
            }
            previous = height;
        }
        x = std::clamp<std::int64_t>(x, 0, width);
        writer.WriteLineEnd(static_cast<double>(x), y, height);
        y += lineStep;
    }
}

}  // namespace relief
