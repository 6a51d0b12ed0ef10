#include "heights.h"

#include "picture.h"

namespace relief {

double PixelHeight(int colorSum, TFixed4 maxDepth, int reliefSign) {
    // D is count / 10000, so D x (765 - S) x sign / 765 is count x (765 - S) x sign divided
    // once by 765 x 10000: exact products, one rounding, and IEEE signs of zero (a concave
    // white is -0.0, which the writer shows with its minus).
    const double depth = static_cast<double>(maxDepth.count);
    return depth * (kWhiteSum - colorSum) * reliefSign / (kWhiteSum * 10000.0);
}

double PreviewHeight(int colorSum, TFixed4 maxDepth, bool convex) {
    const TExtended depth = maxDepth.ToExtended();
    const TExtended value = convex ? -(depth * colorSum / kWhiteSum)
                                   : -(depth - depth * (TExtended(colorSum) / kWhiteSum));
    // The extended nearest 0.01, not the double: the two round the hundredths differently.
    const TExtended hundredth = ExtendedOf(ParseReal("0.01", "."));
    const std::optional<std::int64_t> hundredths = RoundHalfEven(value / hundredth);
    return static_cast<double>(TExtended(hundredths.value_or(0)) * hundredth);
}

}  // namespace relief
