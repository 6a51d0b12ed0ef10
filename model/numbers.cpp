/*
 * Turns typed text into numbers and numbers back into text. Both parsers share one scanner, which
 * reduces the text to a sign, its significant digits and a power of ten; ParseFixed4 then rounds
 * that to a count of ten-thousandths in integer arithmetic, while ParseReal hands it to
 * DecimalToReal64. Failures leave as TConversionError, and the overloads that take a field add the
 * setting to it. FormatGeneral goes the other way, from fifteen digits to plain or exponent
 * notation.
 */
#include "numbers.h"

#include <cstdlib>
#include <limits>

#include "errors.h"

namespace relief {
namespace {

/// A decimal number as written: 0.digits x 10^exponent10, `digits` without leading or
/// trailing zeros, empty for zero.
struct TDecimal {
    bool negative = false;
    std::string digits;
    std::int64_t exponent10 = 0;
};

// Exponents beyond this cannot matter (every value is then out of range or zero), and
// saturating keeps the arithmetic on them from overflowing.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Applied after every exponent digit, so the next exponent * 10 + digit stays near 10^13, far
// inside 64 bits.
std::int64_t Saturate(std::int64_t value) {
    if (value > kExponentCap)
        return kExponentCap;
    if (value < -kExponentCap)
        return -kExponentCap;
    return value;
}

/// Reads the common number syntax; nothing when the text is not such a number.
std::optional<TDecimal> ScanDecimal(std::string_view text, std::string_view separator) {
    TDecimal number;
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    skipBlanks();
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        number.negative = text[i++] == '-';

    std::string mantissa;
    std::int64_t integerDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        mantissa += text[i++];
        ++integerDigits;
    }
    bool hasSeparator = false;
    if (!separator.empty() && text.substr(i).starts_with(separator)) {
        hasSeparator = true;
        i += separator.size();
        while (i < text.size() && IsDigit(text[i]))
            mantissa += text[i++];
    }
    // A separator with no digits around it passes and reads as zero, but an empty text or a lone
    // sign does not.
    if (mantissa.empty() && !hasSeparator)
        return std::nullopt;

    std::int64_t exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        // An exponent letter must be followed by a digit, so "1E" and "1E+" are rejected rather
        // than read as 1.
        if (i == text.size() || !IsDigit(text[i]))
            return std::nullopt;
        while (i < text.size() && IsDigit(text[i]))
            exponent = Saturate(exponent * 10 + (text[i++] - '0'));
        if (negativeExponent)
            exponent = -exponent;
    }
    skipBlanks();
    // Only blanks may follow the number; anything else rejects the whole text.
    if (i != text.size())
        return std::nullopt;

    const std::size_t first = mantissa.find_first_not_of('0');
    if (first == std::string::npos)
        return number;  // zero, whatever the exponent
    const std::size_t last = mantissa.find_last_not_of('0');
    number.digits = mantissa.substr(first, last - first + 1);
    // Leading zeros dropped from the mantissa lower the exponent. "0012.50" has 4 integer digits
    // and first = 2, giving digits "125" and exponent 2; "0.05" has 1 and first = 2, giving "5"
    // and exponent -1.
    number.exponent10 = Saturate(integerDigits - static_cast<std::int64_t>(first) + exponent);
    return number;
}

[[noreturn]] void ThrowNotANumber(std::string_view text) {
    const std::string quoted = QuotedText(std::string(text));
    throw TConversionError("'" + quoted + "' is not a valid number",
                           {TSettingField::sfNone, TConversionProblem::cpNotANumber, quoted});
}

[[noreturn]] void ThrowOutOfRange(std::string_view text) {
    const std::string quoted = QuotedText(std::string(text));
    throw TConversionError("'" + quoted + "' is out of range",
                           {TSettingField::sfNone, TConversionProblem::cpOutOfRange, quoted});
}

}  // namespace

// Rounds half to even: 25000 (2.5) gives 2, 35000 (3.5) gives 4 and -15000 (-1.5) gives -2.
std::int64_t TFixed4::Rounded() const {
    const std::int64_t whole = count / 10000;
    const std::int64_t rest = count % 10000;  // carries the sign of count
    // Compared with 0, not 1, because the remainder of a negative odd number is -1.
    const bool odd = whole % 2 != 0;
    if (rest > 5000 || (rest == 5000 && odd))
        return whole + 1;
    if (rest < -5000 || (rest == -5000 && odd))
        return whole - 1;
    return whole;
}

// True for "0.00004", whose count rounds to 0, but false for a typed zero, for text that is not a
// number and for values out of range.
bool RoundsToZero(std::string_view text, std::string_view separator) {
    const std::optional<TDecimal> number = ScanDecimal(text, separator);
    if (!number || number->digits.empty())
        return false;
    try {
        return ParseFixed4(text, separator).IsZero();
    } catch (const TConversionError&) {
        return false;
    }
}

TFixed4 ParseFixed4(std::string_view text, std::string_view separator) {
    const std::optional<TDecimal> number = ScanDecimal(text, separator);
    if (!number)
        ThrowNotANumber(text);
    if (number->digits.empty())
        return {};

    // count = 0.digits x 10^(exponent10 + 4), rounded half to even; 19 digits fit a uint64_t.
    const std::int64_t integerDigits = number->exponent10 + 4;
    // Twenty digits mean at least 10^19, past the 64-bit signed range, so this rejects early and
    // also bounds the loop below.
    if (integerDigits > 19)
        ThrowOutOfRange(text);
    const std::string& digits = number->digits;
    std::uint64_t magnitude = 0;
    for (std::int64_t k = 0; k < integerDigits; ++k) {
        const std::size_t index = static_cast<std::size_t>(k);
        // Places past the written digits count as zeros: "12.5" has digits "125" and 6 places,
        // giving 125000.
        magnitude = magnitude * 10 + (index < digits.size() ? digits[index] - '0' : 0);
    }
    // Of the dropped digits the first decides and the rest only break a tie; a value below
    // a tenth of a ten-thousandth (integerDigits < 0) always rounds down.
    bool roundUp = false;
    if (integerDigits >= 0 && static_cast<std::size_t>(integerDigits) < digits.size()) {
        const std::size_t at = static_cast<std::size_t>(integerDigits);
        const bool moreFollow = at + 1 < digits.size();  // digits has no trailing zeros
        // On an exact tie the even count wins: "0.00005" gives 0 and "0.00015" gives 2.
        roundUp = digits[at] > '5' || (digits[at] == '5' && (moreFollow || (magnitude & 1) != 0));
    }
    if (roundUp)
        ++magnitude;

    constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int64_t>::max();
    // The negative side reaches one further, to -2^63.
    if (magnitude > kMaxPositive + (number->negative ? 1 : 0))
        ThrowOutOfRange(text);
    TFixed4 result;
    // Negated while unsigned, since 2^63 has no positive signed form to negate.
    result.count = number->negative ? static_cast<std::int64_t>(0 - magnitude)
                                    : static_cast<std::int64_t>(magnitude);
    return result;
}

TReal64 ParseReal(std::string_view text, std::string_view separator) {
    const std::optional<TDecimal> number = ScanDecimal(text, separator);
    if (!number)
        ThrowNotANumber(text);
    try {
        return DecimalToReal64(number->negative, number->digits, number->exponent10);
    } catch (const TReal64Overflow&) {
        // Callers thus meet one error type for bad text, whichever step failed.
        ThrowOutOfRange(text);
    }
}

TFixed4 ParseFixed4(TSettingField field, std::string_view text, std::string_view separator) {
    try {
        return ParseFixed4(text, separator);
    } catch (const TConversionError& error) {
        // Throws a copy that names the setting, with the message unchanged.
        throw error.ForField(field);
    }
}

TReal64 ParseReal(TSettingField field, std::string_view text, std::string_view separator) {
    try {
        return ParseReal(text, separator);
    } catch (const TConversionError& error) {
        throw error.ForField(field);
    }
}

std::string FormatGeneral(TExtended value, std::string_view separator) {
    // NaN goes first because its comparisons are all false, so the later tests would let it
    // through to the digits.
    if (IsNaN(value))
        return "NAN";
    if (IsInfinite(value))
        return value < 0 ? "-INF" : "INF";
    if (value == 0)
        return "0";

    const TFifteenDigits rounded = FifteenDigits(value);
    std::string digits = std::to_string(rounded.digits);
    // The value is not zero here, so a nonzero digit remains.
    digits.erase(digits.find_last_not_of('0') + 1);
    const int e = rounded.exponent10 + 1;  // value = 0.digits x 10^e

    std::string text = value < 0 ? "-" : "";
    // Plain notation covers 0.0001 up to fifteen integer digits. 0.00012 has e = -3 and gets three
    // zeros after the separator; 0.000012 has e = -4 and becomes 1.2E-5.
    if (e >= -3 && e <= 15) {
        if (e <= 0) {
            text += "0";
            text += separator;
            text.append(static_cast<std::size_t>(-e), '0');
            text += digits;
            return text;
        }
        const std::size_t whole = static_cast<std::size_t>(e);
        // A whole number: 1500 has digits "15" and e = 4, so two zeros are put back and no
        // separator is written.
        if (digits.size() <= whole) {
            text += digits;
            text.append(whole - digits.size(), '0');
            return text;
        }
        text += digits.substr(0, whole);
        text += separator;
        text += digits.substr(whole);
        return text;
    }
    text += digits[0];
    if (digits.size() > 1) {
        text += separator;
        text += digits.substr(1);
    }
    text += 'E';
    // One less than e, because the first digit now stands before the separator.
    text += std::to_string(e - 1);
    return text;
}

}  // namespace relief
