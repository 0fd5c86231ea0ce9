// The rules of dialogs and the test seams that need only what every backend
// keeps alike (platform/dialog_manager.h).
#include "platform/dialog_manager.h"
#include "platform/dialog_units.h"
#include "platform/scroll_input.h"

#include <algorithm>

OpenWindows openWindows;

namespace {
ModalScript modalScript = nullptr;
void* modalScriptContext = nullptr;

// A timer tick held while the link blocked. `held` numbers the holds in order, so
// DeliverHeldTimerTicks can tell ticks held before it began from those held during it.
struct HeldTick {
    HWindow window;
    int id;
    uint64_t held;  // the order it was held in
};
std::vector<HeldTick> heldTicks;
uint64_t ticksHeld = 0;

// Removes every entry of the handle. The main window is not in the list, so for it nothing
// changes.
void RemoveDialog(HWindow dialog) {
    auto& list = openWindows.dialogs;
    list.erase(std::remove(list.begin(), list.end(), dialog), list.end());
}

// Where a new dialog lies on the device: templates without centring are
// placed relative to their parent's client area.
void PlaceDialog(HWindow dialog) {
    const WindowRecord* d = RecordOf(dialog);
    const DialogTemplate* tpl = d->tpl;
    int font = tpl->fontSize;
    // The template's size in dialog units, turned to pixels, plus one border on each side: a
    // border of 1 adds 2 pixels to both width and height.
    int w = DialogUnitsToPixelsX(tpl->cx, font) + 2 * d->border;
    int h = DialogUnitsToPixelsY(tpl->cy, font) + 2 * d->border;
    int x = (DeviceWidth - w) / 2, y = (DeviceHeight - h) / 2;
    // Without centring, the template's x and y count from the parent's window rectangle, inside
    // its border. The main window stands in for a missing parent.
    if (!tpl->centered) {
        HWindow parent = d->parent ? d->parent : openWindows.mainWindow;
        Rect origin = parent ? GetWindowRect(parent) : Rect{0, TaskBarHeight, 0, 0};
        int border = parent ? RecordOf(parent)->border : 0;
        x = origin.left + border + DialogUnitsToPixelsX(tpl->x, font);
        y = origin.top + border + DialogUnitsToPixelsY(tpl->y, font);
    }
    MoveWindow(dialog, x, y, w, h, false);
}
}  // namespace

// This is a count rather than a flag, so it stays above zero until the outermost serving returns.
bool InBlockedWait() { return openWindows.blockedServing > 0; }

intptr_t Deliver(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    // Every message is dropped while the link blocks, and the caller sees 0, the answer of a
    // procedure that did nothing.
    if (!window || InBlockedWait()) return 0;
    WindowRecord* w = RecordOf(window);
    if (!w->proc || w->destroyed) return 0;
    return w->proc(window, message, wParam, lParam);
}

intptr_t SendMessageTo(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    return Deliver(window, message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// The open windows

HWindow TopmostWindow() {
    // Ended dialogs stay in the list until they are taken down, so the search runs from the top
    // past them. With none left, the main window is topmost.
    for (auto it = openWindows.dialogs.rbegin(); it != openWindows.dialogs.rend(); ++it) {
        if (!RecordOf(*it)->ended) return *it;
    }
    return openWindows.mainWindow;
}

HWindow MainWindow() { return openWindows.mainWindow; }

HWindow CreateMainWindow(const wchar_t* title, WindowProc proc) {
    if (openWindows.mainWindow || !proc || !CanOpenWindows()) return nullptr;
    WindowRecord record;
    record.proc = proc;
    record.isMain = true;
    record.title = title ? title : L"";
    HWindow window = NewPlatformWindow(record);
    openWindows.mainWindow = window;
    MoveWindow(window, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight, false);
    // A MsgCreate answered with -1 refuses the window: it is taken down at once, and the caller
    // gets nullptr.
    if (Deliver(window, MsgCreate, 0, 0) == -1) {
        RecordOf(window)->destroyed = true;  // a refused creation gets no MsgDestroy
        DestroyPlatformWindow(window);
        return nullptr;
    }
    ShowOpenWindows();
    return window;
}

HWindow OpenDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param) {
    if (!tpl || !proc || !CanOpenWindows()) return nullptr;
    WindowRecord record;
    record.proc = proc;
    record.tpl = tpl;
    record.parent = parent;
    record.title = tpl->caption ? tpl->caption : L"";
    record.border = 1;
    HWindow dialog = NewPlatformWindow(record);
    PlaceDialog(dialog);
    CreateControls(dialog);
    // Listed before MsgInitDialog, so the dialog is already topmost while its procedure
    // initialises.
    openWindows.dialogs.push_back(dialog);
    ShowOpenWindows();
    intptr_t focus = Deliver(dialog, MsgInitDialog, 0, param);
    // A dialog ended during MsgInitDialog is never shown, painted or sent MsgShown. It stays
    // listed until its caller takes it down.
    if (RecordOf(dialog)->ended) return dialog;
    // The colours are known from the start, painted or not.
    AskStaticColors(dialog, GetClientRect(dialog));
    ShowDialogWindow(dialog, focus != 0);
    PaintNow(dialog);
    Deliver(dialog, MsgShown, 0, 0);
    return dialog;
}

intptr_t RunDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param) {
    HWindow dialog = OpenDialog(tpl, parent, proc, param);
    if (!dialog) return -1;
    RunModalScript(dialog);
    RunLoopUntilEnded(dialog);
    WindowRecord* d = RecordOf(dialog);
    // A loop left by a quit rather than by EndDialog yields 0; a dialog that could not be made
    // yielded -1 above.
    intptr_t result = d->ended ? d->result : 0;
    // Found before the record is freed. An ended parent gets no focus.
    HWindow back = d->parent ? d->parent : openWindows.mainWindow;
    DestroyPlatformWindow(dialog);
    if (back && !RecordOf(back)->ended) FocusWindow(back);
    return result;
}

void EndDialog(HWindow dialog, intptr_t result) {
    WindowRecord* d = dialog ? RecordOf(dialog) : nullptr;
    // The main window cannot be ended, and a second EndDialog keeps the first result.
    if (!d || d->isMain || d->ended) return;
    d->ended = true;
    d->result = result;
    StopTimersOf(dialog);
    HideEndedDialog(dialog);
}

void DestroyPlatformWindow(HWindow window) {
    if (!window) return;
    WindowRecord* w = RecordOf(window);
    // Timers and held ticks go first, so no tick reaches the procedure during or after MsgDestroy.
    StopTimersOf(window);
    ForgetHeldTimerTicks(window);
    // A window whose creation was refused is already marked destroyed, so it hears no MsgDestroy.
    if (!w->destroyed) {
        Deliver(window, MsgDestroy, 0, 0);
        w->destroyed = true;
    }
    RemoveDialog(window);
    if (openWindows.mainWindow == window) {
        DestroyMenuBar(window);
        openWindows.mainWindow = nullptr;
    }
    FreePlatformWindow(window);
}

void CloseTopmostWindow() {
    HWindow top = TopmostWindow();
    if (!top) return;
    RequestClose(top);
    // The main window is taken down whatever its procedure answered, as long as it is still the
    // main window. A dialog is left to its procedure.
    if (RecordOf(top)->isMain && openWindows.mainWindow == top) DestroyPlatformWindow(top);
}

// ---------------------------------------------------------------------------
// Keys and loops

int DefaultButtonId(HWindow dialog) {
    const DialogTemplate* tpl = dialog ? RecordOf(dialog)->tpl : nullptr;
    int count = tpl && tpl->controls ? tpl->controlCount : 0;
    // For example, button 7 of the default style gives 7 while it is enabled, and 1 once it is
    // disabled.
    for (int i = 0; i < count; i++) {
        const ControlTemplate& c = tpl->controls[i];
        if (c.kind == CtlPushButton && (c.style & StyleDefault) && IsControlEnabled(dialog, c.id)) return c.id;
    }
    return 1;
}

bool DialogKey(HWindow dialog, TestKey key) {
    WindowRecord* d = dialog ? RecordOf(dialog) : nullptr;
    if (!d || d->isMain || d->ended) return false;
    if (key == KeyEscape || key == KeyReturn) {
        // Return clicks the default button. Escape clicks 2, the Cancel command, or 1 in a
        // full-screen dialog, whose Done button it stands for.
        int id = key == KeyReturn ? DefaultButtonId(dialog) : d->fullScreen ? 1 : 2;
        Deliver(dialog, MsgCommand, MakeWParam((uint32_t)id, NotifyClicked), 0);
        return true;
    }
    int bar = 0, code = 0;
    // Other keys count only when the dialog has bound the scroll bar they work.
    if (!ScrollOfKey(key, d->keyBar, d->arrowBar, &bar, &code)) return false;
    ScrollBarByUser(dialog, bar, code);
    return true;
}

// ---------------------------------------------------------------------------
// Scroll bars

bool IsScrollBar(const ControlRecord& c) { return c.kind == CtlHScrollBar || c.kind == CtlVScrollBar; }

void SendScroll(HWindow dialog, const ControlRecord& c, int code, int pos) {
    MessageKind kind = c.kind == CtlVScrollBar ? MsgVScroll : MsgHScroll;
    Deliver(dialog, kind, MakeWParam((uint32_t)code, (uint32_t)pos), c.id);
}

// A step of the user's (a key, the wheel) moves the bar as a click on its
// arrow or its trough would, and sends what the bar sends then.
void ScrollBarByUser(HWindow dialog, int id, int code) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    if (!c || !IsScrollBar(*c)) return;
    int pos = c->barPos;
    // UserBarStep may change both the code and the position, from the bar's range and current
    // position.
    UserBarStep(c->barMin, c->barMax, &code, &pos);
    SendScroll(dialog, *c, code, pos);
    // The bar is shown again only while the dialog has not had MsgDestroy in answer to the scroll
    // message.
    if (!RecordOf(dialog)->destroyed) ShowBarState(dialog, *c);
}

void ScrollBarAction(HWindow dialog, int id, int code, int thumbPos) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    if (!c || (c->kind != CtlTrackBar && !IsScrollBar(*c))) return;
    SendScroll(dialog, *c, code, thumbPos);
    if (IsScrollBar(*c) && !RecordOf(dialog)->destroyed) ShowBarState(dialog, *c);
}

Color ControlBackground(HWindow dialog, int id) {
    ControlRecord* c = ControlRecordOf(dialog, id);
    return c && c->hasBackground ? c->background : (Color)DialogBackground;
}

bool LoopForDone(HWindow window, uint64_t firstTick, int ticks, bool ticking) {
    const WindowRecord* w = RecordOf(window);
    uint64_t had = w->timerTicks - firstTick;
    // The difference counts the ticks since the loop began. For example, firstTick 5 and
    // timerTicks 8 with ticks 3 end the loop. With ticks of 0 or less, only the window's end or a
    // quit stops it.
    return w->ended || openWindows.quitRequested || (ticks > 0 && (had >= (uint64_t)ticks || !ticking));
}

// ---------------------------------------------------------------------------
// Timer ticks held while the link blocks

void HoldTimerTick(HWindow window, int id) {
    // A timer already held is not held twice, however many periods fall due.
    for (const HeldTick& t : heldTicks) {
        if (t.window == window && t.id == id) return;
    }
    heldTicks.push_back(HeldTick{window, id, ticksHeld++});
}

// Only the ticks held so far: a tick's procedure may block again (the next
// poll), and what falls due then waits for the end of that wait, so control
// comes back to the loop between polls.
void DeliverHeldTimerTicks() {
    const uint64_t before = ticksHeld;
    for (;;) {
        // The search starts over after each delivery, because a procedure may hold new ticks or
        // take windows down. For example, with ticks held as 4 and 5 and before at 6: delivering 4
        // blocks and holds a tick as 6, which this call leaves for the end of that wait.
        auto it = std::find_if(heldTicks.begin(), heldTicks.end(), [before](const HeldTick& t) { return t.held < before; });
        if (it == heldTicks.end()) return;
        HeldTick tick = *it;
        heldTicks.erase(it);
        WindowRecord* w = RecordOf(tick.window);
        // Ticks of a window that has ended since, or of a timer stopped since, are dropped.
        if (w->ended || w->destroyed || !TimerRunning(tick.window, tick.id)) continue;
        // Counted for LoopForDone before the procedure runs.
        w->timerTicks++;
        Deliver(tick.window, MsgTimer, (uintptr_t)tick.id, 0);
    }
}

void ForgetHeldTimerTicks(HWindow window) {
    heldTicks.erase(std::remove_if(heldTicks.begin(), heldTicks.end(), [window](const HeldTick& t) { return t.window == window; }),
                    heldTicks.end());
}

// ---------------------------------------------------------------------------
// Test seams

void SetModalScript(ModalScript script, void* context) {
    modalScript = script;
    modalScriptContext = context;
}

void RunModalScript(HWindow dialog) {
    WindowRecord* d = RecordOf(dialog);
    if (d && d->tpl && !d->ended && modalScript) modalScript(dialog, d->tpl->id, modalScriptContext);
}

void RequestClose(HWindow window) {
    WindowRecord* w = RecordOf(window);
    if (!w) return;
    // A nonzero answer means the procedure handled the close. The main window and an ended dialog
    // get no Cancel command either.
    if (Deliver(window, MsgClose, 0, 0) != 0 || w->isMain || w->ended) return;
    Deliver(window, MsgCommand, MakeWParam(2, NotifyClicked), 0);
}

HWindow ParentOf(HWindow window) { return window ? RecordOf(window)->parent : nullptr; }

const DialogTemplate* TemplateOf(HWindow window) { return window ? RecordOf(window)->tpl : nullptr; }

bool DialogHasEnded(HWindow dialog, intptr_t* result) {
    WindowRecord* d = RecordOf(dialog);
    if (!d || !d->ended) return false;
    if (result) *result = d->result;
    return true;
}

HWindow OpenDialogForTest(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param) {
    return OpenDialog(tpl, parent, proc, param);
}

void CloseTestDialog(HWindow dialog) { DestroyPlatformWindow(dialog); }

bool SaveDialogPicture(const DialogTemplate* tpl, WindowProc proc, intptr_t param, const char* path, int scale) {
    HWindow dialog = OpenDialog(tpl, nullptr, proc, param);
    if (!dialog) return false;
    // The picture is taken straight after opening, whose first paint is already done. The
    // procedure's answer to MsgClose does not stop the take-down.
    bool saved = SaveDeviceScreenPng(path, scale);
    Deliver(dialog, MsgClose, 0, 0);
    DestroyPlatformWindow(dialog);
    return saved;
}

void BindScrollKeys(HWindow dialog, int keyBar, int arrowBar, int otherBar) {
    WindowRecord* d = RecordOf(dialog);
    if (!d || d->isMain) return;
    d->keyBar = keyBar;
    d->arrowBar = arrowBar;
    d->otherBar = otherBar;
    d->wheelRest = 0;
}

std::vector<Rect> TakeInvalidatedRects(HWindow window) {
    std::vector<Rect> rects;
    if (window) rects.swap(RecordOf(window)->invalidated);
    return rects;
}

// ---------------------------------------------------------------------------
// The menu bar's popups

void EnableMenuItem(HMenu menu, int id, bool enabled) {
    if (!menu) return;
    for (auto& item : RecordOf(menu)->items) {
        // Every item of the id is updated, and the screen is told even when none matched.
        if (item.first == id) item.second = enabled;
    }
    ShowMenuItemEnabled(menu, id, enabled);
}

bool IsMenuItemEnabled(HMenu menu, int id) {
    if (!menu) return false;
    for (const auto& item : RecordOf(menu)->items) {
        // The first item of the id decides; an unknown id reads as disabled.
        if (item.first == id) return item.second;
    }
    return false;
}

HMenu FindMenuOfItem(HWindow window, int id) {
    if (!window) return nullptr;
    for (HMenu m : RecordOf(window)->menus) {
        for (const auto& item : RecordOf(m)->items) {
            if (item.first == id) return m;
        }
    }
    return nullptr;
}

void OpenMenuPopup(HWindow window, int index) {
    if (!window || index < 0 || index >= (int)RecordOf(window)->menus.size()) return;
    Deliver(window, MsgInitMenuPopup, (uintptr_t)RecordOf(window)->menus[(size_t)index], 0);
}
