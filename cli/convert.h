#pragma once

#include <string>

#include "command_line.h"
#include "export_files.h"
#include "export_progress.h"

namespace relief::cli {

/// How one picture's conversion ended: its exit status and the line that reports it (the
/// drawing and its entity count, or the error's text).
struct TConversionOutcome {
    int exitCode = kExitSuccess;
    std::string report;
};

/// Loads one picture, fills in the settings the window would derive from it, and exports,
/// telling `progress` (when given) how far it has come and writing through `drawings` (when
/// given) until the drawing is complete.
TConversionOutcome ConvertPicture(const TCliRequest& request, const std::string& picturePath,
                                  const std::string& defaultTemplate,
                                  TExportProgress* progress = nullptr,
                                  TPendingDrawings* drawings = nullptr);

}  // namespace relief::cli
