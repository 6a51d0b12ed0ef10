#include "real64.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string>

#include "big_number.h"

namespace relief {
namespace {

// Past this many significant digits only whether more follow can matter to any comparison
// with a double, so the rest is replaced by one non-zero digit.
constexpr std::size_t kDigitsKept = 1100;
// 0.1 x 10^4934 is above the largest extended; below 10^-4951, under half the smallest
// subnormal, everything rounds to zero.
constexpr std::int64_t kMaxExponent10 = 4933;
constexpr std::int64_t kMinExponent10 = -4950;
// |value| = mantissa x 2^exponent: the largest normal exponent, and the unit of subnormals.
constexpr std::int64_t kMaxExponent2 = 16383 - 63;
constexpr std::int64_t kMinExponent2 = -16382 - 63;

/// number x 2^shift rounded to 64 significant bits, or fewer where the value is subnormal (no
/// bit below 2^kMinExponent2), ties to even; `sticky` tells that the exact value lies a little
/// above number x 2^shift.
TReal64 RoundTo64Bits(bool negative, const TBigNumber& number, std::int64_t shift, bool sticky) {
    const std::int64_t dropped = std::max(number.BitLength() - 64, kMinExponent2 - shift);
    std::int64_t exponent = shift + dropped;
    std::uint64_t mantissa = 0;
    if (dropped <= 0) {
        mantissa = number.BitsFrom(0) << -dropped;
    } else {
        mantissa = number.BitsFrom(dropped);
        const bool half = number.Bit(dropped - 1);
        const bool rest = sticky || number.AnyBitBelow(dropped - 1);
        if (half && (rest || (mantissa & 1) != 0)) {
            if (++mantissa == 0) {  // carried out of 64 bits
                mantissa = std::uint64_t{1} << 63;
                ++exponent;
            }
        }
    }
    if (mantissa == 0)
        return TReal64{negative, 0, 0};
    if (exponent > kMaxExponent2)
        throw TReal64Overflow{};
    return TReal64{negative, mantissa, static_cast<std::int32_t>(exponent)};
}

}  // namespace

TReal64 DecimalToReal64(bool negative, std::string_view digits, std::int64_t exponent10) {
    if (digits.empty() || exponent10 < kMinExponent10)
        return TReal64{negative, 0, 0};
    if (exponent10 > kMaxExponent10)
        throw TReal64Overflow{};

    std::string kept(digits.substr(0, std::min(digits.size(), kDigitsKept)));
    if (digits.size() > kDigitsKept)
        kept += '1';  // what follows is not zero
    TBigNumber number = TBigNumber::FromDecimal(kept);
    const std::int64_t power =
        exponent10 - static_cast<std::int64_t>(kept.size());  // number x 10^power
    if (power >= 0) {
        number.MultiplyByPower(10, power);
        return RoundTo64Bits(negative, number, 0, false);
    }
    // number / 10^k = number / (5^k x 2^k): divide by 5^k with enough quotient bits to round.
    const std::int64_t k = -power;
    TBigNumber divisor(1);
    divisor.MultiplyByPower(5, k);
    const std::int64_t scale =
        std::max<std::int64_t>(0, divisor.BitLength() - number.BitLength() + 66);
    number.ShiftLeft(scale);
    const TBigNumber quotient = number.TakeQuotient(divisor);
    return RoundTo64Bits(negative, quotient, -scale - k, !number.IsZero());
}

int TReal64::Compare(double value) const {
    const int sign = IsZero() ? 0 : (negative ? -1 : 1);
    const int valueSign = value == 0 ? 0 : (value < 0 ? -1 : 1);
    if (sign != valueSign || sign == 0)
        return sign < valueSign ? -1 : (sign > valueSign ? 1 : 0);
    // Both non-zero with one sign: compare magnitudes as 64-bit mantissas with top bit set.
    const int leadingZeros = std::countl_zero(mantissa);  // a subnormal has some
    const std::uint64_t normalMantissa = mantissa << leadingZeros;
    const std::int64_t normalExponent = std::int64_t{exponent} - leadingZeros;
    int valueExponent = 0;
    const double fraction = std::frexp(std::fabs(value), &valueExponent);  // [0.5, 1)
    const auto valueMantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const std::int64_t e = std::int64_t{valueExponent} - 64;
    int magnitude = 0;
    if (normalExponent != e)
        magnitude = normalExponent < e ? -1 : 1;
    else if (normalMantissa != valueMantissa)
        magnitude = normalMantissa < valueMantissa ? -1 : 1;
    return negative ? -magnitude : magnitude;
}

double TReal64::LargestDoubleNotAbove() const {
    constexpr double kMax = std::numeric_limits<double>::max();
    if (Compare(kMax) >= 0)
        return kMax;
    if (Compare(-kMax) <= 0)
        return -kMax;
    double nearest = std::ldexp(static_cast<double>(mantissa), exponent);
    if (negative)
        nearest = -nearest;
    if (std::isinf(nearest))
        nearest = std::copysign(kMax, nearest);
    if (Compare(nearest) < 0)
        nearest = std::nextafter(nearest, -kMax);
    return nearest;
}

long double TReal64::ToLongDouble() const {
    const long double magnitude = std::ldexp(static_cast<long double>(mantissa), exponent);
    return negative ? -magnitude : magnitude;
}

}  // namespace relief
