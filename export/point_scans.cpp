#include "point_scans.h"

#include "errors.h"
#include "scan_heights.h"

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
    std::optional<THeightTable> heights;
    if (allPixels) {
        heights.emplace(ParseFixed4(settings.maxDepth, settings.decimalSeparator),
                        ReliefSign(settings));
    }
    for (std::int64_t row = 0; row <= pictureHeight; ++row) {
        for (std::int64_t column = 0; column <= pictureWidth; ++column) {
            const int sum = ColorSum(PixelColor(picture, column, row));
            if (!allPixels && !(threshold > sum))
                continue;
            // Rows are spaced by the scale like columns, so the points line up with the line
            // profiles of the same picture.
            const double y = ScaledCoordinate(writer.Scale(), static_cast<double>(row));
            writer.WritePoint(static_cast<double>(column), y, allPixels ? (*heights)[sum] : 0.0);
        }
    }
}

}  // namespace relief
