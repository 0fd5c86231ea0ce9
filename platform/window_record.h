// What every backend that shows windows (or stands in for them) keeps of a
// window and of a popup menu alike, and the test seams and rules that need no
// more than that, written once in window_record.cpp. A backend's
// PlatformWindow derives from WindowRecord and its PlatformMenu from
// MenuRecord, and it gives the calls below. Only platform/ includes this.
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"

#include <string>
#include <utility>
#include <vector>

struct MenuRecord {
    HWindow owner = nullptr;
    std::vector<std::pair<int, bool>> items;  // id, enabled (separators left out)
};

struct WindowRecord {
    WindowProc proc = nullptr;
    bool isMain = false;
    const DialogTemplate* tpl = nullptr;  // nullptr for the main window
    HWindow parent = nullptr;
    std::wstring title;         // caption shown in the task bar; empty: none
    bool fullScreen = false;    // has the Done button in the task bar
    bool ended = false;         // EndDialog was called
    intptr_t result = 0;        // EndDialog's result
    bool destroyed = false;     // the procedure has had MsgDestroy
    std::vector<Rect> invalidated;  // for TakeInvalidatedRects
    uint64_t timerTicks = 0;    // ticks delivered so far, for RunLoopFor
    int keyBar = 0;             // bar of Up/Down, Page Up/Down, Home/End and the wheel; 0: none
    int arrowBar = 0;           // bar of Left/Right
    int otherBar = 0;           // bar of Shift+wheel
    int wheelRest = 0;          // wheel turn short of a whole notch, in eighths of a degree
    std::vector<HMenu> menus;   // the menu bar's popups (main window only)
};

// Given by each backend: its records as these (the conversion only the
// backend, which knows its records whole, can make) ...
WindowRecord* RecordOf(HWindow window);
MenuRecord* RecordOf(HMenu menu);
// ... the procedure's call, with the backend's rule of when it may run ...
intptr_t Deliver(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam);
// ... a dialog made, initialised and shown, without a loop of its own, and
// any window taken down (MsgDestroy first, once).
HWindow OpenDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param);
void DestroyPlatformWindow(HWindow window);
// Shows a popup's item enabled or greyed on the screen; the record holds it.
void ShowMenuItemEnabled(HMenu menu, int id, bool enabled);

// A timer tick that falls due while the link blocks reaches no procedure
// then (it would start a second exchange on the line): the backend holds it,
// once per timer however many fell due, and delivers it when the wait is
// over, so that a poll which outlasts its period is followed by the next at
// once instead of a period later. A window taken down forgets its ticks.
void HoldTimerTick(HWindow window, int id);
void DeliverHeldTimerTicks();
void ForgetHeldTimerTicks(HWindow window);

// Runs the modal script (SetModalScript) on a dialog that RunDialog has
// opened, unless it has ended already.
void RunModalScript(HWindow dialog);
// As a dialog manager does, a close request the procedure leaves alone
// becomes the Cancel command.
void RequestClose(HWindow window);
