#pragma once

#include <windows.h>

#include <string>

namespace relief::platform {

/// The system's words for an error code, without the line break and full stop that end them.
std::string SystemMessage(DWORD code);

/// The words for the last failed call: those the C library gives the matching error number on
/// every system ("No such file or directory") where there is one, else the system's own.
std::string LastErrorText();

}  // namespace relief::platform
