#pragma once

#include <string>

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

/// The program built with Qt's picture readers, beside the one in `programFolder`; empty when
/// it is not there.
std::string FindQtProgram(const std::string& programFolder);

}  // namespace relief::cli
