#pragma once

#include <emscripten/val.h>

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "errors.h"
#include "setting_messages.h"

namespace relief::web {

/// A failure as the page shows it: `ok` false, `kind` "message" for the program's own messages
/// (a box with its text) or "error" for every other (the error report), and `text`, in the
/// window's words; `command` names what failed.
emscripten::val Failure(std::exception_ptr failure, std::string_view separator,
                        std::string_view command);

/// The setting a box of the page holds, by the name the page gives it.
TSettingField FieldNamed(const std::string& name);

/// The line of figures under the view for the last settings the view could draw.
std::string ReliefFiguresText(double profiles, double profileEvery, double lastProfile,
                              std::string separator);

/// What is doubtful about the last settings the view could draw.
std::vector<TDrawingWarning> ViewWarnings();

/// The height preview's number for a colour sum: `ok` and `height`, or a failure.
emscripten::val PreviewNumber(int colorSum, std::string maxDepth, bool convex,
                              std::string separator);

}  // namespace relief::web
