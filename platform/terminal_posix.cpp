/*
 * Tells a terminal by its descriptor and leaves its encoding alone.
 */
#include <unistd.h>

#include "terminal.h"

namespace relief::platform {

bool IsTerminal(std::FILE* stream) {
    return isatty(fileno(stream)) != 0;
}

void WriteUtf8ToTerminals() {}

}  // namespace relief::platform
