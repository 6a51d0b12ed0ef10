#include "point_scans.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "errors.h"
#include "scan_texts.h"

namespace relief {
namespace {

// Records handed to the writer at a time: each write call carries about a mebibyte, which the
// system takes at a lower cost per byte than smaller calls.
constexpr std::size_t kRunRecords = (std::size_t{1} << 20) / dxf_records::kPointSize;

/// The colour sums of one row of the scan: the picture's pixels, white beyond its edges.
class TRowSums {
  public:
    TRowSums(const TPicture8& picture, std::int64_t row, std::int64_t lastColumn)
        : pixels_(row < picture.Height() ? picture.Row(static_cast<int>(row)) : nullptr),
          inside_(pixels_ ? std::min<std::int64_t>(picture.Width(), lastColumn + 1) : 0) {}
    int operator[](std::int64_t column) const {
        return column < inside_ ? ColorSum(pixels_[column]) : kWhiteSum;
    }

  private:
    const TRgb* pixels_;
    std::int64_t inside_;
};

/// The Y of a row. Rows are spaced by the scale like columns, so the points line up with the
/// line profiles of the same picture.
TRealText RowY(TDxfWriter& writer, std::int64_t row) {
    return writer.YText(ScaledCoordinate(writer.Scale(), static_cast<double>(row)));
}

/// Tells the progress observer that `row` of rows 0..lastRow is done.
void ReportRow(TExportProgress* progress, std::int64_t row, std::int64_t lastRow,
               const TDxfWriter& writer) {
    if (progress)
        progress->Advance(static_cast<double>(row + 1) / static_cast<double>(lastRow + 1),
                          writer.BytesWritten());
}

/// Lays the Y and Z texts of `count` records from `record` on: Z at the height of each pixel's
/// colour sum, white's for the `count` - `inside` records past the picture's edge.
void LayHeights(char* record, std::int64_t count, const TRealText& y, const THeightTexts& heights,
                const TRgb* pixels, std::int64_t inside) {
    using dxf_records::kPointSize;
    using dxf_records::kPointYAt;
    using dxf_records::kPointZAt;
    std::int64_t i = 0;
    for (; i < inside; ++i, record += kPointSize) {
        std::memcpy(record + kPointYAt, y.chars, kDxfRealWidth);
        std::memcpy(record + kPointZAt, heights[ColorSum(pixels[i])].chars, kDxfRealWidth);
    }
    const TRealText& white = heights[kWhiteSum];
    for (; i < count; ++i, record += kPointSize) {
        std::memcpy(record + kPointYAt, y.chars, kDxfRealWidth);
        std::memcpy(record + kPointZAt, white.chars, kDxfRealWidth);
    }
}

/// A point for every pixel at the height of its colour sum. Every row has the same layout, so
/// the records of whole rows are laid out once and each row rewrites only its Y and Z texts;
/// rows wider than a run also rewrite their X.
void ExportEveryPixel(TDxfWriter& writer, const TPicture8& picture, int pictureWidth,
                      int pictureHeight, const THeightTexts& heights, TExportProgress* progress,
                      const TRowsArrival* arrival) {
    const std::int64_t count = std::int64_t{pictureWidth} + 1;
    const TColumnTexts columns(writer, 0, pictureWidth);
    const bool wholeRows = count <= static_cast<std::int64_t>(kRunRecords);
    TPointRun points(wholeRows ? (kRunRecords + count - 1) / count * count : kRunRecords);
    if (wholeRows) {
        for (std::size_t i = 0; i < points.Count(); ++i)
            points.SetX(i, columns[static_cast<std::int64_t>(i % count)]);
    }
    const std::int64_t runRecords = static_cast<std::int64_t>(points.Count());
    std::int64_t filled = 0;
    for (std::int64_t row = 0; row <= pictureHeight; ++row) {
        const bool inPicture = row < picture.Height();
        if (arrival && inPicture)
            arrival->WaitFor(static_cast<int>(row) + 1);
        const TRgb* pixels = inPicture ? picture.Row(static_cast<int>(row)) : nullptr;
        const std::int64_t inside = inPicture ? std::min<std::int64_t>(picture.Width(), count) : 0;
        const TRealText y = RowY(writer, row);
        // The row's records in as few passes as the run allows: one when it holds whole rows.
        for (std::int64_t column = 0; column < count;) {
            const std::int64_t pass = std::min(count - column, runRecords - filled);
            if (!wholeRows) {
                for (std::int64_t i = 0; i < pass; ++i)
                    points.SetX(static_cast<std::size_t>(filled + i), columns[column + i]);
            }
            const std::int64_t passInside = std::clamp<std::int64_t>(inside - column, 0, pass);
            LayHeights(points.Record(static_cast<std::size_t>(filled)), pass, y, heights,
                       passInside > 0 ? pixels + column : nullptr, passInside);
            filled += pass;
            column += pass;
            if (filled == runRecords) {
                writer.WritePoints(points, static_cast<std::size_t>(filled));
                filled = 0;
            }
        }
        ReportRow(progress, row, pictureHeight, writer);
    }
    writer.WritePoints(points, static_cast<std::size_t>(filled));
}

}  // namespace

void ExportPoints(TDxfWriter& writer, const TReliefPlan& plan, const TPicture8& picture,
                  int pictureWidth, int pictureHeight, TExportProgress* progress,
                  const TRowsArrival* arrival) {
    const std::int64_t threshold = plan.threshold.Get();
    if (plan.mode == TExportMode::emPixelPoints) {
        const THeightTexts heights(THeightTable(plan.maxDepth.Get(), plan.reliefSign));
        ExportEveryPixel(writer, picture, pictureWidth, pictureHeight, heights, progress, arrival);
        return;
    }
    const TRealText flat = MakeRealText(0.0);
    if (threshold > kWhiteSum) {
        ExportEveryPixel(writer, picture, pictureWidth, pictureHeight, THeightTexts(flat), progress,
                         arrival);
        return;
    }
    if (arrival)
        arrival->WaitFor(picture.Height());
    // Made at the first point: an export that writes none never needs the scale.
    std::optional<TColumnTexts> columns;
    for (std::int64_t row = 0; row <= pictureHeight; ++row) {
        const TRowSums sums(picture, row, pictureWidth);
        std::optional<TRealText> y;
        for (std::int64_t column = 0; column <= pictureWidth; ++column) {
            if (!(threshold > sums[column]))
                continue;
            if (!y) {
                y = RowY(writer, row);
                if (!columns)
                    columns.emplace(writer, 0, pictureWidth);
            }
            writer.WritePoint((*columns)[column], *y, flat);
        }
        ReportRow(progress, row, pictureHeight, writer);
    }
}

}  // namespace relief
