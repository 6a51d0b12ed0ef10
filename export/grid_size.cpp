/*
 * Works out the entity count, byte size and bounding box of a drawing without writing it. It
 * repeats the loops of the exporters over the same turns, pieces and texts, but adds up lengths
 * where they write. A change to a record or to the choice of entities there must be matched here,
 * or the size will be wrong. Settings are read in the exporters' order too, so the same error
 * comes first.
 */
#include "grid_size.h"

#include <array>
#include <optional>
#include <vector>

#include "grid_points.h"
#include "grid_profiles.h"
#include "grid_records.h"
#include "grid_texts.h"

namespace relief {
namespace {

/// A profile over one row, told by its turns without the profile's Y: it is the same whichever
/// way the profile runs.
struct TProfileSummary {
    std::int64_t turns = 0;
    // Lengths in bytes, with each turn counted once.
    std::int64_t texts = 0;     // the X and Z texts of every turn
    std::int64_t endTexts = 0;  // those of the first and last turns
    double minZ = 0;
    double maxZ = 0;
};

TProfileSummary Summarise(const std::vector<TProfileTurn>& turns, const TGridTexts& texts,
                          const THeightTable& heights) {
    TProfileSummary summary;
    summary.turns = static_cast<std::int64_t>(turns.size());
    auto length = [&](const TProfileTurn& turn) {
        return static_cast<std::int64_t>(texts.Column(turn.column).size() +
                                         texts.Height(turn.sum).size());
    };
    for (const TProfileTurn& turn : turns) {
        summary.texts += length(turn);
        const double z = heights[turn.sum];
        // The first turn sets both limits, because the default 0 would stretch the range of a
        // profile that lies wholly above or below it.
        summary.minZ = &turn == &turns.front() ? z : std::min(summary.minZ, z);
        summary.maxZ = &turn == &turns.front() ? z : std::max(summary.maxZ, z);
    }
    if (!turns.empty())
        summary.endTexts = length(turns.front()) + length(turns.back());
    return summary;
}

TGridEntities MeasureProfiles(const TReliefPlan& plan, const TPicture8& picture) {
    using namespace grid_records;
    const TGridProfiles& profiles = plan.gridProfiles.Get();
    TGridEntities entities;
    if (profiles.Count() == 0)
        return entities;
    const THeightTable heights(plan.maxDepth.Get(), plan.reliefSign);
    const TPictureGrid& grid = profiles.Grid();
    const TGridTexts texts(grid, heights);
    const bool polylines = plan.geometry == TProfileGeometry::pgPolylines;
    std::vector<TProfileTurn> turns;
    std::optional<const TRgb*> summaryOf;
    TProfileSummary row;
    for (std::int64_t k = 0; k < profiles.Count(); ++k) {
        const std::int64_t pixelRow = profiles.Row(k);
        const TRgb* pixels = pixelRow >= 0 && pixelRow < picture.Height()
                                 ? picture.Row(static_cast<int>(pixelRow))
                                 : nullptr;
        // The summary holds nothing that depends on Y, so profiles over one row share it. The
        // length of the Y text can differ between them and is added per profile below.
        if (summaryOf != pixels) {
            ProfileTurns(pixels, picture.Width(), heights, turns);
            row = Summarise(turns, texts, heights);
            summaryOf = pixels;
        }
        // A picture without columns has no turns. Going on would count -1 lines and put points in
        // the box that are never drawn.
        if (row.turns == 0)
            continue;
        const std::int64_t y = profiles.Y(k);
        const auto yText = static_cast<std::int64_t>(CoordinateText(y).size());
        if (polylines) {
            entities.count += 1;
            entities.bytes += static_cast<std::int64_t>(kPolylineFrameBytes) +
                              row.turns * (static_cast<std::int64_t>(kVertexBytes) + yText) +
                              row.texts;
        } else {
            // Each LINE writes both its turns; every turn but the ends begins one and ends one.
            const std::int64_t lines = row.turns - 1;
            entities.count += lines;
            // Doubling the texts counts the two end turns once too often. Four turns with texts of
            // 3, 4, 5 and 6 bytes make three lines of 7, 9 and 11 bytes: 27, which is 2 * 18 - 9.
            // Y stands twice in each LINE.
            entities.bytes += lines * (static_cast<std::int64_t>(kLineBytes) + 2 * yText) +
                              2 * row.texts - row.endTexts;
        }
        // Every profile spans the full width, so the run at minZ settles X and Y, and one more
        // point brings in maxZ.
        entities.box.AddRun(grid.X(0), grid.X(grid.Width()), y, row.minZ);
        entities.box.Add(grid.X(0), y, row.maxZ);
    }
    return entities;
}

TGridEntities MeasurePoints(const TReliefPlan& plan, const TPicture8& picture) {
    const std::int64_t threshold = plan.threshold.Get();
    const TGridPointPieces pieces(plan);
    const TPictureGrid& grid = pieces.Grid();
    const bool everyCorner = plan.mode == TExportMode::emPixelPoints;
    std::vector<std::int64_t> columnBytes;
    for (std::int64_t column = 0; column <= grid.Width(); ++column)
        columnBytes.push_back(static_cast<std::int64_t>(pieces.Column(column).size()));
    std::array<std::int64_t, kWhiteSum + 1> heightBytes{};
    for (int sum = 0; sum <= kWhiteSum; ++sum)
        heightBytes[static_cast<std::size_t>(sum)] =
            static_cast<std::int64_t>(pieces.Height(sum).size());

    // A few adds a corner: the pixels' heights enter the box once per colour sum met.
    TGridEntities entities;
    std::array<bool, kWhiteSum + 1> met{};
    std::vector<int> sums;
    for (std::int64_t row = 0; row <= grid.Height(); ++row) {
        pieces.CornerSums(picture, row, sums);
        std::int64_t points = 0;
        std::int64_t first = -1;
        std::int64_t last = -1;
        for (std::size_t column = 0; column < sums.size(); ++column) {
            const int sum = sums[column];
            if (!everyCorner && !(threshold > sum))
                continue;
            ++points;
            // The pieces already contain the record's fixed text, so nothing is added for it. The
            // row piece is the same for all points of a row and is added once below, times their
            // number.
            entities.bytes += columnBytes[column] + heightBytes[static_cast<std::size_t>(sum)];
            met[static_cast<std::size_t>(sum)] = true;
            last = static_cast<std::int64_t>(column);
            if (first < 0)
                first = last;
        }
        if (points == 0)
            continue;
        entities.count += points;
        entities.bytes += points * static_cast<std::int64_t>(pieces.Row(row).size());
        // The Z must belong to a point that is really written, so it is taken from the row's first
        // one. Other heights enter through met.
        entities.box.AddRun(grid.X(first), grid.X(last), grid.Y(row),
                            pieces.Z(sums[static_cast<std::size_t>(first)]));
    }
    for (int sum = 0; sum <= kWhiteSum; ++sum) {
        // The corner (minX, minY) is already within the box, so these calls can widen only Z. With
        // no sum met, the box stays empty.
        if (met[static_cast<std::size_t>(sum)])
            entities.box.Add(entities.box.minX, entities.box.minY, pieces.Z(sum));
    }
    return entities;
}

}  // namespace

TGridEntities MeasureGridEntities(const TReliefPlan& plan, const TPicture8& picture) {
    if (plan.Lines())
        return MeasureProfiles(plan, picture);
    return MeasurePoints(plan, picture);
}

}  // namespace relief
