// The hook through which the link's blocking waits let the interface be
// served; no window system is known here.
#include "platform/blocked_wait.h"

namespace {

BlockedWaitHook blockedWaitHook = nullptr;
bool stopAccepted = false;
bool stopRequested = false;

}  // namespace

void SetBlockedWaitHook(BlockedWaitHook hook) { blockedWaitHook = hook; }

bool BlockedWaitHooked() { return blockedWaitHook != nullptr; }

void ServeBlockedWait() {
    if (blockedWaitHook) blockedWaitHook();
}

void AcceptBlockedWaitStop(bool accept) {
    stopAccepted = accept;
    stopRequested = false;
}

bool BlockedWaitStopAccepted() { return stopAccepted; }

void RequestBlockedWaitStop() {
    if (stopAccepted) stopRequested = true;
}

bool BlockedWaitStopRequested() { return stopRequested; }
