// The link's waits since control last came back to an event loop, as a
// backend that shows windows serves them (platform/dialog_manager.h): every
// 20 ms the window system is served, after 100 ms the busy cursor shows, and
// a close request that came meanwhile is carried out once the link is done.
#include "platform/blocked_wait.h"
#include "platform/dialog_manager.h"

namespace {

struct BlockedStretch {
    bool active;
    uint64_t startMs;
    uint64_t servedMs;  // window-system events were last served then
    bool served;        // they were served at least once
    bool cursorShown;
};
BlockedStretch stretch;
bool closePending = false;  // a close request came while the link blocked

void Serve() {
    openWindows.blockedServing++;
    ServeWindowSystem();
    openWindows.blockedServing--;
}

void FinishStretch() {
    if (!stretch.active) return;
    // Input given during the last slice of the wait is still queued; it
    // belongs to the wait and goes the same way.
    if (stretch.served) Serve();
    stretch.active = false;
    if (stretch.cursorShown) {
        stretch.cursorShown = false;
        SetBusyCursor(false);
    }
    // What was invalidated meanwhile is painted by its procedure now.
    std::vector<HWindow> windows = openWindows.dialogs;
    if (openWindows.mainWindow) windows.push_back(openWindows.mainWindow);
    for (HWindow w : windows) RepaintIfDirty(w);
    // A window that is to close hears no more ticks.
    if (!closePending) DeliverHeldTimerTicks();
    CarryOutPendingClose();
}

void OnBlockedWait() {
    if (InBlockedWait() || !CanServeWhileBlocked()) return;
    uint64_t now = MonotonicMs();
    if (!stretch.active) {
        stretch = BlockedStretch{true, now, now, false, false};
        PostStretchEnd();
        return;
    }
    if (now - stretch.servedMs < BlockedServeEveryMs) return;
    // A short exchange (a live poll) shows no cursor, so it does not flicker.
    if (!stretch.cursorShown && now - stretch.startMs >= BusyCursorAfterMs) {
        stretch.cursorShown = true;
        SetBusyCursor(true);
    }
    Serve();
    stretch.served = true;
    stretch.servedMs = MonotonicMs();
}

}  // namespace

void InstallBlockedStretches() {
    stretch = BlockedStretch{};
    closePending = false;
    SetBlockedWaitHook(OnBlockedWait);
}

void StretchEndArrived() {
    if (InBlockedWait()) PostStretchEnd();
    else FinishStretch();
}

void RememberCloseRequest() { closePending = true; }

void UserClosesDevice() {
    if (!InBlockedWait()) CloseTopmostWindow();
    else if (BlockedWaitStopAccepted()) RequestBlockedWaitStop(RememberCloseRequest);
    else RememberCloseRequest();
}

bool BusyCursorShown() { return stretch.active && stretch.cursorShown; }

// A close request waits for the link, and for a message box the link's
// operation may have opened at its end.
void CarryOutPendingClose() {
    if (!closePending || stretch.active) return;
    if (MessageBoxOpen()) {
        RetryCloseAfter(CloseRetryMs);
        return;
    }
    closePending = false;
    CloseTopmostWindow();
}
