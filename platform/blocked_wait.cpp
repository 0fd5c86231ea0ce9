// The hook through which the link's blocking waits let the interface be
// served; no window system is known here.
#include "platform/blocked_wait.h"

#include <chrono>

namespace {

BlockedWaitHook blockedWaitHook = nullptr;
bool stopAccepted = false;
bool stopRequested = false;
bool cutOnStop = false;
std::chrono::steady_clock::duration cutGrace{};
std::chrono::steady_clock::time_point requestedAt;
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
    cutOnStop = false;
    declined = nullptr;
}

bool BlockedWaitStopAccepted() { return stopAccepted; }

void RequestBlockedWaitStop(void (*otherwise)()) {
    if (!stopAccepted) return;
    // Only the first request since accepting stamps the time, so repeated ways out do not push
    // back the grace that BlockedWaitCut measures.
    if (!stopRequested) requestedAt = std::chrono::steady_clock::now();
    stopRequested = true;
    // A later request without a callback keeps the one an earlier request left.
    if (otherwise) declined = otherwise;
}

bool BlockedWaitStopRequested() { return stopRequested; }

void DeclineBlockedWaitStop() {
    // The callback is read before the reset clears it, and it runs afterwards with accepting
    // already off.
    void (*otherwise)() = stopRequested ? declined : nullptr;
    AcceptBlockedWaitStop(false);
    if (otherwise) otherwise();
}

void CutBlockedWaitOnStop(bool cut, uint32_t graceMs) {
    cutOnStop = cut;
    cutGrace = std::chrono::milliseconds(graceMs);
}

bool BlockedWaitCut() {
    // With graceMs 0, a requested stop ends the wait at the next check between slices. With 500, a
    // logger has half a second to answer first.
    return cutOnStop && stopAccepted && stopRequested && std::chrono::steady_clock::now() - requestedAt >= cutGrace;
}
