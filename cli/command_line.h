#pragma once

#include <QStringList>

#include <optional>
#include <string>

#include "relief_settings.h"

namespace relief::cli {

/// Exit statuses of reliefdxf-cli.
enum TExitCode : int {
    kExitSuccess = 0,
    kExitProgramMessage = 1,  // the export stopped with one of the program's own messages
    kExitUsage = 2,
    kExitError = 3,  // a file, conversion or picture error
};

/// One conversion as the command line asks for it, before the picture is read.
struct TCliRequest {
    std::string picturePath;
    std::optional<std::string> outputPath;    // default: derived from the picture
    std::optional<std::string> templatePath;  // default: beside the executable
    TReliefSettings settings;                 // matrix height filled in after loading
    std::optional<std::string> matrixHeight;  // as typed; default: from the picture and scale
    std::optional<std::string> fitWidth;
    std::optional<std::string> fitHeight;
};

/// The outcome of reading the arguments: a request, or text to print and a status to exit with.
struct TParsedCommandLine {
    std::optional<TCliRequest> request;
    std::string message;  // help on stdout, or a usage error on stderr
    int exitCode = kExitSuccess;
};

/// Reads the arguments (program name first).
TParsedCommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace relief::cli
