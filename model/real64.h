#pragma once

#include <cstdint>
#include <string_view>

namespace relief {

/// A real with a 64-bit mantissa, as x87 extended precision holds it, kept exactly on every
/// platform (where long double is shorter, it cannot hold such a value): |value| = mantissa x
/// 2^exponent, the mantissa's top bit set unless the value is subnormal or zero.
struct TReal64 {
    bool negative = false;
    std::uint64_t mantissa = 0;
    std::int32_t exponent = 0;

    bool IsZero() const { return mantissa == 0; }
    /// -1, 0 or 1 as this value is below, equal to or above `value` (a finite double), exactly.
    int Compare(double value) const;
    /// The largest finite double not above this value (the most negative double when none is).
    double LargestDoubleNotAbove() const;
    /// The value as a long double (exact where long double has a 64-bit mantissa).
    long double ToLongDouble() const;
};

/// Overflow of a conversion to TReal64.
struct TReal64Overflow {};

/// 0.digits x 10^exponent10, rounded to the nearest TReal64 (ties to even, subnormal below
/// the normal range); `digits` are decimal digits without leading or trailing zeros (empty
/// for zero). Above the largest extended, TReal64Overflow is thrown.
TReal64 DecimalToReal64(bool negative, std::string_view digits, std::int64_t exponent10);

}  // namespace relief
