#pragma once

#include <ostream>
#include <string>

#include "command_line.h"

namespace relief::cli {

/// Loads the picture, fills in the settings the window would derive from it, exports, and
/// reports on `out` (success) or `err`; returns the exit status.
int ConvertPicture(const TCliRequest& request, const std::string& defaultTemplate, std::ostream& out,
                   std::ostream& err);

}  // namespace relief::cli
