#pragma once

#include <cstdio>

namespace relief::platform {

/// True when the stream is an interactive terminal, not a file or a pipe.
bool IsTerminal(std::FILE* stream);

}  // namespace relief::platform
