#pragma once

namespace relief::bench {

/// Times the choice of a profile's pixel row with the software extended type against the
/// x87's own arithmetic, over a million profile positions: medians of `repeat` pairs, per row
/// and as a ratio.
void TimeProfileRows(int repeat);

}  // namespace relief::bench
