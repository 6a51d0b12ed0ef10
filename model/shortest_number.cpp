#include "shortest_number.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "big_number.h"
#include "errors.h"

namespace relief {
namespace {

/// Digits after the point that no text of `value` can do with fewer of: a multiple of
/// 10^-d within a rounding step of a value below 10^-(d+1) cannot exist. Worked out from the
/// binary exponent alone (log10 2 taken a little low), so that every platform starts alike.
int FewestFractionDigits(std::int64_t topBitExponent) {
    if (topBitExponent >= -1)
        return 0;
    return static_cast<int>(std::max<std::int64_t>(0, -(topBitExponent + 1) * 30102 / 100000 - 2));
}

/// number / 2^bits rounded down; `exact` tells whether nothing was dropped.
TBigNumber ShiftedDown(const TBigNumber& number, std::int64_t bits, bool& exact) {
    exact = !number.AnyBitBelow(bits);
    TBigNumber shifted = number;
    shifted.ShiftRight(bits);
    return shifted;
}

}  // namespace

std::string FormatShortest(double value) {
    if (!std::isfinite(value)) {
        throw TConversionError("a coordinate is not a finite number and cannot be written",
                               {TSettingField::sfNone, TConversionProblem::cpNotFinite, ""});
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string text = bits >> 63 != 0 ? "-" : "";
    const auto field = static_cast<std::int64_t>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (field == 0 && fraction == 0)
        return text + "0";
    // |value| = mantissa x 2^exponent.
    const std::uint64_t mantissa = field == 0 ? fraction : fraction | std::uint64_t{1} << 52;
    const std::int64_t exponent = field == 0 ? -1074 : field - 1075;

    // A text reads back as the value when it lies between the midpoints to the neighbouring
    // doubles; on a midpoint itself, when the value's mantissa is even (ties go to even).
    // Just above a power of two the lower neighbour is half as far as the upper one.
    const bool closerBelow = fraction == 0 && field > 1;
    const bool midpointsReadBack = mantissa % 2 == 0;
    // Everything counted in units of 2^-shift, so that the midpoints are whole.
    const std::int64_t shift = std::max<std::int64_t>(0, 2 - exponent);
    TBigNumber center(mantissa);
    center.ShiftLeft(exponent + shift);
    TBigNumber high = center;
    TBigNumber halfStep(1);
    halfStep.ShiftLeft(exponent + shift - 1);
    high.Add(halfStep);
    TBigNumber low = center;
    TBigNumber halfStepBelow(1);
    halfStepBelow.ShiftLeft(exponent + shift - (closerBelow ? 2 : 1));
    low.Subtract(halfStepBelow);

    const std::int64_t topBit =
        exponent + static_cast<std::int64_t>(TBigNumber(mantissa).BitLength()) - 1;
    int digits = FewestFractionDigits(topBit);
    center.MultiplyByPower(10, digits);
    low.MultiplyByPower(10, digits);
    high.MultiplyByPower(10, digits);
    // The fewest digits after the point for which some multiple of 10^-digits reads back;
    // with `digits` the value itself is such a multiple once 10^digits x 2^-shift is whole.
    for (;; ++digits, center.MultiplyAdd(10, 0), low.MultiplyAdd(10, 0), high.MultiplyAdd(10, 0)) {
        bool exact = false;
        TBigNumber first = ShiftedDown(low, shift, exact);
        if (!exact || !midpointsReadBack)
            first.Add(TBigNumber(1));
        TBigNumber last = ShiftedDown(high, shift, exact);
        if (exact && !midpointsReadBack)
            last.Subtract(TBigNumber(1));
        if (Compare(first, last) > 0)
            continue;

        // Of the candidates, the one nearest the value, a tie going to the even last digit. From
        // 2^53 up every double is whole and the value itself is a candidate: its own digits,
        // even where a whole number one digit shorter would read back as well (1E20 is
        // "100000000000000000000", not twenty nines), as the standard library writes it.
        TBigNumber nearest = ShiftedDown(center, shift, exact);
        const bool half = shift > 0 && center.Bit(shift - 1);
        if (half && (center.AnyBitBelow(shift - 1) || nearest.IsOdd()))
            nearest.Add(TBigNumber(1));
        if (Compare(nearest, first) < 0)
            nearest = first;
        if (Compare(nearest, last) > 0)
            nearest = last;

        std::string decimal = nearest.Decimal();
        const auto fractionDigits = static_cast<std::size_t>(digits);
        if (fractionDigits > 0) {
            if (decimal.size() <= fractionDigits)
                decimal.insert(0, fractionDigits + 1 - decimal.size(), '0');
            decimal.insert(decimal.size() - fractionDigits, 1, '.');
        }
        return text + decimal;
    }
}

std::string FormatTenThousandths(std::int64_t count) {
    std::string text = count < 0 ? "-" : "";
    // The magnitude of any count below 10^15 fits; so does that of the most negative count.
    const std::uint64_t magnitude = count < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(count)
                                              : static_cast<std::uint64_t>(count);
    std::string digits = std::to_string(magnitude);
    if (digits.size() < 5)
        digits.insert(0, 5 - digits.size(), '0');
    std::string fraction = digits.substr(digits.size() - 4);
    fraction.erase(fraction.find_last_not_of('0') + 1);
    text += digits.substr(0, digits.size() - 4);
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

}  // namespace relief
