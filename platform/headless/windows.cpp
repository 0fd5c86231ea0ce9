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

HeadlessState headless;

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

HWindow NewWindow(WindowProc proc, bool isMain, const DialogTemplate* tpl, HWindow parent) {
    HWindow window = new PlatformWindow();
    window->proc = proc;
    window->isMain = isMain;
    window->tpl = tpl;
    window->parent = parent;
    return window;
}

// Where a new dialog's client origin lies on the device: templates without
// centring are placed relative to their parent's client area.
void PlaceDialog(HWindow dialog) {
    const DialogTemplate* tpl = dialog->tpl;
    int font = tpl->fontSize;
    int w = DialogUnitsToPixelsX(tpl->cx, font) + 2 * dialog->border;
    int h = DialogUnitsToPixelsY(tpl->cy, font) + 2 * dialog->border;
    int x = (DeviceWidth - w) / 2, y = (DeviceHeight - h) / 2;
    if (!tpl->centered) {
        HWindow parent = dialog->parent ? dialog->parent : headless.mainWindow;
        x = DialogUnitsToPixelsX(tpl->x, font) + (parent ? parent->frame.left + parent->border : 0);
        y = DialogUnitsToPixelsY(tpl->y, font) + (parent ? parent->frame.top + parent->border : TaskBarHeight);
    }
    MoveWindow(dialog, x, y, w, h, false);
}

}  // namespace

HWindow OpenDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param) {
    if (!tpl || !proc) return nullptr;
    HWindow dialog = NewWindow(proc, false, tpl, parent);
    dialog->border = 1;
    dialog->title = tpl->caption ? tpl->caption : L"";
    PlaceDialog(dialog);
    CreateControls(dialog);
    headless.dialogs.push_back(dialog);
    Deliver(dialog, MsgInitDialog, 0, param);
    if (dialog->ended) return dialog;
    dialog->shown = true;
    AskStaticColors(dialog, ClientRectOf(dialog));
    // Painted before the procedure hears that it is shown, as on a screen.
    PaintDirtyPart(dialog);
    Deliver(dialog, MsgShown, 0, 0);
    return dialog;
}

namespace {

// Paints what was invalidated and delivers the ticks that are due, each once.
// True when anything happened.
bool ServeDueWork() {
    bool worked = false;
    std::vector<HWindow> windows = headless.dialogs;
    if (headless.mainWindow) windows.insert(windows.begin(), headless.mainWindow);
    for (HWindow w : windows) {
        auto& open = headless.dialogs;
        if (w != headless.mainWindow && std::find(open.begin(), open.end(), w) == open.end()) continue;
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

void RemoveDialog(HWindow dialog) {
    auto& list = headless.dialogs;
    list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

Rect Intersect(const Rect& a, const Rect& b) {
    return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool IsEmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

intptr_t Deliver(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    if (!window || !window->proc || window->destroyed) return 0;
    return window->proc(window, message, wParam, lParam);
}

void RemoveTimersOf(HWindow window) {
    timers.erase(std::remove_if(timers.begin(), timers.end(), [window](const Timer& t) { return t.window == window; }),
                 timers.end());
}

void DestroyPlatformWindow(HWindow window) {
    if (!window) return;
    RemoveTimersOf(window);
    if (!window->destroyed) {
        Deliver(window, MsgDestroy, 0, 0);
        window->destroyed = true;
    }
    RemoveDialog(window);
    if (headless.mainWindow == window) {
        DestroyMenuBar(window);
        headless.mainWindow = nullptr;
    }
    delete window;
}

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

HWindow CreateMainWindow(const wchar_t* title, WindowProc proc) {
    if (headless.mainWindow || !proc) return nullptr;
    HWindow window = NewWindow(proc, true, nullptr, nullptr);
    window->title = title ? title : L"";
    headless.mainWindow = window;
    MoveWindow(window, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight, false);
    if (Deliver(window, MsgCreate, 0, 0) == -1) {
        window->destroyed = true;  // a refused creation gets no MsgDestroy
        DestroyPlatformWindow(window);
        return nullptr;
    }
    return window;
}

void ShowMainWindow(HWindow window) {
    if (window) window->shown = true;
}

HWindow MainWindow() { return headless.mainWindow; }

int RunMessageLoop() {
    while (!headless.quitRequested) {
        if (LoopPass()) continue;
        HWindow top = TopmostWindow();
        if (!top) break;
        RequestClose(top);
        if (top->isMain && headless.mainWindow == top) DestroyPlatformWindow(top);
        if (!headless.quitRequested && !LoopPass()) break;
    }
    return headless.quitRequested ? headless.quitCode : 0;
}

void QuitLoop(int code) {
    headless.quitRequested = true;
    headless.quitCode = code;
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
        uint64_t had = window->timerTicks - first;
        if (window->ended || headless.quitRequested || (ticks > 0 && (had >= (uint64_t)ticks || !ticking()))) break;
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

intptr_t RunDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param) {
    HWindow dialog = OpenDialog(tpl, parent, proc, param);
    if (!dialog) return -1;
    RunModalScript(dialog);
    while (!dialog->ended && !headless.quitRequested) {
        if (LoopPass()) continue;
        RequestClose(dialog);
        if (!dialog->ended && !LoopPass()) break;
    }
    intptr_t result = dialog->ended ? dialog->result : 0;
    DestroyPlatformWindow(dialog);
    return result;
}

void EndDialog(HWindow dialog, intptr_t result) {
    if (!dialog || dialog->isMain || dialog->ended) return;
    dialog->ended = true;
    dialog->result = result;
    dialog->shown = false;
    RemoveTimersOf(dialog);
}

intptr_t SendMessageTo(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    return Deliver(window, message, wParam, lParam);
}

void MakeDialogFullScreen(HWindow dialog) {
    if (!dialog || dialog->isMain) return;
    dialog->border = 0;
    dialog->fullScreen = true;
    MoveWindow(dialog, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight - MenuBarHeight, false);
}

HWindow TopmostWindow() {
    for (auto it = headless.dialogs.rbegin(); it != headless.dialogs.rend(); ++it) {
        if (!(*it)->ended) return *it;
    }
    return headless.mainWindow;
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

void ClickCloseButton() {
    HWindow top = TopmostWindow();
    if (!top) return;
    RequestClose(top);
    if (top->isMain && headless.mainWindow == top) DestroyPlatformWindow(top);
}

