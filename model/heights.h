#pragma once

#include "numbers.h"

namespace relief {

/// The export height of a colour sum: D x (765 - S) x sign / 765 as a double; a concave
/// white gives -0.0. Equal sums give bit-identical heights.
double PixelHeight(int colorSum, TFixed4 maxDepth, int reliefSign);

/// The live preview's height, rounded to two decimals: convex -(D x S / 765),
/// concave -(D - D x (S / 765)).
double PreviewHeight(int colorSum, TFixed4 maxDepth, bool convex);

}  // namespace relief
