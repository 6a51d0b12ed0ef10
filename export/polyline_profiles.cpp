#include "polyline_profiles.h"

#include <algorithm>

namespace relief {
namespace {

/// The vertices of one profile, written as they come. A point equal to the one before is a
/// zero-length piece of the staircase (readers drop those) and is skipped; the POLYLINE is
/// begun only at the second distinct point, since one vertex makes no curve.
class TProfileVertices {
  public:
    TProfileVertices(TDxfWriter& writer, const THeightTable& heights,
                     const THeightTexts& heightTexts, const TColumnTexts& columns,
                     const TRealText& y)
        : writer_(writer), heights_(heights), heightTexts_(heightTexts), columns_(columns), y_(y) {}

    void Add(std::int64_t column, int sum) {
        if (count_ > 0 && column == column_ && heights_[sum] == heights_[sum_])
            return;
        if (count_ == 1) {
            writer_.WritePolylineStart();
            Write(column_, sum_);
        }
        if (count_ >= 1)
            Write(column, sum);
        column_ = column;
        sum_ = sum;
        ++count_;
    }

    void Finish() {
        if (count_ > 1)
            writer_.WritePolylineEnd();
    }

  private:
    void Write(std::int64_t column, int sum) {
        writer_.WriteVertex(columns_[column], y_, heightTexts_[sum]);
    }

    TDxfWriter& writer_;
    const THeightTable& heights_;
    const THeightTexts& heightTexts_;
    const TColumnTexts& columns_;
    const TRealText& y_;
    std::int64_t count_ = 0;
    std::int64_t column_ = 0;  // the last point added
    int sum_ = 0;
};

}  // namespace

std::int64_t WritePolylineProfile(TDxfWriter& writer, const THeightTable& heights,
                                  const THeightTexts& heightTexts, const TColumnTexts& columns,
                                  const TRgb* pixels, std::int64_t width, std::int64_t x,
                                  const TRealText& y) {
    // The walk of the LINE staircase: each point where a LINE starts or ends becomes a vertex.
    auto sumAt = [pixels, width](std::int64_t column) {
        return pixels && column >= 0 && column < width ? ColorSum(pixels[column]) : kWhiteSum;
    };
    TProfileVertices vertices(writer, heights, heightTexts, columns, y);
    int previous = sumAt(x);
    vertices.Add(x, previous);
    const int direction = x >= width ? -1 : 1;
    int sum = previous;
    for (std::int64_t moves = 0; moves <= width; ++moves) {
        x += direction;
        sum = sumAt(x);
        if (heights[sum] != heights[previous]) {
            vertices.Add(x, previous);
            vertices.Add(x, sum);
        }
        previous = sum;
    }
    x = std::clamp<std::int64_t>(x, 0, width);
    vertices.Add(x, sum);
    vertices.Finish();
    return x;
}

}  // namespace relief
