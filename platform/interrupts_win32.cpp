#include <windows.h>

#include "interrupts.h"

namespace relief::platform {
namespace {

TSystemPendingDrawings* interrupted = nullptr;

// Windows has no signals: the console tells of Ctrl-C, Ctrl-Break, its closing, logging off
// and shutting down, each on a thread of its own, where taking a lock is safe. After a close
// the process has a few seconds left, enough to remove its files. The statuses are those of
// the matching signals elsewhere: SIGINT, SIGHUP and SIGTERM.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            interrupted->RemoveAllAndExit(130);
        case CTRL_CLOSE_EVENT:
            interrupted->RemoveAllAndExit(129);
        default:
            interrupted->RemoveAllAndExit(143);
    }
}

}  // namespace

void ExitCleanlyOnInterrupt(TSystemPendingDrawings& drawings) {
    interrupted = &drawings;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace relief::platform
