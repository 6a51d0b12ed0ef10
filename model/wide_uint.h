#pragma once

#include <bit>
#include <cstdint>

// Unsigned 128-bit integers for the software extended real: the compiler's own where it has
// one, two 64-bit halves elsewhere (MSVC). Both sides offer the same free functions, so the
// arithmetic is written once; the tests hold the portable side against the native one.

namespace relief {

namespace portable128 {

struct TUint128 {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
};

constexpr TUint128 Make(std::uint64_t high, std::uint64_t low) {
    return {high, low};
}
constexpr std::uint64_t High(TUint128 value) {
    return value.high;
}
constexpr std::uint64_t Low(TUint128 value) {
    return value.low;
}
constexpr bool IsZero(TUint128 value) {
    return (value.high | value.low) == 0;
}
constexpr bool Less(TUint128 a, TUint128 b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

constexpr TUint128 Add(TUint128 a, TUint128 b) {
    const std::uint64_t low = a.low + b.low;
    return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

/// a - b, for b <= a.
constexpr TUint128 Subtract(TUint128 a, TUint128 b) {
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

/// For 0 <= bits < 128.
constexpr TUint128 ShiftLeft(TUint128 value, int bits) {
    if (bits == 0)
        return value;
    if (bits >= 64)
        return {value.low << (bits - 64), 0};
    return {value.high << bits | value.low >> (64 - bits), value.low << bits};
}

/// For 0 <= bits < 128.
constexpr TUint128 ShiftRight(TUint128 value, int bits) {
    if (bits == 0)
        return value;
    if (bits >= 64)
        return {0, value.high >> (bits - 64)};
    return {value.high >> bits, value.low >> bits | value.high << (64 - bits)};
}

/// 128 for zero.
constexpr int LeadingZeros(TUint128 value) {
    return value.high != 0 ? std::countl_zero(value.high) : 64 + std::countl_zero(value.low);
}

/// The full product of two 64-bit numbers, from four 32-bit ones.
constexpr TUint128 Multiply(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kHalf = 0xFFFFFFFF;
    const std::uint64_t lowLow = (a & kHalf) * (b & kHalf);
    const std::uint64_t lowHigh = (a & kHalf) * (b >> 32);
    const std::uint64_t highLow = (a >> 32) * (b & kHalf);
    const std::uint64_t highHigh = (a >> 32) * (b >> 32);
    const std::uint64_t middle = (lowLow >> 32) + (lowHigh & kHalf) + (highLow & kHalf);
    return {highHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
            middle << 32 | (lowLow & kHalf)};
}

/// numerator / divisor, for High(numerator) < divisor (so that the quotient fits 64 bits);
/// the remainder goes to `remainder`. Two steps of long division by 32-bit digits of the
/// normalised divisor (Knuth's algorithm D).
constexpr std::uint64_t Divide(TUint128 numerator, std::uint64_t divisor,
                               std::uint64_t& remainder) {
    constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
    const int shift = std::countl_zero(divisor);
    const std::uint64_t d = divisor << shift;
    const std::uint64_t dHigh = d >> 32;
    const std::uint64_t dLow = d & (kBase - 1);
    const TUint128 n = ShiftLeft(numerator, shift);  // High(numerator) < divisor: nothing lost
    const std::uint64_t nLow1 = n.low >> 32;
    const std::uint64_t nLow0 = n.low & (kBase - 1);

    auto digit = [&](std::uint64_t top, std::uint64_t next) {
        std::uint64_t q = top / dHigh;
        std::uint64_t rest = top - q * dHigh;
        while (q >= kBase || q * dLow > (rest << 32 | next)) {
            --q;
            rest += dHigh;
            if (rest >= kBase)
                break;
        }
        return q;
    };
    const std::uint64_t q1 = digit(n.high, nLow1);
    const std::uint64_t middle = (n.high << 32 | nLow1) - q1 * d;
    const std::uint64_t q0 = digit(middle, nLow0);
    remainder = ((middle << 32 | nLow0) - q0 * d) >> shift;
    return q1 << 32 | q0;
}

}  // namespace portable128

#if defined(__SIZEOF_INT128__)
namespace native128 {

__extension__ typedef unsigned __int128 TUint128;

constexpr TUint128 Make(std::uint64_t high, std::uint64_t low) {
    return TUint128{high} << 64 | low;
}
constexpr std::uint64_t High(TUint128 value) {
    return static_cast<std::uint64_t>(value >> 64);
}
constexpr std::uint64_t Low(TUint128 value) {
    return static_cast<std::uint64_t>(value);
}
constexpr bool IsZero(TUint128 value) {
    return value == 0;
}
constexpr bool Less(TUint128 a, TUint128 b) {
    return a < b;
}
constexpr TUint128 Add(TUint128 a, TUint128 b) {
    return a + b;
}
constexpr TUint128 Subtract(TUint128 a, TUint128 b) {
    return a - b;
}
constexpr TUint128 ShiftLeft(TUint128 value, int bits) {
    return value << bits;
}
constexpr TUint128 ShiftRight(TUint128 value, int bits) {
    return value >> bits;
}
constexpr int LeadingZeros(TUint128 value) {
    return High(value) != 0 ? std::countl_zero(High(value)) : 64 + std::countl_zero(Low(value));
}
constexpr TUint128 Multiply(std::uint64_t a, std::uint64_t b) {
    return TUint128{a} * b;
}
constexpr std::uint64_t Divide(TUint128 numerator, std::uint64_t divisor,
                               std::uint64_t& remainder) {
    const auto quotient = static_cast<std::uint64_t>(numerator / divisor);
    remainder = Low(numerator) - quotient * divisor;
    return quotient;
}

}  // namespace native128
#endif

// RELIEFDXF_PORTABLE_UINT128 runs the portable side where the compiler has its own, so that
// the whole program can be checked with it.
#if defined(__SIZEOF_INT128__) && !defined(RELIEFDXF_PORTABLE_UINT128)
namespace wide128 = native128;
#else
namespace wide128 = portable128;
#endif

}  // namespace relief
