#pragma once

#include <cstdint>

#include "dxf_writer.h"
#include "grid_header.h"
#include "picture.h"
#include "relief_plan.h"

namespace relief {

/// What an export would write, known before it starts.
struct TDrawingSize {
    std::int64_t entities = 0;
    std::int64_t bytes = 0;  // the whole file: the template's copy, the entities, the trailer
    bool exact = true;       // false: `bytes` and `entities` are an upper bound
    TDrawingBox box;         // the true geometry's extents, which its header gives
};

/// The drawing RunExport would write with this plan, computed without writing; throws what
/// the export would throw before its first entity (the plan's errors, program messages).
TDrawingSize MeasureDrawing(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                            int pictureHeight, const TTemplateCopySize& templateCopy);

/// The same for the default geometry from the template copy's bytes alone; the true geometry's
/// header depends on the template's lines, so with it this throws std::invalid_argument.
TDrawingSize MeasureDrawing(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                            int pictureHeight, std::int64_t templateCopyBytes);

}  // namespace relief
