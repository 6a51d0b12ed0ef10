/*
 * Turns a picture into a PNG of its relief: the plan yields the view settings, the picture yields
 * the grid, and both are rendered at the requested angles and size.
 */
#include "render_view.h"

#include <exception>

#include "frame_image.h"
#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief::cli {

std::string RenderPictureView(const TRenderRequest& render, const std::string& path,
                              const TPicture8& picture, const TReliefPlan& plan) {
    // When settings are absent the problem list must hold an entry, because its front is rethrown.
    const TViewReading reading = ReadViewSettings(plan);
    // The export's own error, naming its setting as the export's report does.
    if (!reading.settings)
        std::rethrow_exception(reading.problems.front().error);
    const TReliefGrid grid(picture);
    const TReliefFrame frame =
        RenderRelief(grid, *reading.settings, render.angles, render.width, render.height);
    SaveFramePng(frame, path);
    return path + ": " + std::to_string(render.width) + " x " + std::to_string(render.height) +
           " view";
}

}  // namespace relief::cli
