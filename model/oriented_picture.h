#pragma once

#include "picture.h"

namespace relief {

/// The picture turned as EXIF orientation `orientation` asks, so that it stands as picture
/// viewers show it: 1 as stored, 2 mirrored left to right, 3 turned 180°, 4 mirrored top to
/// bottom, 5 mirrored about the top-left to bottom-right diagonal (transposed), 6 turned 90°
/// clockwise, 7 mirrored about the other diagonal (transversed), 8 turned 90° anticlockwise.
/// 5 to 8 swap the width and the height; any other number leaves the picture as it is.
TPicture8 Oriented(TPicture8 picture, int orientation);

}  // namespace relief
