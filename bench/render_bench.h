#pragma once

#include "picture.h"

namespace relief::bench {

/// Times the relief view of the picture: building its grid against one plain pass over its
/// pixels, and a frame of each mode, as a settings change draws it, against the tenth of a
/// second the view has for it. Prints medians of `repeat` runs.
void TimeRendering(const TPicture8& picture, int repeat);

}  // namespace relief::bench
