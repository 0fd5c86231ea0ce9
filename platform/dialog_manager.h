// The dialog manager above the window backends: what every backend that shows
// windows (or stands in for them) keeps of a window and of a popup menu, the
// open-dialog stack and the main window, and the rules of dialogs written once
// in dialog_manager.cpp — how a dialog opens, runs, ends and is taken down,
// Escape and Return, a close request while the link blocks, and the test seams
// that need no more than the records. A backend's PlatformWindow derives from
// WindowRecord and its PlatformMenu from MenuRecord; it gives the hooks below,
// each a translation into its window system. Only platform/ includes this.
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
    int border = 0;             // frame width around the client: 0 or 1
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

// What every backend keeps of a control alike, made from its template entry;
// a backend's Control derives from it.
struct ControlRecord {
    int id;              // template number; -1 may repeat
    ControlKind kind;
    uint32_t style;      // ControlStyle bits of the template
    // What only the program changes is kept here and read back from here;
    // the widget shows it (MirrorControl).
    bool visible = true;
    bool enabled = true;
    bool checked = false;   // a check box's, the user's clicks included
    int editLimit = 32767;  // an edit box's most characters
    int tickFrequency = 0;  // a track bar's; 0: no ticks
    // Scroll and track bars keep the range and position the procedure set:
    // a visible bar only follows the user while a thumb is dragged. A
    // progress bar keeps its position (0..100) in barPos.
    int barMin, barMax, barPos;
    bool hasBackground;  // the procedure answered MsgCtlColorStatic with a brush
    Color background;    // that brush's colour
    Color textColor;     // text colour the procedure chose while answering
};

// What a dialog and the main window show where nothing is painted.
enum : uint32_t { DialogBackground = 0xFFFFFF, WindowBackground = 0xFFFFFF };

bool IsScrollBar(const ControlRecord& control);
// The scroll message of a bar, as the bar itself sends it.
void SendScroll(HWindow dialog, const ControlRecord& bar, int code, int pos);
// A scroll bar worked by the user (its key, the wheel): the bar's new
// position and the procedure's message, as a click on it would give.
void ScrollBarByUser(HWindow dialog, int id, int code);

// The windows that are open, as every backend shows them.
struct OpenWindows {
    HWindow mainWindow = nullptr;
    std::vector<HWindow> dialogs;  // open dialogs, lowest first
    bool quitRequested = false;    // QuitLoop was called
    int quitCode = 0;
    int blockedServing = 0;        // depth of window-system serving inside a wait of the link
};
extern OpenWindows openWindows;

// True while a wait of the link serves the window system: no procedure may
// run then, and user input is dropped.
bool InBlockedWait();

// The procedure's call: none while the link blocks (a timer tick would start
// a second exchange on the line), none after MsgDestroy.
intptr_t Deliver(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam);
// A dialog made, initialised and shown, without a loop of its own: the
// procedure hears MsgInitDialog, then (unless it ended there) the static
// texts' colours are asked, the dialog is shown and focused, its first paint
// is done, and it hears MsgShown last, so that it may block on the link then.
HWindow OpenDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param);
// Any window taken down: its timers stopped, MsgDestroy first (once), then
// out of the open windows and freed.
void DestroyPlatformWindow(HWindow window);
// What the window system's close request does to the topmost window.
void CloseTopmostWindow();
// As a dialog manager does, a close request the procedure leaves alone
// becomes the Cancel command.
void RequestClose(HWindow window);
// Escape is Cancel (a full-screen dialog's way out is its Done button),
// Return the default button; the bound keys work the bars. False when the
// key does nothing in the dialog.
bool DialogKey(HWindow dialog, TestKey key);
// The enabled push button of the default style, else the first button (1).
int DefaultButtonId(HWindow dialog);
// RunLoopFor's rule of when to stop, the clock aside: the window ended, the
// program quits, or the ticks asked for have come (or no timer of the window
// runs that could bring them).
bool LoopForDone(HWindow window, uint64_t firstTick, int ticks, bool ticking);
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

// ---------------------------------------------------------------------------
// Given by each backend: its records as these (the conversion only the
// backend, which knows its records whole, can make) ...
WindowRecord* RecordOf(HWindow window);
MenuRecord* RecordOf(HMenu menu);
// ... whether windows can be made now ...
bool CanOpenWindows();
// ... a new window of the record, with its native parts, not yet shown
// (the main window when the record has no template) ...
HWindow NewPlatformWindow(const WindowRecord& record);
// ... a dialog's controls made from its template, and the colours of its
// static texts that lie in the area asked of the procedure ...
void CreateControls(HWindow dialog);
void AskStaticColors(HWindow dialog, const Rect& area);
// ... the stacking and the task bar after the open windows changed ...
void ShowOpenWindows();
// ... a dialog shown on top, the keyboard focus on its first control that
// takes it when `focusFirst` (else on the dialog), and painted now: not when
// a loop next runs, since the procedure may block as soon as it is shown ...
void ShowDialogWindow(HWindow dialog, bool focusFirst);
void PaintNow(HWindow dialog);
// ... the window system served until the dialog has ended or the program
// quits, the focus given back to a window below ...
void RunLoopUntilEnded(HWindow dialog);
void FocusWindow(HWindow window);
// ... and a window's timers stopped, an ended dialog hidden (its loop woken),
// a window's native parts freed with the record.
void StopTimersOf(HWindow window);
void HideEndedDialog(HWindow dialog);
void FreePlatformWindow(HWindow window);
// Shows a popup's item enabled or greyed on the screen; the record holds it.
void ShowMenuItemEnabled(HMenu menu, int id, bool enabled);
// The system's open or save dialog, opened in `folder`: the name chosen and
// the index of the file type chosen with it, or false for a cancel. How the
// name is mended and handed on is the same everywhere
// (platform/file_name_dialogs.cpp).
std::wstring DefaultFileDialogFolder();  // where one opens without a folder of its own
bool ShowFileDialog(FileDialogSpec* spec, bool save, const std::wstring& folder, std::wstring* path,
                    int* filterIndex);
// A dialog's first control of that number, or nullptr; and a bar's range and
// position (the record's) shown on the screen.
ControlRecord* ControlRecordOf(HWindow dialog, int id);
void ShowBarState(HWindow dialog, ControlRecord& bar);
// What of a control's record changed by the program's call, for the widget
// to show (platform/control_record.cpp keeps the record).
enum ControlChange { ChangedVisible, ChangedEnabled, ChangedCheck, ChangedEditLimit, ChangedProgress, ChangedTicks };
// The record's change shown on the control's widget; a static text shown
// again hears its colour question.
void MirrorControl(HWindow dialog, ControlRecord& control, ControlChange change);
// The user's change of a control, which its widget shows already: into the
// record, then the procedure hears what the control sends.
void CheckedByUser(HWindow dialog, ControlRecord& box, bool checked);

// ---------------------------------------------------------------------------
// While the link blocks (platform/blocked_stretch.cpp), a backend that shows
// windows keeps them alive and honest: they paint and answer the window
// system, and show the busy cursor after a while, but take no input. Clicks
// and keys given meanwhile are dropped, not replayed once the link is done
// (a way out of a dialog, while an operation accepts a stop, becomes its stop
// request); no timer tick or other message reaches a procedure in the middle
// of a link operation (a tick that falls due comes once when it is done); a
// request to close is remembered and carried out when
// the link is done, and once no message box is open.

enum : int { BlockedServeEveryMs = 20, BusyCursorAfterMs = 100, CloseRetryMs = 50 };

// The waits of the link start to serve the window system through the hooks.
void InstallBlockedStretches();
// A backend's note, posted when a stretch of waits began, has come to a loop.
void StretchEndArrived();
// The user asks to close the device screen: at once, or while the link
// blocks as a stop request of an operation that accepts one, or else when
// the link is done.
void UserClosesDevice();
// A close request waits for the link.
void RememberCloseRequest();
// True while a stretch of waits shows the busy cursor.
bool BusyCursorShown();
// Carries out a remembered close request when it can, or tries later.
void CarryOutPendingClose();

// Given by each backend that shows windows: whether it can serve now ...
bool CanServeWhileBlocked();
// ... a note to itself that the first loop outside the wait delivers
// (StretchEndArrived) ...
void PostStretchEnd();
// ... what the window system has queued, served with user input dropped ...
void ServeWindowSystem();
// ... the busy cursor shown or taken back, whether a message box is open,
// CarryOutPendingClose called again after `ms`, and a window repainted if a
// part of it was invalidated while the link blocked.
void SetBusyCursor(bool shown);
bool MessageBoxOpen();
void RetryCloseAfter(int ms);
void RepaintIfDirty(HWindow window);
