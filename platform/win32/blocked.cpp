// While the link blocks, the window stays alive and honest: it paints and
// answers the window system (so Windows does not ghost it as not
// responding), and shows the busy cursor, but takes no input. Clicks and
// keys given meanwhile are dropped, not replayed once the link is done; no
// timer tick or other message reaches a procedure in the middle of a link
// operation (a tick that falls due comes once when it is done); a request to
// close is remembered and carried out when the link is done. An operation
// that accepts a stop (the readout) gets Escape, the Done button and the
// close request as a stop request instead.
#include "platform/blocked_wait.h"
#include "platform/win32/gui.h"

namespace {

enum : int { ServeEveryMs = 20, BusyCursorAfterMs = 100, CloseRetryMs = 50 };
enum : UINT { StretchEndMessage = WM_APP + 1 };
enum : UINT_PTR { CloseRetryTimer = 0x5A45 };

struct BlockedStretch {
    bool active;
    uint64_t startMs;
    uint64_t servedMs;
    bool served;
    bool cursorShown;
};
BlockedStretch stretch;
int serving = 0;
bool closePending = false;

bool IsUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// The user's ways out of a dialog: Escape, or a press on the Done button.
bool IsWayOut(const MSG& msg) {
    if (msg.message == WM_KEYDOWN) return msg.wParam == VK_ESCAPE && !(msg.lParam & (1 << 30));
    return msg.message == WM_LBUTTONDOWN && win.done && msg.hwnd == win.done;
}

// Serves what the window system has queued: paints, moves, the system's
// own messages; user input is dropped. The end-of-stretch note is kept for
// the first loop outside the wait.
void Serve() {
    serving++;
    MSG msg;
    bool endSeen = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == StretchEndMessage && msg.hwnd == win.stage) {
            endSeen = true;
            continue;
        }
        if (IsUserInput(msg.message)) {
            if (BlockedWaitStopAccepted() && IsWayOut(msg)) RequestBlockedWaitStop();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (endSeen) PostMessageW(win.stage, StretchEndMessage, 0, 0);
    serving--;
}

bool MessageBoxOpen() {
    // A message box of ours is a dialog owned by the stage.
    HWND popup = GetWindow(win.stage, GW_ENABLEDPOPUP);
    return popup != nullptr && popup != win.stage;
}

void CALLBACK RetryClose(HWND, UINT, UINT_PTR, DWORD);

void CarryOutClose() {
    if (!closePending || stretch.active) return;
    if (MessageBoxOpen()) {
        SetTimer(nullptr, CloseRetryTimer, CloseRetryMs, RetryClose);
        return;
    }
    closePending = false;
    CloseTopmostWindow();
}

void CALLBACK RetryClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    CarryOutClose();
}

void FinishStretch() {
    if (!stretch.active) return;
    // Input given during the last slice of the wait still belongs to it.
    if (stretch.served) Serve();
    stretch.active = false;
    if (stretch.cursorShown) {
        stretch.cursorShown = false;
        POINT p;
        GetCursorPos(&p);
        SetCursorPos(p.x, p.y);  // the window under the pointer sets its own cursor again
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    // What was invalidated meanwhile is painted by its procedure now.
    std::vector<HWindow> windows = win.dialogs;
    if (win.mainWindow) windows.push_back(win.mainWindow);
    for (HWindow w : windows) {
        RECT box;
        if (GetRgnBox(w->dirty, &box) != NULLREGION) ::InvalidateRect(w->client, nullptr, FALSE);
    }
    // A window that is to close hears no more ticks.
    if (!closePending) DeliverHeldTimerTicks();
    CarryOutClose();
}

WNDPROC stageProc = nullptr;

// The stage hears the end of a stretch once control is back in a loop
// outside the wait.
LRESULT CALLBACK StageHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == StretchEndMessage) {
        if (serving > 0) PostMessageW(hwnd, StretchEndMessage, 0, 0);
        else FinishStretch();
        return 0;
    }
    return CallWindowProcW(stageProc, hwnd, message, wParam, lParam);
}

void OnBlockedWait() {
    if (!win.stage || serving > 0) return;
    if (!stageProc) stageProc = (WNDPROC)SetWindowLongPtrW(win.stage, GWLP_WNDPROC, (LONG_PTR)StageHook);
    uint64_t now = MonotonicMs();
    if (!stretch.active) {
        stretch = BlockedStretch{true, now, now, false, false};
        PostMessageW(win.stage, StretchEndMessage, 0, 0);
        return;
    }
    if (now - stretch.servedMs < ServeEveryMs) return;
    // A short exchange (a live poll) shows no cursor, so it does not flicker.
    if (!stretch.cursorShown && now - stretch.startMs >= BusyCursorAfterMs) {
        stretch.cursorShown = true;
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    Serve();
    stretch.served = true;
    stretch.servedMs = MonotonicMs();
}

}  // namespace

void InstallBlockedWaitHook() {
    stretch = BlockedStretch{};
    closePending = false;
    stageProc = nullptr;
    SetBlockedWaitHook(OnBlockedWait);
}

bool InBlockedWait() { return serving > 0; }
void RememberCloseRequest() { closePending = true; }
bool BusyCursorShown() { return stretch.active && stretch.cursorShown; }
