#include <csignal>

#include "interrupts.h"

namespace relief::platform {
namespace {

TSystemPendingDrawings* interrupted = nullptr;

// The system runs console interrupt handlers on a thread of their own, where taking a lock
// is safe.
extern "C" void OnInterrupt(int signal) {
    interrupted->RemoveAllAndExit(128 + signal);
}

}  // namespace

void ExitCleanlyOnInterrupt(TSystemPendingDrawings& drawings) {
    interrupted = &drawings;
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);
}

}  // namespace relief::platform
