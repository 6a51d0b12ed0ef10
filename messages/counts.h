#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace relief {

/// The Russian noun form for `count`: `one` (1, 21, 101...), `few` (2 to 4, 22...) or `many`
/// (0, 5 to 20, 111...).
std::string_view Plural(std::int64_t count, std::string_view one, std::string_view few,
                        std::string_view many);

/// The count followed by its noun in the right form ("3 примитива").
std::string CountOf(std::int64_t count, std::string_view one, std::string_view few,
                    std::string_view many);

/// `value` rounded to `decimals` decimals (0 to 6), all of them shown, with `separator`;
/// nothing of the C library's locale.
std::string FixedDecimals(double value, int decimals, std::string_view separator);

/// A byte count in decimal units with one decimal ("79,2 КБ", "4,6 ГБ"), or in bytes below a
/// thousand ("2 байта").
std::string ByteSize(std::int64_t bytes, std::string_view separator);

/// A time for the status line: milliseconds below a second ("123 мс"), seconds with two
/// decimals below ten and one below a minute ("12,3 с"), then minutes and seconds.
std::string Duration(double seconds, std::string_view separator);

}  // namespace relief
