#pragma once

#include "dxf_writer.h"
#include "export_progress.h"
#include "picture.h"
#include "relief_settings.h"
#include "rows_arrival.h"

namespace relief {

/// The message shown when the threshold does not convert.
inline constexpr const char* kThresholdMessage = "не правильно введена граница чуствительности!";

/// Whether a point mode writes a point for every pixel: `emPixelPoints`, or `emThresholdPoints`
/// with a threshold above white's sum. Only then does the drawing's size not depend on the
/// pixels.
inline bool PointForEveryPixel(TExportMode mode, std::int64_t threshold) {
    return mode == TExportMode::emPixelPoints ||
           (mode == TExportMode::emThresholdPoints && threshold > kWhiteSum);
}

/// The threshold: the threshold text rounded to an integer; throws TProgramMessage
/// (kThresholdMessage) when it does not convert.
std::int64_t ConvertThreshold(const TReliefSettings& settings);

/// Writes a POINT per pixel, rows 0..pictureHeight and columns 0..pictureWidth inclusive
/// (the extra row and column read white): at its height for emPixelPoints, flat for each
/// colour sum below the threshold for emThresholdPoints. Throws TConversionError. With
/// `arrival`, each row is read once it has arrived (the threshold scan first waits for all).
void ExportPoints(TDxfWriter& writer, const TReliefSettings& settings, const TPicture8& picture,
                  int pictureWidth, int pictureHeight, std::int64_t threshold,
                  TExportProgress* progress = nullptr, const TRowsArrival* arrival = nullptr);

}  // namespace relief
