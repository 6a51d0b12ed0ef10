#pragma once

#include <cstdint>

#include "dxf_writer.h"
#include "scan_heights.h"
#include "scan_texts.h"

namespace relief {

/// Writes the profile of the row `pixels` (null: outside the picture, all white) at Y text `y`,
/// starting at column `x`, as one 3D POLYLINE through every point the LINE staircase of the
/// same profile passes through, in its order, without repeating a point; a profile that never
/// leaves its first point writes nothing. Returns the column where the profile ends.
std::int64_t WritePolylineProfile(TDxfWriter& writer, const THeightTable& heights,
                                  const THeightTexts& heightTexts, const TColumnTexts& columns,
                                  const TRgb* pixels, std::int64_t width, std::int64_t x,
                                  const TRealText& y);

}  // namespace relief
