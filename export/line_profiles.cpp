#include "line_profiles.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "errors.h"
#include "polyline_profiles.h"
#include "scan_texts.h"

namespace relief {
namespace {

/// What the profiles write, made once: the height and its text for each colour sum, the X text
/// of every column a profile reaches (-1 to W + 1).
struct TProfileTexts {
    TProfileTexts(const THeightTable& heights, TDxfWriter& writer, std::int64_t width)
        : heights(heights),
          heightTexts(heights),
          columns(writer, -1, width + 1),
          steps(columns.First(), columns.All(), heightTexts.All()) {}

    THeightTable heights;
    THeightTexts heightTexts;
    TColumnTexts columns;
    TLineStepPieces steps;
};

/// Writes the profile of the row `pixels` (null: outside the picture, all white) at Y text
/// `y`, starting at column `x`; returns the column where it ends.
std::int64_t WriteProfile(TDxfWriter& writer, TProfileTexts& texts, const TRgb* pixels,
                          std::int64_t width, std::int64_t x, const TRealText& y) {
    texts.steps.SetY(y);
    // Plain pointers into the tables: the compiler keeps them in registers while the record
    // bytes are stored.
    const double* heights = &texts.heights[0];
    const TRealText* heightTexts = &texts.heightTexts[0];
    const TRealText* columnTexts = &texts.columns[0];  // also read at -1
    auto sumAt = [pixels, width](std::int64_t column) {
        return pixels && column >= 0 && column < width ? ColorSum(pixels[column]) : kWhiteSum;
    };
    int previous = sumAt(x);
    writer.WriteLineStart(columnTexts[x], y, heightTexts[previous]);
    const int direction = x >= width ? -1 : 1;
    int sum = previous;
    for (std::int64_t moves = 0; moves <= width; ++moves) {
        x += direction;
        sum = sumAt(x);
        if (heights[sum] != heights[previous] && writer.LineOpen()) {
            // Close the run at the old height, rise or fall in place, open the new run.
            writer.WriteLineStep(texts.steps, x, static_cast<std::size_t>(previous),
                                 static_cast<std::size_t>(sum));
        }
        previous = sum;
    }
    x = std::clamp<std::int64_t>(x, 0, width);
    writer.WriteLineEnd(columnTexts[x], y, heightTexts[sum]);
    return x;
}

}  // namespace

TFixed4 ProfileScale(const TReliefSettings& settings) {
    TFixed4 scale;
    try {
        scale = ParseFixed4(settings.scale, settings.decimalSeparator);
    } catch (const TConversionError& error) {
        throw TProgramMessage(kScaleMessage, error.ForField(TSettingField::sfScale));
    }
    if (!scale.IsZero())
        return scale;
    // "0.00001" is not zero as typed: say why it counts as zero.
    if (RoundsToZero(settings.scale, settings.decimalSeparator)) {
        const std::string quoted = QuotedText(settings.scale);
        throw TProgramMessage(
            kScaleMessage,
            TConversionError("'" + quoted + "' rounds to zero at four decimals",
                             {TSettingField::sfScale, TConversionProblem::cpRoundsToZero, quoted}));
    }
    throw TProgramMessage(kScaleMessage);
}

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
    const TExtended profiles = Floor(ExtendedOf(bound) / lineStep) + 1;
    const TExtended moves = profiles * (TExtended(pictureWidth) + 1);
    if (profiles <= kMaxProfiles && moves <= kMaxProfileMoves)
        return;
    throw TConversionError("The matrix height '" + QuotedText(settings.matrixHeight) +
                               "' with the line step '" + QuotedText(settings.lineStep) +
                               "' gives " + FormatGeneral(profiles, settings.decimalSeparator) +
                               " profiles of " + std::to_string(std::int64_t{pictureWidth} + 1) +
                               " moves: an export takes at most " + std::to_string(kMaxProfiles) +
                               " profiles and " + std::to_string(kMaxProfileMoves) + " moves",
                           {TSettingField::sfMatrixHeight, TConversionProblem::cpTooManyProfiles,
                            QuotedText(settings.matrixHeight)});
}

void ExportLineProfiles(TDxfWriter& writer, const TReliefSettings& settings,
                        const TPicture8& picture, double lineStep, TExportProgress* progress) {
    const std::int64_t width = picture.Width();
    // Made at the first profile, once the scale has placed it: the max depth is converted at
    // the first height.
    std::optional<TProfileTexts> texts;

    double y = 0.0;
    std::int64_t x = 0;  // carried over from one profile to the next
    for (;;) {
        // The bound is compared at extended precision: "0.1" as an extended is below the
        // double y that 0.0 + 0.1 gives, so that profile is not written.
        const TReal64 bound = ParseReal(TSettingField::sfMatrixHeight, settings.matrixHeight,
                                        settings.decimalSeparator);
        if (bound.Compare(y) < 0)
            break;

        const std::int64_t row = ProfileRow(y, ProfileScale(settings));
        if (!texts) {
            texts.emplace(THeightTable(ParseFixed4(TSettingField::sfMaxDepth, settings.maxDepth,
                                                   settings.decimalSeparator),
                                       ReliefSign(settings)),
                          writer, width);
        }
        const TRgb* pixels =
            row >= 0 && row < picture.Height() ? picture.Row(static_cast<int>(row)) : nullptr;
        if (settings.geometry == TProfileGeometry::pgPolylines) {
            x = WritePolylineProfile(writer, texts->heights, texts->heightTexts, texts->columns,
                                     pixels, width, x, writer.YText(y));
        } else {
            x = WriteProfile(writer, *texts, pixels, width, x, writer.YText(y));
        }
        y += lineStep;
        if (progress) {
            const double end = bound.LargestDoubleNotAbove();
            progress->Advance(end > 0 ? y / end : 1.0, writer.BytesWritten());
        }
    }
}

}  // namespace relief
