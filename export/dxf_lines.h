#pragma once

#include <optional>
#include <string_view>

namespace relief {

/// A DXF line without the blanks (spaces, tabs) that readers ignore around codes and keywords.
std::string_view DxfTrimmed(std::string_view line);

/// The group code a DXF line holds, or none: a whole number of at most six digits, its sign
/// allowed, with blanks around it.
std::optional<long> DxfGroupCode(std::string_view line);

}  // namespace relief
