#pragma once

#include "dxf_writer.h"
#include "export_progress.h"
#include "picture.h"
#include "relief_plan.h"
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

/// Writes a POINT per pixel, rows 0..pictureHeight and columns 0..pictureWidth inclusive
/// (the extra row and column read white): at its height for emPixelPoints, flat for each
/// colour sum below the plan's threshold for emThresholdPoints. Throws the plan's errors
/// where the scan meets them: the threshold, the depth (emPixelPoints), the scale at the
/// first point. With `arrival`, each row is read once it has arrived (the threshold scan
/// first waits for all).
void ExportPoints(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                  int pictureWidth, int pictureHeight, TExportProgress* progress = nullptr,
                  const TRowsArrival* arrival = nullptr);

}  // namespace relief
