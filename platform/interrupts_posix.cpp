#include <pthread.h>

#include <csignal>
#include <thread>

#include "interrupts.h"

namespace relief::platform {

void ExitCleanlyOnInterrupt(TSystemPendingDrawings& drawings) {
    // Blocked here, the signals stay pending for every thread started later, and one thread
    // takes them with sigwait: removing files takes locks, which a signal handler cannot.
    sigset_t signals;
    sigemptyset(&signals);
    bool any = false;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            continue;
        sigaddset(&signals, signal);
        any = true;
    }
    if (!any)
        return;
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([&drawings, signals] {
        int signal = 0;
        while (sigwait(&signals, &signal) != 0) {
        }
        drawings.RemoveAllAndExit(128 + signal);
    }).detach();
}

}  // namespace relief::platform
