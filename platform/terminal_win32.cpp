#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "terminal.h"

namespace relief::platform {

bool IsTerminal(std::FILE* stream) {
    return _isatty(_fileno(stream)) != 0;
}

void WriteUtf8ToTerminals() {
    // The code page belongs to the console, which outlives the program: it is put back at the
    // end, for the shell and the programs after it.
    static const UINT own = GetConsoleOutputCP();
    if (own == 0 || own == CP_UTF8)  // 0: no console
        return;
    if (SetConsoleOutputCP(CP_UTF8))
        std::atexit([] { SetConsoleOutputCP(own); });
}

}  // namespace relief::platform
