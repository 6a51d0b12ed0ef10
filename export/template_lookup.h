#pragma once

#include <string>

namespace relief {

/// The header template of a program whose executable lies in `programFolderUtf8`: "or.dxf"
/// beside it when there is one (a user's own template there wins), else
/// "../share/reliefdxf/or.dxf" relative to it, where an installed package keeps it. Throws
/// TFileError naming both places when neither exists.
std::string FindTemplate(const std::string& programFolderUtf8);

}  // namespace relief
