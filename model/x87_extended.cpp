/*
 * Turns an extended real into fifteen decimal digits and a power of ten by printing it in
 * scientific form and reading the text back.
 */
#include "x87_extended.h"

#ifdef RELIEFDXF_HAS_X87

#include <charconv>
#include <string_view>

namespace relief::x87 {

TFifteenDigits FifteenDigits(long double value) {
    // "d.dddddddddddddde+x": the C++ library rounds exactly, ties to even.
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                            std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    TFifteenDigits result;
    // Skipping the point leaves a fifteen-digit integer: 1234.5 prints as 1.23450000000000e+03 and
    // gives 123450000000000 with exponent 3.
    for (const char c : scientific.substr(0, scientific.find('e'))) {
        if (c != '.')
            result.digits = result.digits * 10 + static_cast<std::uint64_t>(c - '0');
    }
    const std::size_t exponentAt = scientific.find('e') + 1;
    // from_chars takes a minus but no plus sign, so a plus is stepped over.
    std::from_chars(scientific.data() + exponentAt + (scientific[exponentAt] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), result.exponent10);
    return result;
}

}  // namespace relief::x87

#endif
