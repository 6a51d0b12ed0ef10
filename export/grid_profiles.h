#pragma once

#include <cstdint>
#include <vector>

#include "dxf_writer.h"
#include "export_progress.h"
#include "picture.h"
#include "picture_grid.h"
#include "relief_plan.h"
#include "scan_heights.h"

namespace relief {

/// Where a profile of the true geometry turns: at the left edge of `column` (the picture's
/// right edge for column W), at the height of colour sum `sum`.
struct TProfileTurn {
    std::int64_t column = 0;
    int sum = 0;
    bool operator==(const TProfileTurn&) const = default;
};

/// The turns of the profile over the row `pixels` (null: beyond the picture, all white), left
/// to right: its start on the left edge, both ends of each rise or fall where the height
/// changes from one pixel to the next, its end on the right edge. Pixels of equal height make
/// one piece, and no piece is without length; a picture without columns gives no turns.
void ProfileTurns(const TRgb* pixels, std::int64_t width, const THeightTable& heights,
                  std::vector<TProfileTurn>& turns);

/// Writes each of the plan's profiles as LINEs between its turns (or one 3D POLYLINE through
/// them, as the plan's geometry asks), alternately rightwards and leftwards over the same
/// columns. Throws the plan's errors of the profiles and, when there is one, of the depth.
void ExportGridProfiles(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                        TExportProgress* progress = nullptr);

}  // namespace relief
