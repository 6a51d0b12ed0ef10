#pragma once

#include "pending_drawings.h"

namespace relief::platform {

/// From now until the process ends, SIGINT, SIGTERM and, where the system has it, SIGHUP (its
/// terminal closed) remove the temporary files of `drawings` and end the process with 128 +
/// the signal's number (130, 143, 129); a signal that whoever started the program ignores
/// (nohup) stays ignored. Call before any other thread starts, so that every thread leaves
/// these signals to the one that handles them. On Windows the console's events stand for the
/// signals: Ctrl-C and Ctrl-Break (130), its closing (129), logging off and shutting down (143).
void ExitCleanlyOnInterrupt(TSystemPendingDrawings& drawings);

}  // namespace relief::platform
