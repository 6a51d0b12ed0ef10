#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "errors.h"
#include "extended.h"
#include "real64.h"

namespace relief {

/// A fixed-point number with exactly four decimals: a signed count of ten-thousandths.
struct TFixed4 {
    std::int64_t count = 0;

    /// The value as the nearest double.
    double ToDouble() const { return static_cast<double>(count) / 10000.0; }
    /// The value at extended precision (in TExtended, or either of its forms).
    template <typename TReal = TExtended>
    TReal ToExtended() const {
        return TReal(count) / TReal(10000);
    }
    bool IsZero() const { return count == 0; }
    /// The nearest integer, ties to even.
    std::int64_t Rounded() const;
};

/// Converts blanks, sign, digits, optional `separator` and digits, optional exponent, blanks
/// to four decimals, rounding to the nearest ten-thousandth (ties to even);
/// throws TConversionError naming the text when it is not such a number or out of range.
TFixed4 ParseFixed4(std::string_view text, std::string_view separator);

/// Whether the text is a number other than zero that ParseFixed4 rounds to zero ("0.00001",
/// "1e-300").
bool RoundsToZero(std::string_view text, std::string_view separator);

/// The same syntax as ParseFixed4, converted to the nearest real with a 64-bit mantissa and
/// no rounding to four decimals; throws TConversionError naming the text on bad syntax or
/// overflow.
TReal64 ParseReal(std::string_view text, std::string_view separator);

/// ParseFixed4 of the text typed for `field`: its conversion error names the field.
TFixed4 ParseFixed4(TSettingField field, std::string_view text, std::string_view separator);

/// ParseReal of the text typed for `field`: its conversion error names the field.
TReal64 ParseReal(TSettingField field, std::string_view text, std::string_view separator);

/// The window's notation of a number: 15 significant digits, trailing zeros dropped, plain
/// between 1E-4 and 1E15, otherwise scientific ("1E-5", "1.5E20").
std::string FormatGeneral(TExtended value, std::string_view separator);

/// Rounds to the nearest integer with ties to even; nothing when the result does not fit
/// a signed 64-bit integer or the value is not finite. TReal: TExtended, or either of its forms.
template <ExtendedForm TReal>
std::optional<std::int64_t> RoundHalfEven(TReal value) {
    // 2^63 is exact in the extended format; NaN fails both comparisons.
    const TReal limit(std::uint64_t{1} << 63);
    if (!(value >= -limit && value < limit))
        return std::nullopt;
    std::int64_t floor = static_cast<std::int64_t>(value);  // truncated: exact here
    if (value < TReal(floor))
        --floor;
    const TReal fraction = value - TReal(floor);  // exact: both share the binade's spacing
    if (fraction > TReal(0.5) || (fraction == TReal(0.5) && (floor & 1) != 0)) {
        if (floor == std::numeric_limits<std::int64_t>::max())
            return std::nullopt;
        ++floor;
    }
    return floor;
}

}  // namespace relief
