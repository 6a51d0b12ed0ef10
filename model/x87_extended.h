#pragma once

#include <cfloat>

#include "soft_extended.h"

// Where long double is the x87's extended format (x86 with GCC or Clang, MinGW included), the
// processor's own arithmetic, with the functions the software type offers.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define RELIEFDXF_HAS_X87 1

#include <cmath>

namespace relief::x87 {

inline long double Floor(long double value) {
    return std::floor(value);
}
inline long double Abs(long double value) {
    return std::fabs(value);
}
inline bool IsNaN(long double value) {
    return std::isnan(value);
}
inline bool IsInfinite(long double value) {
    return std::isinf(value);
}
/// |value| to 15 significant digits, exactly rounded; value is finite and not zero.
TFifteenDigits FifteenDigits(long double value);

}  // namespace relief::x87

#endif
