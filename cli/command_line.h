#pragma once

#include <optional>
#include <string>
#include <vector>

#include "relief_render.h"
#include "relief_settings.h"
#include "stl_mesh.h"

namespace relief::cli {

/// Exit statuses of reliefdxf-cli.
enum TExitCode : int {
    kExitSuccess = 0,
    kExitProgramMessage = 1,  // the export stopped with one of the program's own messages
    kExitUsage = 2,
    kExitError = 3,  // a file, conversion or picture error
};

/// A picture of the relief view to write instead of, or besides, the drawing.
struct TRenderRequest {
    std::string path;
    int width = 1200;
    int height = 900;
    TViewAngles angles;
};

/// The conversions the command line asks for, before any picture is read.
struct TCliRequest {
    std::vector<std::string> picturePaths;
    int jobs = 1;                             // pictures converted at once
    bool quiet = false;                       // no progress bar
    std::optional<std::string> outputPath;    // one picture only; default: derived from it
    std::optional<std::string> templatePath;  // default: beside the executable
    TReliefSettings settings;                 // matrix height filled in after loading
    std::optional<std::string> matrixHeight;  // as typed; default: from the picture and scale
    std::optional<std::string> fitWidth;
    std::optional<std::string> fitHeight;
    std::optional<std::string> meshPath;  // an STL mesh instead of the drawing (one picture only)
    TMeshOptions mesh;
    std::optional<TRenderRequest> render;  // without an output path, no drawing is written
};

/// The outcome of reading the arguments: a request, or text to print and a status to exit with.
struct TParsedCommandLine {
    std::optional<TCliRequest> request;
    std::string message;  // help on stdout, or a usage error on stderr
    int exitCode = kExitSuccess;
};

/// Reads the arguments (program name first), UTF-8.
TParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

/// Where the view of `picturePath` goes: the --render path itself when the request has one
/// picture, else that path with "-" and the picture's name (without its extension) inserted
/// before its extension.
std::string RenderPathFor(const TCliRequest& request, const std::string& picturePath);

}  // namespace relief::cli
