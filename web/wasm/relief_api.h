#pragma once

#include <emscripten/val.h>

#include <exception>
#include <string>

namespace relief::web {

/// A failure as the page shows it: `ok` false, `kind` "message" for the program's own messages
/// (a box with its text) or "error" for every other (the error report), and `text`.
emscripten::val Failure(std::exception_ptr failure);

/// The line of figures under the view for the last settings the view could draw.
std::string ReliefFiguresText(double profiles, double profileEvery, double lastProfile,
                              std::string separator);

/// The height preview's number for a colour sum: `ok` and `height`, or a failure.
emscripten::val PreviewNumber(int colorSum, std::string maxDepth, bool convex,
                              std::string separator);

/// What the mesh export of the settings would write: `triangles`, `bytes` and `size` (as the
/// figures say it), or a failure.
emscripten::val MeasureMesh(emscripten::val settings);

}  // namespace relief::web
