#pragma once

#include <string>
#include <vector>

namespace relief::platform {

/// The arguments (UTF-8, the program's name first) as one Windows command line, each quoted
/// so that the C runtime's reader, CommandLineToArgvW among them, gives them back unchanged.
std::wstring QuotedArguments(const std::vector<std::string>& arguments);

}  // namespace relief::platform
