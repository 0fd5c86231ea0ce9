// Windows, dialogs, the message loop, timers and the menu bar of the headless
// backend, as plain records.
//
// Timers run on a clock of their own: real time, plus whatever the loop skips
// while it has nothing else to do. A loop that would only wait for the next
// tick jumps straight to it, so a dialog that ticks once a second does not
// make a test wait a second, and ticks come strictly in order of their due
// time (ties in the order the timers were started). Time spent working still
// counts, so a tick that came due while the loop was busy is delivered once,
// as on a screen.
//
// Nothing here waits for a user. A loop with no timer left and nothing to
// paint has nothing that could ever end it: it asks its window to close, as
// the user leaving would, and gives up when that does not end it either.
#include "platform/headless/headless.h"

#include <algorithm>

namespace {

struct Timer {
    HWindow window;
    int id;
    int periodMs;
    uint64_t due;
    uint64_t order;  // when started: orders ticks due at the same time
};
std::vector<Timer> timers;
uint64_t timerOrder = 0;
uint64_t skippedMs = 0;  // idle time the loop jumped over

uint64_t TimerClock() { return MonotonicMs() + skippedMs; }

Rect ClientRectOf(HWindow window) {
    return Rect{0, 0, std::max(window->frame.right - window->frame.left - 2 * window->border, 0),
                std::max(window->frame.bottom - window->frame.top - 2 * window->border, 0)};
}

Rect Union(const Rect& a, const Rect& b) {
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

void ResizeCanvas(HWindow window) {
    Rect client = ClientRectOf(window);
    if (window->canvasWidth == client.right && window->canvasHeight == client.bottom) return;
    window->canvasWidth = client.right;
    window->canvasHeight = client.bottom;
    window->canvas.assign((size_t)client.right * (size_t)client.bottom, HeadlessBackground);
    window->dirty = window->erase = !IsEmptyRect(client);
    window->dirtyRect = window->eraseRect = client;
}

}  // namespace

namespace {

// Paints what was invalidated and delivers the ticks that are due, each once.
// True when anything happened.
bool ServeDueWork() {
    bool worked = false;
    std::vector<HWindow> windows = openWindows.dialogs;
    if (openWindows.mainWindow) windows.insert(windows.begin(), openWindows.mainWindow);
    for (HWindow w : windows) {
        auto& open = openWindows.dialogs;
        if (w != openWindows.mainWindow && std::find(open.begin(), open.end(), w) == open.end()) continue;
        if (w->dirty && w->shown) {
            PaintDirtyPart(w);
            worked = true;
        }
    }
    uint64_t now = TimerClock();
    std::vector<Timer> due;
    for (const Timer& t : timers) {
        if (t.due <= now) due.push_back(t);
    }
    std::sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    for (const Timer& d : due) {
        // An earlier tick's procedure may have stopped, restarted or destroyed it.
        auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) {
            return t.window == d.window && t.id == d.id && t.order == d.order;
        });
        if (it == timers.end()) continue;
        it->due = TimerClock() + (uint64_t)it->periodMs;
        d.window->timerTicks++;
        Deliver(d.window, MsgTimer, (uintptr_t)d.id, 0);
        worked = true;
    }
    return worked;
}

// One pass of a loop; with nothing due it skips ahead to the next tick.
// False when there is nothing left that could ever happen.
bool LoopPass() {
    if (ServeDueWork()) return true;
    if (timers.empty()) return false;
    uint64_t next = timers.front().due;
    for (const Timer& t : timers) next = std::min(next, t.due);
    uint64_t now = TimerClock();
    if (next > now) skippedMs += next - now;
    return ServeDueWork();
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

void RemoveTimersOf(HWindow window) {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

// ---------------------------------------------------------------------------
// The dialog manager's hooks: there is nothing to show, focus or free but
// the records.

bool CanOpenWindows() { return true; }

HWindow NewPlatformWindow(const WindowRecord& record) {
    HWindow window = new PlatformWindow();
    static_cast<WindowRecord&>(*window) = record;
    return window;
}

void ShowOpenWindows() {}

void ShowDialogWindow(HWindow dialog, bool) { dialog->shown = true; }

// Painted before the procedure hears that it is shown, as on a screen.
void PaintNow(HWindow dialog) { PaintDirtyPart(dialog); }

void RunLoopUntilEnded(HWindow dialog) {
    while (!dialog->ended && !openWindows.quitRequested) {
        if (LoopPass()) continue;
        RequestClose(dialog);
        if (!dialog->ended && !LoopPass()) break;
    }
}

void FocusWindow(HWindow) {}

void StopTimersOf(HWindow window) { RemoveTimersOf(window); }

void HideEndedDialog(HWindow dialog) { dialog->shown = false; }

void FreePlatformWindow(HWindow window) { delete window; }

// Lets the procedure paint what was invalidated, clipped to that part, after
// clearing to the background where erasing was asked for.
void PaintDirtyPart(HWindow window) {
    ResizeCanvas(window);
    if (!window->dirty) return;
    Rect bounds = Intersect(window->dirtyRect, ClientRectOf(window));
    bool erase = window->erase;
    Rect eraseRect = window->eraseRect;
    window->dirty = window->erase = false;
    if (erase) {
        DrawContext dc = PaintContext(window, Intersect(eraseRect, ClientRectOf(window)));
        FillClientRect(&dc, dc.paintClip, HeadlessBackground);
    }
    if (IsEmptyRect(bounds) || window->ended || window->destroyed) return;
    DrawContext dc = PaintContext(window, bounds);
    Deliver(window, MsgPaint, 0, (intptr_t)&dc);
}

// ---------------------------------------------------------------------------
// Main window and loop

void ShowMainWindow(HWindow window) {
    if (window) window->shown = true;
}

int RunMessageLoop() {
    while (!openWindows.quitRequested) {
        if (LoopPass()) continue;
        if (!TopmostWindow()) break;
        CloseTopmostWindow();
        if (!openWindows.quitRequested && !LoopPass()) break;
    }
    return openWindows.quitRequested ? openWindows.quitCode : 0;
}

void QuitLoop(int code) {
    openWindows.quitRequested = true;
    openWindows.quitCode = code;
}

void ProcessPendingEvents() { ServeDueWork(); }

// The clock jumps to the next tick, or to the end of the wait, as the loop's
// own passes do: nothing here ever waits in real time.
int RunLoopFor(HWindow window, int ticks, int ms) {
    if (!window) return 0;
    const uint64_t first = window->timerTicks;
    const uint64_t end = TimerClock() + (uint64_t)std::max(ms, 0);
    auto ticking = [window]() {
        return std::any_of(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; });
    };
    for (;;) {
        if (LoopForDone(window, first, ticks, ticking())) break;
        if (ms > 0 && TimerClock() >= end) break;
        if (ticks <= 0 && ms <= 0) break;
        if (ServeDueWork()) continue;
        uint64_t next = ms > 0 ? end : UINT64_MAX;
        for (const Timer& t : timers) next = std::min(next, t.due);
        if (next == UINT64_MAX) break;
        uint64_t now = TimerClock();
        if (next > now) skippedMs += next - now;
    }
    return (int)(window->timerTicks - first);
}

// ---------------------------------------------------------------------------
// Geometry and redraw

Rect GetWindowRect(HWindow window) { return window ? window->frame : Rect{0, 0, 0, 0}; }

void MoveWindow(HWindow window, int x, int y, int width, int height, bool) {
    if (!window) return;
    window->frame = Rect{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    ResizeCanvas(window);
}

Rect GetClientRect(HWindow window) { return window ? ClientRectOf(window) : Rect{0, 0, 0, 0}; }

void InvalidateRect(HWindow window, const Rect* rect, bool erase) {
    if (!window) return;
    Rect client = ClientRectOf(window);
    window->invalidated.push_back(rect ? *rect : client);
    Rect r = Intersect(rect ? *rect : client, client);
    if (IsEmptyRect(r)) return;
    window->dirtyRect = window->dirty ? Union(window->dirtyRect, r) : r;
    window->dirty = true;
    if (erase) {
        window->eraseRect = window->erase ? Union(window->eraseRect, r) : r;
        window->erase = true;
    }
    AskStaticColors(window, r);
}

void InvalidateWindow(HWindow window, bool) { InvalidateRect(window, nullptr, true); }

// Controls are records and need no painting; the client area is painted now.
void RedrawControlNow(HWindow dialog, int id) {
    if (dialog && id == 0) PaintDirtyPart(dialog);
}

// ---------------------------------------------------------------------------
// Modal dialogs

void MakeDialogFullScreen(HWindow dialog) {
    if (!dialog || dialog->isMain) return;
    dialog->border = 0;
    dialog->fullScreen = true;
    MoveWindow(dialog, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight - MenuBarHeight, false);
}

// ---------------------------------------------------------------------------
// Timers

void StartTimer(HWindow window, int id, int periodMs) {
    if (!window || window->destroyed) return;
    StopTimer(window, id);
    int period = std::max(periodMs, 1);
    timers.push_back(Timer{window, id, period, TimerClock() + (uint64_t)period, timerOrder++});
}

void StopTimer(HWindow window, int id) {
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [window, id](const Timer& t) { return t.window == window && t.id == id; }),
                 timers.end());
}

bool TimerRunning(HWindow window, int id) {
    return std::any_of(timers.begin(), timers.end(), [window, id](const Timer& t) { return t.window == window && t.id == id; });
}

// ---------------------------------------------------------------------------
// Menu bar: popups are records of their items

bool CreateMenuBar(HWindow window, const MenuTemplate* menu) {
    if (!window || !window->isMain || !menu || window->hasMenuBar) return false;
    for (int p = 0; p < menu->popupCount; p++) {
        PlatformMenu* popup = new PlatformMenu();
        popup->owner = window;
        const MenuPopupTemplate& tpl = menu->popups[p];
        for (int i = 0; i < tpl.itemCount; i++) {
            if (tpl.items[i].id != 0) popup->items.emplace_back(tpl.items[i].id, true);
        }
        window->menus.push_back(popup);
    }
    window->hasMenuBar = true;
    return true;
}

void DestroyMenuBar(HWindow window) {
    if (!window) return;
    for (PlatformMenu* m : window->menus) delete m;
    window->menus.clear();
    window->hasMenuBar = false;
}

void ShowMenuItemEnabled(HMenu, int, bool) {}

int MenuBarHeightOf(HWindow window) { return window && window->hasMenuBar ? MenuBarHeight : 0; }

// ---------------------------------------------------------------------------
// The records as the code that every backend shares reads them

WindowRecord* RecordOf(HWindow window) { return window; }
MenuRecord* RecordOf(HMenu menu) { return menu; }

void ClickCloseButton() { CloseTopmostWindow(); }

