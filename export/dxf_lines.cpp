/*
 * Strips the blanks from DXF lines and reads group codes digit by digit, giving an empty result
 * rather than an exception.
 */
#include "dxf_lines.h"

namespace relief {

std::string_view DxfTrimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

std::optional<long> DxfGroupCode(std::string_view line) {
    std::string_view digits = DxfTrimmed(line);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    // Six digits keep the code within 999999, so the loop cannot overflow long; "-", "+5" and "1
    // 0" give none.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long code = 0;
    for (const char digit : digits)
        code = code * 10 + (digit - '0');
    return negative ? -code : code;
}

}  // namespace relief
