#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "errors.h"

namespace relief {

/// A file a command could not read or write, with the system's reason.
std::string FileErrorMessage(const TFileError& error);

/// Any other failure; `command` names what failed ("Экспорт не выполнен").
std::string OtherErrorMessage(const std::exception& error, std::string_view command);

/// What a front end shows for an error a command ended with.
struct TErrorText {
    /// One of the program's own messages (a plain box), else an error report.
    bool programMessage = false;
    std::string text;
};

/// The text for any error: the program's own messages with their cause, conversions, files,
/// and anything else as a failure of `command` (numbers written with `separator`).
TErrorText ErrorText(const std::exception& error, std::string_view separator,
                     std::string_view command);

}  // namespace relief
