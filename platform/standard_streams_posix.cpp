#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "standard_streams.h"

namespace relief::platform {

void GuardStandardStreams() {
    // The system hands out the lowest free descriptor: a drawing opened while 1 is closed
    // would become the standard output and take in the report's lines.
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) == -1 && errno == EBADF)
            open("/dev/null", stream == 0 ? O_RDONLY : O_WRONLY);
    }
    // The report is the least of the work: the conversions go on, and the exit status tells
    // of them.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace relief::platform
