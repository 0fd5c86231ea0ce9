// The hook through which the link's blocking waits let the interface be
// served; no window system is known here.
#include "platform/blocked_wait.h"

namespace {

BlockedWaitHook blockedWaitHook = nullptr;
bool stopAccepted = false;
bool stopRequested = false;
void (*declined)() = nullptr;  // what a declined stop request does instead

}  // namespace

void SetBlockedWaitHook(BlockedWaitHook hook) { blockedWaitHook = hook; }

bool BlockedWaitHooked() { return blockedWaitHook != nullptr; }

void ServeBlockedWait() {
    if (blockedWaitHook) blockedWaitHook();
}

void AcceptBlockedWaitStop(bool accept) {
    stopAccepted = accept;
    stopRequested = false;
    declined = nullptr;
}

bool BlockedWaitStopAccepted() { return stopAccepted; }

void RequestBlockedWaitStop(void (*otherwise)()) {
    if (!stopAccepted) return;
    stopRequested = true;
    if (otherwise) declined = otherwise;
}

bool BlockedWaitStopRequested() { return stopRequested; }

void DeclineBlockedWaitStop() {
    void (*otherwise)() = stopRequested ? declined : nullptr;
    AcceptBlockedWaitStop(false);
    if (otherwise) otherwise();
}
