/*
 * Turns each pixel row into the corner points of its height profile, then writes them as LINEs or
 * one POLYLINE per profile. ProfileTurns works left to right without a Y, so one result serves
 * neighbouring profiles over the same row, and the export reads it backwards for leftward ones.
 */
#include "grid_profiles.h"

#include <optional>
#include <string>

#include "grid_records.h"
#include "grid_texts.h"

namespace relief {

// Three pixels of heights 1, 1 and 3 give turns at columns 0, 2, 2 and 3, with heights 1, 1, 3 and
// 3. A row of one height gives just its two ends.
void ProfileTurns(const TRgb* pixels, std::int64_t width, const THeightTable& heights,
                  std::vector<TProfileTurn>& turns) {
    turns.clear();
    if (width == 0)
        return;
    auto sumAt = [pixels](std::int64_t column) {
        return pixels ? ColorSum(pixels[column]) : kWhiteSum;
    };
    int previous = sumAt(0);
    turns.push_back({0, previous});
    for (std::int64_t column = 1; column < width; ++column) {
        const int sum = sumAt(column);
        // Heights are compared, not sums, since different sums may share a height.
        if (heights[sum] != heights[previous]) {
            turns.push_back({column, previous});
            turns.push_back({column, sum});
        }
        previous = sum;
    }
    turns.push_back({width, previous});
}

void ExportGridProfiles(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                        TExportProgress* progress) {
    const TGridProfiles& profiles = plan.gridProfiles.Get();
    if (profiles.Count() == 0)
        return;
    const THeightTable heights(plan.maxDepth.Get(), plan.reliefSign);
    const TGridTexts texts(profiles.Grid(), heights);
    const bool polylines = plan.geometry == TProfileGeometry::pgPolylines;
    std::vector<TProfileTurn> turns;
    // Empty differs from null: it makes the first profile compute its turns even when its row is
    // white.
    std::optional<const TRgb*> turnsOf;  // the row the turns are of: null is white
    for (std::int64_t k = 0; k < profiles.Count(); ++k) {
        const std::int64_t row = profiles.Row(k);
        const TRgb* pixels =
            row >= 0 && row < picture.Height() ? picture.Row(static_cast<int>(row)) : nullptr;
        // Consecutive profiles often sample one row (a step below the scale, white beyond).
        if (turnsOf != pixels) {
            ProfileTurns(pixels, picture.Width(), heights, turns);
            turnsOf = pixels;
        }
        const std::string y = CoordinateText(profiles.Y(k));
        const bool rightwards = TGridProfiles::Rightwards(k);
        const std::size_t n = turns.size();
        // Leftwards, index 0 maps to the last turn, so each rise is also run through in reverse.
        auto turn = [&](std::size_t i) -> const TProfileTurn& {
            return turns[rightwards ? i : n - 1 - i];
        };
        if (polylines && n > 0) {
            grid_records::WritePolylineStart(writer);
            for (std::size_t i = 0; i < n; ++i)
                grid_records::WriteVertex(writer, texts.Column(turn(i).column), y,
                                          texts.Height(turn(i).sum));
            grid_records::WritePolylineEnd(writer);
        }
        // Testing i + 1 < n keeps the unsigned count from wrapping when there are no turns.
        for (std::size_t i = 0; !polylines && i + 1 < n; ++i) {
            grid_records::WriteLine(writer, texts.Column(turn(i).column), y,
                                    texts.Height(turn(i).sum), texts.Column(turn(i + 1).column),
                                    texts.Height(turn(i + 1).sum));
        }
        if (progress) {
            progress->Advance(static_cast<double>(k + 1) / static_cast<double>(profiles.Count()),
                              writer.BytesWritten());
        }
    }
}

}  // namespace relief
