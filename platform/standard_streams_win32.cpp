#include "standard_streams.h"

namespace relief::platform {

// Windows has no SIGPIPE: a write to a pipe without a reader fails with an error, and the
// program goes on.
void GuardStandardStreams() {}

}  // namespace relief::platform
