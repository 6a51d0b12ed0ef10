#pragma once

#include <string>

#include "command_line.h"
#include "picture.h"
#include "relief_plan.h"

namespace relief::cli {

/// Draws the relief view of the picture with the plan its export takes and writes it as a PNG
/// at `path`; returns the line that reports it. Throws TProgramMessage or TConversionError for
/// the first setting the export would refuse, TFileError when the file cannot be written.
std::string RenderPictureView(const TRenderRequest& render, const std::string& path,
                              const TPicture8& picture, const TReliefPlan& plan);

}  // namespace relief::cli
