#include "drawing_size.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>
#include <vector>

#include "dxf_records.h"
#include "grid_size.h"
#include "line_profiles.h"
#include "point_scans.h"
#include "scan_heights.h"

namespace relief {
namespace {

// Every record has a fixed size, so counting entities is counting bytes. A profile writes a
// start half and an end half, and each step between them two more of each: every entity of a
// profile costs one LINE's bytes.
constexpr std::int64_t kLineBytes = dxf_records::kLineStepSize / 2;
constexpr std::int64_t kPointBytes = dxf_records::kPointSize;
constexpr std::int64_t kTrailerBytes = sizeof dxf_records::kTrailer - 1;
// A polyline profile: its record and its end, and a VERTEX for each point it passes through.
constexpr std::int64_t kPolylineFrameBytes =
    sizeof dxf_records::kPolylineRecord - 1 + sizeof dxf_records::kSeqEndRecord - 1;
constexpr std::int64_t kVertexBytes =
    sizeof dxf_records::kVertexHead - 1 + 3 * kDxfRealWidth + sizeof dxf_records::kStartY - 1 +
    sizeof dxf_records::kStartZ - 1 + sizeof dxf_records::kLastValueEnd - 1 +
    sizeof dxf_records::kVertexFlags - 1;

/// Entities and the bytes they take.
struct TEntities {
    std::int64_t count = 0;
    std::int64_t bytes = 0;
};

/// The steps of a profile over each pixel row, counted once per row on first use: a scan may
/// visit a row thousands of times.
class TRowSteps {
  public:
    TRowSteps(const TPicture8& picture, const THeightTable& heights)
        : picture_(picture), heights_(heights), rows_(static_cast<std::size_t>(picture.Height())) {}

    /// Height changes met by a profile over `row` (outside the picture: none) in the given
    /// direction.
    std::int64_t operator()(std::int64_t row, bool rightwards) {
        if (row < 0 || row >= picture_.Height() || picture_.Width() == 0)
            return 0;
        TCounts& counts = rows_[static_cast<std::size_t>(row)];
        if (counts.inside < 0)
            counts = Count(picture_.Row(static_cast<int>(row)));
        // Rightwards a profile runs from column 0 out past the last column into white;
        // leftwards it comes in from white and leaves past column 0 into white as well.
        return counts.inside + counts.lastDiffers + (rightwards ? 0 : counts.firstDiffers);
    }

    /// True when a profile over `row` ends on the point of its last step, which a polyline
    /// does not repeat: rightwards, a last pixel unlike white steps at the end column itself;
    /// leftwards, a first pixel as white as the paper beyond it, unlike its neighbour.
    bool EndRepeatsLastStep(std::int64_t row, bool rightwards) {
        if (row < 0 || row >= picture_.Height() || picture_.Width() == 0)
            return false;
        (*this)(row, rightwards);  // counts the row on first use
        const TCounts& counts = rows_[static_cast<std::size_t>(row)];
        return rightwards ? counts.lastDiffers != 0 : counts.leftEndRepeats;
    }

  private:
    struct TCounts {
        std::int64_t inside = -1;  // changes between neighbours within the row
        int firstDiffers = 0;      // the first pixel's height differs from white's
        int lastDiffers = 0;       // the last pixel's height differs from white's
        bool leftEndRepeats = false;
    };

    TCounts Count(const TRgb* pixels) const {
        const std::int64_t width = picture_.Width();
        TCounts counts;
        counts.inside = 0;
        double previous = heights_[ColorSum(pixels[0])];
        for (std::int64_t x = 1; x < width; ++x) {
            const double height = heights_[ColorSum(pixels[x])];
            counts.inside += height != previous;
            previous = height;
        }
        const double white = heights_[kWhiteSum];
        counts.lastDiffers = previous != white;
        counts.firstDiffers = heights_[ColorSum(pixels[0])] != white;
        counts.leftEndRepeats = width >= 2 && !counts.firstDiffers &&
                                heights_[ColorSum(pixels[0])] != heights_[ColorSum(pixels[1])];
        return counts;
    }

    const TPicture8& picture_;
    const THeightTable& heights_;
    std::vector<TCounts> rows_;
};

/// The profiles' entities (LINEs or POLYLINEs), following the scan profile by profile
/// without writing.
TEntities ProfileEntities(const TReliefPlan& plan, const TPicture8& picture) {
    const double step = plan.lineStep.Get();
    const TReal64& bound = plan.matrixHeight.Get();
    if (bound.Compare(0.0) < 0)
        return {};
    const TFixed4 scale = plan.profileScale.Get();
    const std::int64_t width = picture.Width();
    std::optional<THeightTable> heights;
    std::optional<TRowSteps> rowSteps;
    const bool polylines = plan.geometry == TProfileGeometry::pgPolylines;
    TEntities entities;
    std::int64_t x = 0;
    // The same accumulation of y as the scan's, so every profile lands on the same row.
    for (double y = 0.0; bound.Compare(y) >= 0; y += step) {
        const std::int64_t row = ProfileRow(y, scale);
        if (!heights) {
            heights.emplace(plan.maxDepth.Get(), plan.reliefSign);
            rowSteps.emplace(picture, *heights);
        }
        const bool rightwards = x < width;
        const std::int64_t steps = (*rowSteps)(row, rightwards);
        x = rightwards ? width : 0;
        if (!polylines) {
            entities.count += 1 + 2 * steps;
            entities.bytes += (1 + 2 * steps) * kLineBytes;
            continue;
        }
        // One vertex where the profile starts and one where it ends, two at each step; over
        // an empty picture the profile never leaves its first point and writes nothing.
        if (width == 0)
            continue;
        const std::int64_t vertices =
            2 + 2 * steps - (rowSteps->EndRepeatsLastStep(row, rightwards) ? 1 : 0);
        entities.count += 1;
        entities.bytes += kPolylineFrameBytes + vertices * kVertexBytes;
    }
    return entities;
}

/// POINT entities of the point scans, rows 0..pictureHeight and columns 0..pictureWidth.
std::int64_t PointEntities(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                           int pictureHeight) {
    const std::int64_t threshold = plan.threshold.Get();
    if (PointForEveryPixel(plan.mode, threshold))
        return (std::int64_t{pictureWidth} + 1) * (std::int64_t{pictureHeight} + 1);
    // Beyond the picture every position is white, which no threshold up to white's sum takes.
    const int rows = std::min(picture.Height(), pictureHeight + 1);
    const int columns = std::min(picture.Width(), pictureWidth + 1);
    std::int64_t points = 0;
    for (int row = 0; row < rows; ++row) {
        const TRgb* pixels = picture.Row(row);
        for (int column = 0; column < columns; ++column)
            points += threshold > ColorSum(pixels[column]);
    }
    if (points > 0)
        plan.Raise(TPlanStage::psAtFirstPoint);
    return points;
}

}  // namespace

TDrawingSize MeasureDrawing(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                            int pictureHeight, const TTemplateCopySize& templateCopy) {
    if (!plan.trueGeometry)
        return MeasureDrawing(plan, picture, pictureWidth, pictureHeight, templateCopy.plain);
    plan.Raise(TPlanStage::psBeforeFiles);
    plan.Raise(TPlanStage::psBeforeEntities);
    const TGridEntities entities = MeasureGridEntities(plan, picture);
    TDrawingSize size;
    size.entities = entities.count;
    size.box = entities.box;
    const std::int64_t variables =
        templateCopy.gridVariables
            ? static_cast<std::int64_t>(GridHeaderVariables(entities.box).size())
            : 0;
    size.bytes = templateCopy.grid + variables + entities.bytes + kTrailerBytes;
    return size;
}

TDrawingSize MeasureDrawing(const TReliefPlan& plan, const TPicture8& picture, int pictureWidth,
                            int pictureHeight, std::int64_t templateCopyBytes) {
    if (plan.trueGeometry)
        throw std::invalid_argument("the true geometry is measured with its template's lines");
    plan.Raise(TPlanStage::psBeforeFiles);
    plan.Raise(TPlanStage::psBeforeEntities);
    const std::int64_t frameBytes = templateCopyBytes + kTrailerBytes;
    TDrawingSize size;
    if (plan.Lines()) {
        // At most 2^36 moves of a few hundred bytes each: far from overflowing.
        const TEntities profiles = ProfileEntities(plan, picture);
        size.entities = profiles.count;
        size.bytes = profiles.bytes + frameBytes;
        return size;
    }
    size.entities = PointEntities(plan, picture, pictureWidth, pictureHeight);
    // Only point sizes far beyond any real picture reach this: no file system holds 2^63 bytes.
    if (size.entities > (std::numeric_limits<std::int64_t>::max() - frameBytes) / kPointBytes) {
        size.bytes = std::numeric_limits<std::int64_t>::max();
        size.exact = false;
        return size;
    }
    size.bytes = size.entities * kPointBytes + frameBytes;
    return size;
}

}  // namespace relief
