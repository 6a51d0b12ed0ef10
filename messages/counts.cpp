/*
 * Turns counts, byte sizes and durations into short Russian text. CountOf joins a number to the
 * word form Plural picks, and ByteSize uses it for sizes under 1000. Larger sizes and durations
 * under a minute get their decimals from FixedDecimals, with the caller's separator. No state is
 * kept between calls.
 */
#include "counts.h"

#include <algorithm>
#include <cmath>

namespace relief {

std::string_view Plural(std::int64_t count, std::string_view one, std::string_view few,
                        std::string_view many) {
    // The teens must be tested before the last digit: 12 takes `many`, though 22 takes `few`.
    const std::int64_t lastTwo = count % 100;
    const std::int64_t last = count % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many;
    if (last == 1)
        return one;
    if (last >= 2 && last <= 4)
        return few;
    return many;
}

std::string CountOf(std::int64_t count, std::string_view one, std::string_view few,
                    std::string_view many) {
    return std::to_string(count) + " " + std::string(Plural(count, one, few, many));
}

std::string FixedDecimals(double value, int decimals, std::string_view separator) {
    // Whole units of the last decimal: the browser's C++ library formats no floating numbers.
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    const std::int64_t scaled = std::llround(std::fabs(value) * static_cast<double>(unit));
    // The sign depends on the rounded value, so -0.04 to one decimal gives 0.0 without a minus.
    std::string text = (value < 0 && scaled != 0 ? "-" : "") + std::to_string(scaled / unit);
    if (decimals == 0)
        return text;
    const std::string fraction = std::to_string(scaled % unit);
    // Zeros lost by the remainder are restored: 3.05 to two decimals is 305, whose fraction 5
    // becomes 05.
    return text + std::string(separator) +
           std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
}

std::string ByteSize(std::int64_t bytes, std::string_view separator) {
    if (bytes < 1000)
        return CountOf(bytes, "байт", "байта", "байт");
    const char* units[] = {" КБ", " МБ", " ГБ", " ТБ"};
    double value = static_cast<double>(bytes) / 1000;
    std::size_t unit = 0;
    // From 999.95 one decimal would round to 1000.0, so 999950 bytes become 1.0 of the next unit.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    return FixedDecimals(value, 1, separator) + units[unit];
}

std::string Duration(double seconds, std::string_view separator) {
    if (seconds < 1)
        return std::to_string(std::max(1L, std::lround(seconds * 1000))) + " мс";
    if (seconds < 60)
        return FixedDecimals(seconds, seconds < 10 ? 2 : 1, separator) + " с";
    // Rounding before the split keeps seconds below 60: 119.6 gives 2 minutes 0 seconds.
    const long total = static_cast<long>(seconds + 0.5);
    return std::to_string(total / 60) + " мин " + std::to_string(total % 60) + " с";
}

}  // namespace relief
