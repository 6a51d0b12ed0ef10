#include <io.h>

#include "terminal.h"

namespace relief::platform {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

}  // namespace relief::platform
