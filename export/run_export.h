#pragma once

#include <cstdint>
#include <string>

#include "export_files.h"
#include "export_progress.h"
#include "picture.h"
#include "relief_plan.h"
#include "rows_arrival.h"

namespace relief {

/// What an export wrote.
struct TExportResult {
    std::int64_t entities = 0;
    std::int64_t bytes = 0;
};

/// Writes the drawing of `picture` in the plan's mode to `outputPath`: the template's copy,
/// the scan's entities, the trailer. The drawing is measured first and refused, before the
/// output is touched, when its file system has less room; it replaces the output only when
/// complete, written as a pending drawing from `drawings` (default: a named temporary file).
/// Throws the plan's first error where the export meets it (TProgramMessage, one of the
/// program's own messages, or TConversionError), TFileError,
/// or what `progress` throws (TExportCancelled); on any of them a previous output is left as
/// it was. With `arrival`, the picture's rows are still being loaded: the export waits for
/// them, and throws the load's error when it fails.
TExportResult RunExport(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                        int pictureHeight, const std::string& outputPath,
                        const std::string& templatePath, TExportProgress* progress = nullptr,
                        TPendingDrawings* drawings = nullptr,
                        const TRowsArrival* arrival = nullptr);

}  // namespace relief
