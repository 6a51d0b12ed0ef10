#include "drawing_size.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "dxf_records.h"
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

  private:
    struct TCounts {
        std::int64_t inside = -1;  // changes between neighbours within the row
        int firstDiffers = 0;      // the first pixel's height differs from white's
        int lastDiffers = 0;       // the last pixel's height differs from white's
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
        return counts;
    }

    const TPicture8& picture_;
    const THeightTable& heights_;
    std::vector<TCounts> rows_;
};

/// LINE entities of the profile scan, following it profile by profile without writing.
std::int64_t LineEntities(const TReliefSettings& settings, const TPicture8& picture) {
    const double step =
        CheckedLineStep(ParseFixed4(settings.lineStep, settings.decimalSeparator), settings);
    CheckProfileCount(step, settings, picture.Width());
    const TReal64 bound = ParseReal(settings.matrixHeight, settings.decimalSeparator);
    if (bound.Compare(0.0) < 0)
        return 0;
    const TFixed4 scale = ProfileScale(settings);
    const std::int64_t width = picture.Width();
    std::optional<THeightTable> heights;
    std::optional<TRowSteps> rowSteps;
    std::int64_t entities = 0;
    std::int64_t x = 0;
    // The same accumulation of y as the scan's, so every profile lands on the same row.
    for (double y = 0.0; bound.Compare(y) >= 0; y += step) {
        const std::int64_t row = ProfileRow(y, scale);
        if (!heights) {
            heights.emplace(ParseFixed4(settings.maxDepth, settings.decimalSeparator),
                            ReliefSign(settings));
            rowSteps.emplace(picture, *heights);
        }
        const bool rightwards = x < width;
        entities += 1 + 2 * (*rowSteps)(row, rightwards);
        x = rightwards ? width : 0;
    }
    return entities;
}

/// POINT entities of the point scans, rows 0..pictureHeight and columns 0..pictureWidth.
std::int64_t PointEntities(const TReliefSettings& settings, const TPicture8& picture,
                           int pictureWidth, int pictureHeight) {
    const std::int64_t threshold = ConvertThreshold(settings);
    const std::int64_t everyPixel =
        (std::int64_t{pictureWidth} + 1) * (std::int64_t{pictureHeight} + 1);
    if (settings.mode == TExportMode::emPixelPoints)
        ParseFixed4(settings.maxDepth, settings.decimalSeparator);
    if (settings.mode == TExportMode::emPixelPoints || threshold > kWhiteSum) {
        ParseFixed4(settings.scale, settings.decimalSeparator);
        return everyPixel;
    }
    // Beyond the picture every position is white, which no threshold up to white's sum takes.
    const int rows = std::min(picture.Height(), pictureHeight + 1);
    const int columns = std::min(picture.Width(), pictureWidth + 1);
    std::int64_t points = 0;
    for (int row = 0; row < rows; ++row) {
        const TRgb* pixels = picture.Row(row);
        for (int column = 0; column < columns; ++column)
            points += threshold > ColorSum(pixels[column]);
    }
    // The scale is converted at the first point written.
    if (points > 0)
        ParseFixed4(settings.scale, settings.decimalSeparator);
    return points;
}

}  // namespace

TDrawingSize MeasureDrawing(const TReliefSettings& settings, const TPicture8& picture,
                            int pictureWidth, int pictureHeight, std::int64_t templateCopyBytes) {
    const bool lines = settings.mode == TExportMode::emLineProfiles;
    TDrawingSize size;
    size.entities = lines ? LineEntities(settings, picture)
                          : PointEntities(settings, picture, pictureWidth, pictureHeight);
    const std::int64_t recordBytes = lines ? kLineBytes : kPointBytes;
    const std::int64_t frameBytes = templateCopyBytes + kTrailerBytes;
    // Only point sizes far beyond any real picture reach this: no file system holds 2^63 bytes.
    if (size.entities > (std::numeric_limits<std::int64_t>::max() - frameBytes) / recordBytes) {
        size.bytes = std::numeric_limits<std::int64_t>::max();
        size.exact = false;
        return size;
    }
    size.bytes = size.entities * recordBytes + frameBytes;
    return size;
}

}  // namespace relief
