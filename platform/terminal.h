#pragma once

#include <cstdio>

namespace relief::platform {

/// True when the stream is an interactive terminal, not a file or a pipe.
bool IsTerminal(std::FILE* stream);

/// From now until the process ends, terminals show the program's text as UTF-8, as Linux
/// terminals do; a Windows console would read it in its own code page.
void WriteUtf8ToTerminals();

}  // namespace relief::platform
