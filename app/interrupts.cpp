#include "interrupts.h"

#include <csignal>

#ifdef _WIN32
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
#else
#include <pthread.h>

#include <thread>

namespace relief::platform {

void ExitCleanlyOnInterrupt(TSystemPendingDrawings& drawings) {
    // Blocked here, the signals stay pending for every thread started later, and one thread
    // takes them with sigwait: removing files takes locks, which a signal handler cannot.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([&drawings, signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        drawings.RemoveAllAndExit(128 + signal);
    }).detach();
}

}  // namespace relief::platform
#endif
