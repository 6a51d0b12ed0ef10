#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "export_files.h"

namespace relief::cli {

/// Prints the help, the version or the usage error the arguments call for, else converts the
/// pictures with the template found from `programFolder` unless one is given; returns the exit
/// status.
int RunCommandLine(const TParsedCommandLine& parsed, const std::string& programFolder,
                   TPendingDrawings* drawings);

/// Whether the request needs the program built with Qt's picture readers: a view to render,
/// or a picture this program does not read itself (anything but BMP).
bool NeedsQtFormats(const TCliRequest& request);

/// Runs the program built with Qt's picture readers, beside the one in `programFolder`, in
/// this one's place and returns the status it ends with; nothing, once `err` says why, when
/// it is missing or cannot be started.
std::optional<int> RunQtProgramInstead(const std::string& programFolder,
                                       const std::vector<std::string>& arguments,
                                       std::ostream& err);

/// Whether this build has no program with Qt's picture readers and view writer (Windows).
constexpr bool kBmpOnlyBuild = RELIEFDXF_BMP_ONLY;

/// From now on pictures other than BMP and --render views are refused, each with a message
/// that says this build reads BMP only.
void UseBmpOnly();

}  // namespace relief::cli
