#pragma once

#include <cstdint>
#include <string>

namespace relief {

/// The shortest plain decimal text that reads back as `value` ("15", "0.5", "-37.25", "-0"
/// for a negative zero; never an exponent), the nearest to the value among texts as short,
/// a tie going to the even last digit: the bytes of std::to_chars in its fixed form, made
/// the same way on every platform. Throws TConversionError for a value that is not finite.
std::string FormatShortest(double value);

/// FormatShortest of the double nearest `count` / 10000, for |count| below 10^15: the decimal
/// itself, without trailing zeros ("12.5" for 125000).
std::string FormatTenThousandths(std::int64_t count);

}  // namespace relief
