#include "soft_extended.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "big_number.h"
#include "wide_uint.h"

namespace relief {
namespace {

using wide128::TUint128;

// |value| = mantissa x 2^exponent with the mantissa's top bit set: the largest exponent of a
// finite extended, and the weight of the lowest bit of its subnormals.
constexpr std::int64_t kMaxExponent = 16383 - 63;
constexpr std::int64_t kLowestBit = -16382 - 63;
// The same for a double, its 53-bit mantissa held at the top of 64 bits.
constexpr std::int64_t kDoubleMaxExponent = 1023 - 63;
constexpr std::int64_t kDoubleLowestBit = -1074;

/// A magnitude rounded to a number of bits: mantissa x 2^exponent, the mantissa's top bit set,
/// or zero.
struct TRounded {
    std::uint64_t mantissa = 0;
    std::int64_t exponent = 0;
};

/// Whether any bit below `bit` (0 to 127) is set.
bool AnyBitBelow(TUint128 value, std::int64_t bit) {
    return bit > 0 && !wide128::IsZero(wide128::ShiftLeft(value, static_cast<int>(128 - bit)));
}

/// wide x 2^exponent (wide not zero) rounded to `precision` bits, none below 2^lowestBit
/// (where subnormals lose precision), ties to even. The caller sees to overflow.
TRounded RoundMagnitude(TUint128 wide, std::int64_t exponent, int precision,
                        std::int64_t lowestBit) {
    const int leadingZeros = wide128::LeadingZeros(wide);
    wide = wide128::ShiftLeft(wide, leadingZeros);
    exponent -= leadingZeros;  // the top bit is bit 127 now
    std::int64_t kept = std::max(exponent + 128 - precision, lowestBit);  // the result's lowest bit
    const std::int64_t dropped = kept - exponent;                         // at least 64
    if (dropped > 128)
        return {};  // below half the smallest step
    std::uint64_t mantissa =
        dropped == 128 ? 0 : wide128::Low(wide128::ShiftRight(wide, static_cast<int>(dropped)));
    const bool half =
        (wide128::Low(wide128::ShiftRight(wide, static_cast<int>(dropped - 1))) & 1) != 0;
    if (half && (AnyBitBelow(wide, dropped - 1) || (mantissa & 1) != 0)) {
        if (++mantissa == 0) {  // carried out of 64 bits
            mantissa = std::uint64_t{1} << 63;
            ++kept;
        }
    }
    if (mantissa == 0)
        return {};
    const int shift = std::countl_zero(mantissa);  // a subnormal's, or a 53-bit mantissa's
    return {mantissa << shift, kept - shift};
}

/// 10^count.
constexpr std::uint64_t PowerOfTen(int count) {
    std::uint64_t power = 1;
    for (int i = 0; i < count; ++i)
        power *= 10;
    return power;
}

}  // namespace

TSoftExtended::TSoftExtended(double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    negative_ = (bits >> 63) != 0;
    const auto biased = static_cast<std::int32_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) {
        kind_ = fraction == 0 ? TKind::kInfinite : TKind::kNaN;
        return;
    }
    if (biased == 0 && fraction == 0)
        return;
    // A subnormal double has the smallest normal's exponent and no implicit bit.
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const int shift = std::countl_zero(mantissa);
    kind_ = TKind::kFinite;
    mantissa_ = mantissa << shift;
    exponent_ = std::max(biased, 1) - 1075 - shift;
}

TSoftExtended::TSoftExtended(const TReal64& value) {
    *this =
        value.mantissa == 0 ? TSoftExtended() : Rounded(false, 0, value.mantissa, value.exponent);
    negative_ = value.negative;
}

TSoftExtended::operator double() const {
    if (kind_ == TKind::kNaN)
        return std::numeric_limits<double>::quiet_NaN();
    const double sign = negative_ ? -1.0 : 1.0;
    if (kind_ == TKind::kInfinite)
        return sign * std::numeric_limits<double>::infinity();
    if (kind_ == TKind::kZero)
        return sign * 0.0;
    const TRounded rounded =
        RoundMagnitude(wide128::Make(0, mantissa_), exponent_, 53, kDoubleLowestBit);
    if (rounded.mantissa == 0)
        return sign * 0.0;
    if (rounded.exponent > kDoubleMaxExponent)
        return sign * std::numeric_limits<double>::infinity();
    // The top bit's weight decides between a normal double and a subnormal one.
    const std::int64_t top = rounded.exponent + 63;
    std::uint64_t bits = negative_ ? std::uint64_t{1} << 63 : 0;
    if (top >= -1022) {
        bits |= static_cast<std::uint64_t>(top + 1023) << 52;
        bits |= (rounded.mantissa >> 11) & ((std::uint64_t{1} << 52) - 1);
    } else {
        bits |= rounded.mantissa >> (kDoubleLowestBit - rounded.exponent);
    }
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

TSoftExtended::operator std::int64_t() const {
    constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();
    if (kind_ == TKind::kZero)
        return 0;
    if (kind_ != TKind::kFinite || exponent_ >= 0)
        return kIndefinite;  // not finite, or at least 2^63 in magnitude
    if (exponent_ <= -64)
        return 0;
    const auto magnitude = static_cast<std::int64_t>(mantissa_ >> -exponent_);
    return negative_ ? -magnitude : magnitude;
}

TSoftExtended TSoftExtended::Rounded(bool negative, std::uint64_t wideHigh, std::uint64_t wideLow,
                                     std::int64_t exponent) {
    const TRounded rounded =
        RoundMagnitude(wide128::Make(wideHigh, wideLow), exponent, 64, kLowestBit);
    if (rounded.mantissa == 0)
        return {TKind::kZero, negative, 0, 0};
    if (rounded.exponent > kMaxExponent)
        return {TKind::kInfinite, negative, 0, 0};
    return {TKind::kFinite, negative, rounded.mantissa,
            static_cast<std::int32_t>(rounded.exponent)};
}

int TSoftExtended::Order(TSoftExtended a, TSoftExtended b) {
    if (a.kind_ == TKind::kNaN || b.kind_ == TKind::kNaN)
        return 2;
    auto sign = [](const TSoftExtended& value) {
        return value.kind_ == TKind::kZero ? 0 : (value.negative_ ? -1 : 1);
    };
    const int signA = sign(a);
    const int signB = sign(b);
    if (signA != signB)
        return signA < signB ? -1 : 1;
    if (signA == 0)
        return 0;
    // One sign, both non-zero: infinity lies above every finite magnitude, and finite
    // magnitudes with their top bits set order by exponent, then mantissa.
    int magnitude = 0;
    if (a.kind_ != b.kind_)
        magnitude = a.kind_ == TKind::kInfinite ? 1 : -1;
    else if (a.kind_ == TKind::kFinite && a.exponent_ != b.exponent_)
        magnitude = a.exponent_ < b.exponent_ ? -1 : 1;
    else if (a.kind_ == TKind::kFinite && a.mantissa_ != b.mantissa_)
        magnitude = a.mantissa_ < b.mantissa_ ? -1 : 1;
    return signA * magnitude;
}

TSoftExtended operator+(TSoftExtended a, TSoftExtended b) {
    using TKind = TSoftExtended::TKind;
    if (a.kind_ == TKind::kNaN || b.kind_ == TKind::kNaN)
        return TSoftExtended::NaN();
    if (a.kind_ == TKind::kInfinite) {
        const bool opposite = b.kind_ == TKind::kInfinite && a.negative_ != b.negative_;
        return opposite ? TSoftExtended::NaN() : a;
    }
    if (b.kind_ == TKind::kInfinite)
        return b;
    if (a.kind_ == TKind::kZero && b.kind_ == TKind::kZero)
        return {TKind::kZero, a.negative_ && b.negative_, 0, 0};
    if (a.kind_ == TKind::kZero)
        return b;
    if (b.kind_ == TKind::kZero)
        return a;

    if (a.exponent_ < b.exponent_ || (a.exponent_ == b.exponent_ && a.mantissa_ < b.mantissa_))
        std::swap(a, b);  // a has the larger magnitude
    // 62 spare bits below a's mantissa (and two above for a carry) hold b exactly up to a gap
    // of 62; beyond, b's lost bits only matter as one sticky bit far below the rounding.
    const TUint128 larger = wide128::ShiftLeft(wide128::Make(0, a.mantissa_), 62);
    const TUint128 smaller = wide128::ShiftLeft(wide128::Make(0, b.mantissa_), 62);
    const std::int64_t gap = std::int64_t{a.exponent_} - b.exponent_;
    TUint128 aligned = wide128::Make(0, 1);
    if (gap < 126) {
        aligned = wide128::ShiftRight(smaller, static_cast<int>(gap));
        if (AnyBitBelow(smaller, gap))
            aligned = wide128::Make(wide128::High(aligned), wide128::Low(aligned) | 1);
    }
    const TUint128 sum = a.negative_ == b.negative_ ? wide128::Add(larger, aligned)
                                                    : wide128::Subtract(larger, aligned);
    if (wide128::IsZero(sum))
        return {};  // x - x is +0 when rounding to nearest
    return TSoftExtended::Rounded(a.negative_, wide128::High(sum), wide128::Low(sum),
                                  std::int64_t{a.exponent_} - 62);
}

TSoftExtended operator*(TSoftExtended a, TSoftExtended b) {
    using TKind = TSoftExtended::TKind;
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == TKind::kNaN || b.kind_ == TKind::kNaN)
        return TSoftExtended::NaN();
    if (a.kind_ == TKind::kInfinite || b.kind_ == TKind::kInfinite) {
        if (a.kind_ == TKind::kZero || b.kind_ == TKind::kZero)
            return TSoftExtended::NaN();
        return {TKind::kInfinite, negative, 0, 0};
    }
    if (a.kind_ == TKind::kZero || b.kind_ == TKind::kZero)
        return {TKind::kZero, negative, 0, 0};
    const TUint128 product = wide128::Multiply(a.mantissa_, b.mantissa_);
    return TSoftExtended::Rounded(negative, wide128::High(product), wide128::Low(product),
                                  std::int64_t{a.exponent_} + b.exponent_);
}

TSoftExtended operator/(TSoftExtended a, TSoftExtended b) {
    using TKind = TSoftExtended::TKind;
    const bool negative = a.negative_ != b.negative_;
    const bool bothInfiniteOrZero =
        a.kind_ == b.kind_ && (a.kind_ == TKind::kInfinite || a.kind_ == TKind::kZero);
    if (a.kind_ == TKind::kNaN || b.kind_ == TKind::kNaN || bothInfiniteOrZero)
        return TSoftExtended::NaN();
    if (a.kind_ == TKind::kInfinite || b.kind_ == TKind::kZero)
        return {TKind::kInfinite, negative, 0, 0};
    if (a.kind_ == TKind::kZero || b.kind_ == TKind::kInfinite)
        return {TKind::kZero, negative, 0, 0};
    // One 64-bit step of long division gives the 64 bits of the mantissa; of what is left,
    // rounding needs only whether it is above, at or below half the divisor, which two bits
    // below the quotient tell. Halving a dividend not below the divisor keeps the quotient
    // within 64 bits.
    const bool halve = a.mantissa_ >= b.mantissa_;
    const TUint128 dividend =
        halve ? wide128::Make(a.mantissa_ >> 1, a.mantissa_ << 63) : wide128::Make(a.mantissa_, 0);
    std::uint64_t remainder = 0;
    const std::uint64_t quotient = wide128::Divide(dividend, b.mantissa_, remainder);
    const std::uint64_t rest = b.mantissa_ - remainder;  // remainder >= rest: at least half
    std::uint64_t below = remainder >= rest ? std::uint64_t{1} << 63 : 0;
    if (remainder != 0 && remainder != rest)
        below |= 1;
    return TSoftExtended::Rounded(negative, quotient, below,
                                  std::int64_t{a.exponent_} - b.exponent_ - 128 + (halve ? 1 : 0));
}

TSoftExtended Floor(TSoftExtended value) {
    using TKind = TSoftExtended::TKind;
    if (value.kind_ != TKind::kFinite || value.exponent_ >= 0)
        return value;  // zero, not finite, or a whole number already
    if (value.exponent_ <= -64)
        return value.negative_ ? TSoftExtended(-1) : TSoftExtended();  // |value| < 1
    const int fractionBits = -value.exponent_;
    const std::uint64_t fraction = value.mantissa_ & ((std::uint64_t{1} << fractionBits) - 1);
    if (fraction == 0)
        return value;
    value.mantissa_ -= fraction;
    if (value.negative_) {
        value.mantissa_ += std::uint64_t{1} << fractionBits;
        if (value.mantissa_ == 0) {  // carried out of 64 bits: a power of two
            value.mantissa_ = std::uint64_t{1} << 63;
            ++value.exponent_;
        }
    }
    return value;
}

TFifteenDigits FifteenDigits(TSoftExtended value) {
    // |value| = m x 2^e. With k its decimal exponent, |value| x 10^(14 - k) = m x 5^p x 2^(e + p)
    // for p = 14 - k has 15 digits before the point: an exact division of two integers, then
    // rounding on the remainder. k starts from the binary exponent and is corrected.
    constexpr std::uint64_t kLowest = PowerOfTen(14);
    constexpr std::uint64_t kAbove = PowerOfTen(15);
    const TReal64 finite = value.Finite();
    constexpr double kLog10Of2 = 0.30102999566398120;
    int k = static_cast<int>(std::floor((finite.exponent + 63) * kLog10Of2));
    for (;;) {
        const std::int64_t p = 14 - std::int64_t{k};
        const std::int64_t twos = finite.exponent + p;
        TBigNumber numerator(finite.mantissa);
        TBigNumber denominator(1);
        (p >= 0 ? numerator : denominator).MultiplyByPower(5, p >= 0 ? p : -p);
        (twos >= 0 ? numerator : denominator).ShiftLeft(twos >= 0 ? twos : -twos);
        const std::uint64_t digits = numerator.TakeQuotient(denominator).BitsFrom(0);
        if (digits >= kAbove) {
            ++k;
            continue;
        }
        if (digits < kLowest) {
            --k;
            continue;
        }
        numerator.ShiftLeft(1);  // twice the remainder, against the denominator: the half
        const int half = Compare(numerator, denominator);
        std::uint64_t rounded = digits;
        if (half > 0 || (half == 0 && (digits & 1) != 0))
            ++rounded;
        if (rounded == kAbove)
            return {kLowest, k + 1};
        return {rounded, k};
    }
}

}  // namespace relief
