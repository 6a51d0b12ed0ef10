#include "render_view.h"

#include "errors.h"
#include "frame_image.h"
#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief::cli {

std::string RenderPictureView(const TRenderRequest& render, const std::string& path,
                              const TPicture8& picture, const TReliefSettings& settings) {
    const TViewReading reading = ReadViewSettings(settings, picture.Width());
    if (!reading.settings) {
        const TViewProblem& first = reading.problems.front();
        if (first.programMessage)
            throw TProgramMessage(first.message);
        throw TConversionError(first.message);
    }
    const TReliefGrid grid(picture);
    const TReliefFrame frame =
        RenderRelief(grid, *reading.settings, render.angles, render.width, render.height);
    SaveFramePng(frame, path);
    return path + ": " + std::to_string(render.width) + " x " + std::to_string(render.height) +
           " view";
}

}  // namespace relief::cli
