// Test seams of the platform: open dialogs without their nested loop, script
// message boxes and file dialogs, and read back what a dialog shows and paints.
// Used by the tests, by the scripted runs of the app (--snapshot) and by the
// platform itself.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

// Read-backs and switches the program itself has no use for.
HWindow MainWindow();
// The topmost open dialog, or the main window when none is open.
HWindow TopmostWindow();
bool IsMenuItemEnabled(HMenu menu, int id);
// Looks up the popup that holds the item with this id.
HMenu FindMenuOfItem(HWindow window, int id);
// Opens popup `index` as if the user tapped its button (MsgInitMenuPopup is
// delivered first). The popup closes again at once.
void OpenMenuPopup(HWindow window, int index);
bool HasControl(HWindow dialog, int id);
bool IsControlVisible(HWindow dialog, int id);
void EnableControl(HWindow dialog, int id, bool enabled);
bool IsControlEnabled(HWindow dialog, int id);
// The template a dialog was made from; nullptr for the main window.
const DialogTemplate* TemplateOf(HWindow window);
int ListItemText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity);
int TabCount(HWindow dialog, int id);
int TabText(HWindow dialog, int id, int index, wchar_t* buffer, int capacity);
int ProgressPos(HWindow dialog, int id);
void BarRange(HWindow dialog, int id, int* min, int* max);
bool TimerRunning(HWindow window, int id);
// Serves once, without waiting, what the loop has to do now: paints what was
// invalidated and delivers each timer tick that is due.
void ProcessPendingEvents();
// Runs the loop as the program's own loop runs it (paints, timer ticks, the
// window system's messages) until `ticks` timer ticks have reached the
// window, or for `ms` milliseconds; either may be 0 for no such limit. It
// also ends when the window ends, and a wait for ticks when the window has
// no timer running. Returns the ticks the window had meanwhile. The
// headless backend, whose clock skips what nobody waits for, takes no real
// time for it.
int RunLoopFor(HWindow window, int ticks, int ms);
int BitmapWidth(HBitmap bitmap);
int BitmapHeight(HBitmap bitmap);
void FillRect(DrawContext* dc, const Rect* rect, Color color);
// The n-th file write from now on (1 = the next) and all after it fail; 0
// switches the fault off.
void FileFailWritesFrom(int n);
// The next n settings of a serial port's time-outs are refused, as a driver
// may refuse them (Windows only: elsewhere the port keeps them itself); 0
// switches the fault off.
void SerialRefuseTimeouts(int n);

// Creates the dialog and delivers MsgInitDialog, but runs no nested loop:
// the test sends messages with SendMessageTo and reads the controls.
// A modal dialog opened from inside it (RunDialog) is run by the modal script
// below when one is set, or else with its own nested loop.
HWindow OpenDialogForTest(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param);
// True once the dialog's procedure has called EndDialog; its result in *result.
bool DialogHasEnded(HWindow dialog, intptr_t* result);
// Destroys a dialog opened for a test (ended or not).
void CloseTestDialog(HWindow dialog);

// A modal script: called for every dialog that RunDialog opens, right after its
// initialisation. It may send messages and end the dialog; a dialog that has
// ended when the script returns runs no loop. Pass nullptr to clear.
typedef void (*ModalScript)(HWindow dialog, int templateId, void* context);
void SetModalScript(ModalScript script, void* context);

// Message boxes: answers given in advance are used in order; without one a box
// is answered with its default button (OK or Yes). Every box shown is recorded.
struct RecordedMessageBox {
    std::wstring caption;
    std::wstring text;
    uint32_t style;
    HWindow owner;
};
void ScriptMessageBoxes(bool scripted);          // on: no box is ever shown
void QueueMessageBoxAnswer(int answer);
const std::vector<RecordedMessageBox>& RecordedMessageBoxes();
void ClearRecordedMessageBoxes();
int ErrorBeepCount();
// How the user gets rid of the next box that is really shown (scripting
// off): one of its buttons, Escape, the close button of its frame, or none of
// these (the box taken away by the program or the window system). A backend
// without a screen answers as that user would have.
enum BoxExit { BoxExitYes, BoxExitNo, BoxExitEscape, BoxExitCloseButton, BoxExitOtherwise };
void LeaveNextBoxBy(BoxExit how);

// File dialogs: each dialog takes the next queued path; an empty path cancels.
// With scripting on and nothing queued, a dialog counts as cancelled.
void ScriptFileDialogs(bool scripted);
// `filterIndex` is the file type chosen in the dialog (0: the first).
void QueueFileDialogAnswer(const std::wstring& path, int filterIndex = 0);
// The spec of the last file dialog asked for (title and filters as texts).
std::wstring LastFileDialogTitle();
// Its filters as "name|pattern|name|pattern...".
std::wstring LastFileDialogFilters();
// The folder it opened in.
std::wstring LastFileDialogFolder();
// The size it was asked to show at (0: the backend's own).
void LastFileDialogSize(int* width, int* height);
// The size the user leaves the next file dialog at, given back with its answer.
void QueueFileDialogSize(int width, int height);

// Renders a window (dialog, main window or the whole device screen for
// nullptr) into 0x00RRGGBB pixels of logical size, as the user would see it.
std::vector<uint32_t> RenderWindowPixels(HWindow window, int* width, int* height);
// Delivers one MsgPaint to the window and returns the pixels of its client
// area as the procedure painted them (no child controls), logical size.
std::vector<uint32_t> PaintClientPixels(HWindow window, int* width, int* height);
// The client rectangles invalidated since the last call (for checks that
// navigation invalidates only the plot).
std::vector<Rect> TakeInvalidatedRects(HWindow window);
// Saves the whole device screen, scaled, as PNG.
bool SaveDeviceScreenPng(const char* path, int scale);
// One line per control of the window: "ID\tWHAT IT SHOWS" (see --dump).
std::vector<std::wstring> DumpControls(HWindow window);
// Geometry of a control in logical client pixels of its dialog.
Rect ControlRect(HWindow dialog, int id);
// A control's text colour background as last asked with MsgCtlColorStatic.
Color ControlBackground(HWindow dialog, int id);

// Simulates the user: tapping a control delivers the message the control would
// send (push button, check box (toggles first), notifying static, tab, list).
void TapControl(HWindow dialog, int id);
void SelectTab(HWindow dialog, int id, int index);   // notifies like a tap on the tab
void SelectListEntry(HWindow dialog, int id, int index);  // notifies NotifySelChange
void TypeText(HWindow dialog, int id, const wchar_t* text);
// Types the text into an edit box key by key, as at the keyboard.
void TypeKeys(HWindow dialog, int id, const wchar_t* text);
// Sends a scroll message as the bar would, with the code and thumb position.
void ScrollBarAction(HWindow dialog, int id, int code, int thumbPos);
// Moves a track bar to a position and sends its scroll message.
void MoveTrackBar(HWindow dialog, int id, int pos);

// Real key, wheel and close events, given to the widgets as the desktop would.
enum TestKey { KeyEscape, KeyReturn, KeyUp, KeyDown, KeyLeft, KeyRight, KeyPageUp, KeyPageDown, KeyHome, KeyEnd };
// Presses and releases the key in the window's widget that has the keyboard focus.
void PressKey(HWindow window, TestKey key);
// Turns the wheel over client point (x, y): `eighths` of a degree (120 is one
// notch; positive turns away from the user), with Shift held or not.
void TurnWheel(HWindow window, int x, int y, int eighths, bool shift);
// The close button of the desktop's window around the device screen.
void ClickCloseButton();
