#pragma once

#include <string>

namespace relief {

/// Characters in every real written to the drawing.
constexpr int kDxfRealWidth = 23;

/// Writes `value` as exactly 23 characters, "-1.25000000000000E+0001": sign or blank, the
/// mantissa correctly rounded to 15 significant digits, a four-digit signed exponent; the
/// sign bit decides the sign, so -0.0 is "-0.00000000000000E+0000". Throws
/// TConversionError for a value that is not finite (no such line can be written).
void FormatDxfReal(double value, char (&out)[kDxfRealWidth]);

/// The same as a string.
std::string FormatDxfReal(double value);

}  // namespace relief
