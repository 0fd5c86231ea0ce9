// While the link blocks, the Win32 side of the rules in
// platform/blocked_stretch.cpp: it serves what Windows has queued (so that
// Windows does not ghost the window as not responding) with user input
// dropped, a way out of a dialog turned into a stop request, and the busy
// cursor; the end of a stretch is a message to the stage.
#include "platform/blocked_wait.h"
#include "platform/win32gui/gui.h"

namespace {

enum : UINT { StretchEndMessage = WM_APP + 1 };
enum : UINT_PTR { CloseRetryTimer = 0x5A45 };

bool IsUserInput(UINT message) {
    return (message >= WM_KEYFIRST && message <= WM_KEYLAST) || (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
}

// The user's ways out of a dialog: Escape, or a press on the Done button.
bool IsWayOut(const MSG& msg) {
    if (msg.message == WM_KEYDOWN) return msg.wParam == VK_ESCAPE && !(msg.lParam & (1 << 30));
    return msg.message == WM_LBUTTONDOWN && win.done && msg.hwnd == win.done;
}

void CALLBACK RetryClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    CarryOutPendingClose();
}

WNDPROC stageProc = nullptr;

// The stage hears the end of a stretch once control is back in a loop
// outside the wait.
LRESULT CALLBACK StageHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == StretchEndMessage) {
        StretchEndArrived();
        return 0;
    }
    return CallWindowProcW(stageProc, hwnd, message, wParam, lParam);
}

}  // namespace

void InstallBlockedWaitHook() {
    stageProc = nullptr;
    InstallBlockedStretches();
}

bool CanServeWhileBlocked() {
    if (!win.stage) return false;
    if (!stageProc) stageProc = (WNDPROC)SetWindowLongPtrW(win.stage, GWLP_WNDPROC, (LONG_PTR)StageHook);
    return true;
}

void PostStretchEnd() { PostMessageW(win.stage, StretchEndMessage, 0, 0); }

// The end-of-stretch note is kept for the first loop outside the wait.
void ServeWindowSystem() {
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
            if (IsWayOut(msg)) RequestBlockedWaitStop();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (endSeen) PostStretchEnd();
}

void SetBusyCursor(bool shown) {
    if (shown) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return;
    }
    POINT p;
    GetCursorPos(&p);
    SetCursorPos(p.x, p.y);  // the window under the pointer sets its own cursor again
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

// A message box of ours is a dialog owned by the stage.
bool MessageBoxOpen() {
    HWND popup = GetWindow(win.stage, GW_ENABLEDPOPUP);
    return popup != nullptr && popup != win.stage;
}

void RetryCloseAfter(int ms) { SetTimer(nullptr, CloseRetryTimer, (UINT)ms, RetryClose); }

void RepaintIfDirty(HWindow window) {
    RECT box;
    if (GetRgnBox(window->dirty, &box) != NULLREGION) ::InvalidateRect(window->client, nullptr, FALSE);
}
