#pragma once

#include <ostream>
#include <string>

#include "command_line.h"
#include "export_files.h"

namespace relief::cli {

/// Converts every picture of the request, up to `request.jobs` at once, and reports one line
/// per picture in the order given: successes on `out`, failures on `err` (a failure does not
/// stop the others, nor does an `out` that refuses its lines, which `err` then tells), with a
/// progress bar on `err` when `showProgress`, each drawing written through `drawings` when
/// given. Returns 0 when all succeeded, else the highest failure status.
int ConvertAll(const TCliRequest& request, const std::string& defaultTemplate, std::ostream& out,
               std::ostream& err, bool showProgress, TPendingDrawings* drawings = nullptr);

}  // namespace relief::cli
