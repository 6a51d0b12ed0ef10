#pragma once

#include <cstdint>

#include "grid_header.h"
#include "picture.h"
#include "relief_plan.h"

namespace relief {

/// The entities of a drawing of the true geometry, known before it is written.
struct TGridEntities {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
    TDrawingBox box;
};

/// What the scan of the plan's mode would write over the picture in the true geometry; throws
/// what that scan throws before its first entity.
TGridEntities MeasureGridEntities(const TReliefPlan& plan, const TPicture8& picture);

}  // namespace relief
