// The test seams and rules of windows that need only what every backend
// keeps alike (platform/window_record.h).
#include "platform/window_record.h"

#include <algorithm>

namespace {
// The script RunModalScript calls and the pointer handed back to it; SetModalScript sets the two
// together, and a null script turns the calls off.
ModalScript modalScript = nullptr;
void* modalScriptContext = nullptr;

// One held tick per timer, told apart by window and timer id; held stamps the order of holding so
// a delivery round can tell older ticks from ones held during it.
struct HeldTick {
    HWindow window;
    int id;
    uint64_t held;  // the order it was held in
};
std::vector<HeldTick> heldTicks;
// Stamp for the next held tick; it only grows, so no two ticks share a stamp.
uint64_t ticksHeld = 0;
}  // namespace

// A timer already held keeps its place and stamp, so any number of ticks falling due during one
// wait collapse into one.
void HoldTimerTick(HWindow window, int id) {
    for (const HeldTick& t : heldTicks) {
        if (t.window == window && t.id == id) return;
    }
    heldTicks.push_back(HeldTick{window, id, ticksHeld++});
}

// Only the ticks held so far: a tick's procedure may block again (the next
// poll), and what falls due then waits for the end of that wait, so control
// comes back to the loop between polls.
void DeliverHeldTimerTicks() {
    // Example: ticks stamped 0 and 1 wait, so before is 2; a tick held while tick 0's procedure
    // polls gets stamp 2 and stays for the next call.
    const uint64_t before = ticksHeld;
    for (;;) {
        // The search restarts from the front each time because the erase, and any Deliver call,
        // may change the list under an iterator.
        auto it = std::find_if(heldTicks.begin(), heldTicks.end(), [before](const HeldTick& t) { return t.held < before; });
        if (it == heldTicks.end()) return;
        HeldTick tick = *it;
        heldTicks.erase(it);
        WindowRecord* w = RecordOf(tick.window);
        // A tick of a window that has ended or been taken down, or of a timer stopped since, is
        // dropped without delivery.
        if (w->ended || w->destroyed || !TimerRunning(tick.window, tick.id)) continue;
        w->timerTicks++;
        Deliver(tick.window, MsgTimer, (uintptr_t)tick.id, 0);
    }
}

void ForgetHeldTimerTicks(HWindow window) {
    heldTicks.erase(std::remove_if(heldTicks.begin(), heldTicks.end(), [window](const HeldTick& t) { return t.window == window; }),
                    heldTicks.end());
}

void SetModalScript(ModalScript script, void* context) {
    modalScript = script;
    modalScriptContext = context;
}

// The main window has no template and is skipped; the script gets the template id to tell which
// dialog it drives.
void RunModalScript(HWindow dialog) {
    WindowRecord* d = RecordOf(dialog);
    if (d && d->tpl && !d->ended && modalScript) modalScript(dialog, d->tpl->id, modalScriptContext);
}

void RequestClose(HWindow window) {
    WindowRecord* w = RecordOf(window);
    if (!w) return;
    // A nonzero answer to MsgClose means the procedure handled it; the main window and a dialog
    // already ended get no Cancel.
    if (Deliver(window, MsgClose, 0, 0) != 0 || w->isMain || w->ended) return;
    // 2 is IdCancel, sent as a click on that button.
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

// The dialog is closed and destroyed whether or not saving succeeded; the result reports only the
// save.
bool SaveDialogPicture(const DialogTemplate* tpl, WindowProc proc, intptr_t param, const char* path, int scale) {
    HWindow dialog = OpenDialog(tpl, nullptr, proc, param);
    if (!dialog) return false;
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
    // Any part of a wheel notch left from the earlier binding is dropped.
    d->wheelRest = 0;
}

std::vector<Rect> TakeInvalidatedRects(HWindow window) {
    std::vector<Rect> rects;
    // The swap hands back the list and leaves the record's empty, so each rectangle is taken once;
    // a null window gives an empty list.
    if (window) rects.swap(RecordOf(window)->invalidated);
    return rects;
}

// ---------------------------------------------------------------------------
// The menu bar's popups

void EnableMenuItem(HMenu menu, int id, bool enabled) {
    if (!menu) return;
    // Every item with the id changes, not just the first.
    for (auto& item : RecordOf(menu)->items) {
        if (item.first == id) item.second = enabled;
    }
    // Called even when no item matched the id.
    ShowMenuItemEnabled(menu, id, enabled);
}

// The first item with the id decides; a null menu or unknown id reads as disabled.
bool IsMenuItemEnabled(HMenu menu, int id) {
    if (!menu) return false;
    for (const auto& item : RecordOf(menu)->items) {
        if (item.first == id) return item.second;
    }
    return false;
}

// Searches the popups in bar order and returns the first that holds the id, or null.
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
    // An index outside the bar's popups is ignored; the popup's handle rides in wParam.
    if (!window || index < 0 || index >= (int)RecordOf(window)->menus.size()) return;
    Deliver(window, MsgInitMenuPopup, (uintptr_t)RecordOf(window)->menus[(size_t)index], 0);
}
