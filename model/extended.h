#pragma once

#include <concepts>

#include "real64.h"
#include "soft_extended.h"
#include "x87_extended.h"

// TExtended, the reals the rules compute at x87 extended precision: the processor's own where
// it has that format, the software type elsewhere (ARM64, WebAssembly, MSVC) or when the build
// asks for it (RELIEFDXF_SOFT_EXTENDED), with the same bits either way.

namespace relief {

#if defined(RELIEFDXF_HAS_X87) && !defined(RELIEFDXF_SOFT_EXTENDED)
using TExtended = long double;
using x87::Abs;
using x87::FifteenDigits;
using x87::Floor;
using x87::IsInfinite;
using x87::IsNaN;

/// The extended holding the value exactly.
inline TExtended ExtendedOf(const TReal64& value) {
    return value.ToLongDouble();
}
#else
using TExtended = TSoftExtended;

/// The extended holding the value exactly.
inline TExtended ExtendedOf(const TReal64& value) {
    return TSoftExtended(value);
}
#endif

/// TExtended or either of its forms, for the few places that compare the two.
template <typename T>
concept ExtendedForm = std::same_as<T, TSoftExtended>
#ifdef RELIEFDXF_HAS_X87
    || std::same_as<T, long double>
#endif
    ;

}  // namespace relief
