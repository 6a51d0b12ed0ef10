#include "point_scans.h"

#include <algorithm>
#include <optional>

#include "errors.h"
#include "scan_texts.h"

namespace relief {

std::int64_t ConvertThreshold(const TReliefSettings& settings) {
    try {
        return ParseFixed4(settings.threshold, settings.decimalSeparator).Rounded();
    } catch (const TConversionError&) {
        throw TProgramMessage(kThresholdMessage);
    }
}

void ExportPoints(TDxfWriter& writer, const TReliefSettings& settings, const TPicture8& picture,
                  int pictureWidth, int pictureHeight, std::int64_t threshold) {
    const bool allPixels = settings.mode == TExportMode::emPixelPoints;
    std::optional<THeightTexts> heights;
    if (allPixels) {
        heights.emplace(THeightTable(ParseFixed4(settings.maxDepth, settings.decimalSeparator),
                                     ReliefSign(settings)));
    }
    const TRealText flat = MakeRealText(0.0);
    // Made at the first point: an export that writes none never converts the scale.
    std::optional<TColumnTexts> columns;
    for (std::int64_t row = 0; row <= pictureHeight; ++row) {
        const TRgb* pixels = row < picture.Height() ? picture.Row(static_cast<int>(row)) : nullptr;
        const std::int64_t inside =
            pixels ? std::min<std::int64_t>(picture.Width(), std::int64_t{pictureWidth} + 1) : 0;
        std::optional<TRealText> y;
        for (std::int64_t column = 0; column <= pictureWidth; ++column) {
            const int sum = column < inside ? ColorSum(pixels[column]) : kWhiteSum;
            if (!allPixels && !(threshold > sum)) continue;
            if (!y) {
                // Rows are spaced by the scale like columns, so the points line up with the
                // line profiles of the same picture.
                y = writer.YText(ScaledCoordinate(writer.Scale(), static_cast<double>(row)));
                if (!columns) columns.emplace(writer, 0, pictureWidth);
            }
            writer.WritePoint((*columns)[column], *y, allPixels ? (*heights)[sum] : flat);
        }
    }
}

}  // namespace relief
