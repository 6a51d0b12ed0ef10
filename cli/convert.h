#pragma once

#include <string>
#include <vector>

#include "command_line.h"
#include "export_files.h"
#include "export_progress.h"
#include "picture.h"
#include "relief_plan.h"

namespace relief::cli {

/// How one picture's conversion ended: its exit status and the line that reports it (the
/// drawing and its entity count, or the error's text), and what is doubtful about a drawing
/// written (empty, mirrored): the drawing is kept, as the settings asked.
struct TConversionOutcome {
    int exitCode = kExitSuccess;
    std::string report;
    std::vector<std::string> warnings{};
};

/// Draws the relief view of the picture with the plan its export takes, writes it at `path`
/// and returns the line that reports it.
using TViewRenderer = std::string (*)(const TRenderRequest& render, const std::string& path,
                                      const TPicture8& picture, const TReliefPlan& plan);

/// Lets --render write views: a program that links the view's image writer installs it.
/// Without one, a request for a view fails with a message saying so.
void UseViewRenderer(TViewRenderer renderer);

/// Loads one picture, fills in the settings the window would derive from it, and exports,
/// telling `progress` (when given) how far it has come and writing through `drawings` (when
/// given) until the drawing is complete.
TConversionOutcome ConvertPicture(const TCliRequest& request, const std::string& picturePath,
                                  const std::string& defaultTemplate,
                                  TExportProgress* progress = nullptr,
                                  TPendingDrawings* drawings = nullptr);

}  // namespace relief::cli
