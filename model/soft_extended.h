#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <type_traits>

#include "real64.h"

namespace relief {

/// A real with the values and rounding of the x87's extended format: a 64-bit mantissa,
/// exponents down to subnormals of 2^-16445 and up to 2^16384, every result rounded to the
/// nearest with ties to even, overflow to infinity. Worked out with integers, so that every
/// processor gives the same bits. A NaN keeps no payload.
class TSoftExtended {
  public:
    /// +0.
    constexpr TSoftExtended() = default;
    /// Exact.
    TSoftExtended(double value);
    /// Exact: every 64-bit integer fits the mantissa.
    template <std::integral T>
    constexpr TSoftExtended(T value) {
        std::uint64_t magnitude = static_cast<std::uint64_t>(value);
        if constexpr (std::is_signed_v<T>) {
            if (value < 0) {
                negative_ = true;
                magnitude = 0 - magnitude;
            }
        }
        if (magnitude == 0)
            return;
        const int shift = std::countl_zero(magnitude);
        kind_ = TKind::kFinite;
        mantissa_ = magnitude << shift;
        exponent_ = -shift;
    }
    /// A long double would arrive through a double, rounded: refused.
    TSoftExtended(long double) = delete;
    /// Exact for every value an extended holds (a TReal64 that DecimalToReal64 gives);
    /// others are rounded.
    explicit TSoftExtended(const TReal64& value);

    static constexpr TSoftExtended Infinity() { return {TKind::kInfinite, false, 0, 0}; }
    static constexpr TSoftExtended NaN() { return {TKind::kNaN, false, 0, 0}; }

    /// The nearest double, ties to even; subnormal doubles below the normal range, infinity
    /// above the largest.
    explicit operator double() const;
    /// Truncated towards zero; out of range or NaN, the lowest int64 (as the x87 stores it).
    explicit operator std::int64_t() const;

    bool IsNaN() const { return kind_ == TKind::kNaN; }
    bool IsInfinite() const { return kind_ == TKind::kInfinite; }
    /// The sign bit (set for -0 too).
    bool IsNegative() const { return negative_; }
    /// A finite value as mantissa x 2^exponent, the mantissa's top bit set unless it is zero.
    TReal64 Finite() const { return {negative_, mantissa_, exponent_}; }

    friend TSoftExtended operator-(TSoftExtended value) {
        value.negative_ = !value.negative_;
        return value;
    }
    friend TSoftExtended operator+(TSoftExtended a, TSoftExtended b);
    friend TSoftExtended operator-(TSoftExtended a, TSoftExtended b) { return a + -b; }
    friend TSoftExtended operator*(TSoftExtended a, TSoftExtended b);
    friend TSoftExtended operator/(TSoftExtended a, TSoftExtended b);
    TSoftExtended& operator+=(TSoftExtended other) { return *this = *this + other; }

    /// Comparisons as IEEE orders reals: -0 equals +0, NaN is unordered with everything.
    friend bool operator==(TSoftExtended a, TSoftExtended b) { return Order(a, b) == 0; }
    friend bool operator<(TSoftExtended a, TSoftExtended b) { return Order(a, b) == -1; }
    friend bool operator<=(TSoftExtended a, TSoftExtended b) {
        const int order = Order(a, b);
        return order == -1 || order == 0;
    }
    friend bool operator>(TSoftExtended a, TSoftExtended b) { return b < a; }
    friend bool operator>=(TSoftExtended a, TSoftExtended b) { return b <= a; }

    /// The largest integer not above the value (-0.5 gives -1, -0 stays -0).
    friend TSoftExtended Floor(TSoftExtended value);
    friend TSoftExtended Abs(TSoftExtended value) {
        value.negative_ = false;
        return value;
    }

  private:
    enum class TKind : std::uint8_t { kZero, kFinite, kInfinite, kNaN };

    constexpr TSoftExtended(TKind kind, bool negative, std::uint64_t mantissa,
                            std::int32_t exponent)
        : mantissa_(mantissa), exponent_(exponent), kind_(kind), negative_(negative) {}

    /// The extended nearest to `wide` x 2^exponent (wide: an unsigned 128-bit integer in two
    /// halves, not zero).
    static TSoftExtended Rounded(bool negative, std::uint64_t wideHigh, std::uint64_t wideLow,
                                 std::int64_t exponent);
    /// -1, 0, 1 as a is below, equal to, above b; 2 when either is NaN.
    static int Order(TSoftExtended a, TSoftExtended b);

    // Finite: |value| = mantissa_ x 2^exponent_ with the mantissa's top bit set (a subnormal
    // value too: its low bits are zero). In this order the value fits 16 bytes, which pass in
    // two registers.
    std::uint64_t mantissa_ = 0;
    std::int32_t exponent_ = 0;
    TKind kind_ = TKind::kZero;
    bool negative_ = false;
};

/// A non-zero finite |value| rounded to 15 significant decimal digits (ties to even):
/// digits x 10^(exponent10 - 14), 10^14 <= digits < 10^15.
struct TFifteenDigits {
    std::uint64_t digits = 0;
    int exponent10 = 0;
};

/// |value| to 15 significant digits, exactly rounded; value is finite and not zero.
TFifteenDigits FifteenDigits(TSoftExtended value);

inline bool IsNaN(TSoftExtended value) {
    return value.IsNaN();
}
inline bool IsInfinite(TSoftExtended value) {
    return value.IsInfinite();
}

}  // namespace relief
