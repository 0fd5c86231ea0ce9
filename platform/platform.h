// The seam between ZEB's portable core and the machine it runs on.
// Everything the core needs from windows, dialogs, controls, drawing, timers,
// message boxes, file dialogs and the settings store is declared here as plain
// functions over opaque handles; each backend implements them (platform/qt/
// over Qt 6, the Win32 one of zeb.exe in platform/win32gui/, platform/headless/
// without a screen), with the serial port and the files of platform/posix/ or
// platform/win32/ beside it. No type of any backend appears in this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Handles and small records

struct PlatformWindow;   // a top-level window, a dialog or the device screen
struct PlatformMenu;     // a popup menu of the menu bar
struct PlatformBrush;    // a solid background colour for static controls
struct PlatformPen;      // a solid 1-pixel line colour
struct PlatformFont;     // a text font for the drawing context
struct PlatformBitmap;   // a picture in 24-bit colour
struct DrawContext;      // a paint target in logical pixels

typedef PlatformWindow* HWindow;
typedef PlatformMenu* HMenu;
typedef PlatformBrush* HBrush;
typedef PlatformPen* HPen;
typedef PlatformFont* HFont;
typedef PlatformBitmap* HBitmap;

// Colours are 0x00RRGGBB.
typedef uint32_t Color;
inline constexpr Color MakeColor(unsigned r, unsigned g, unsigned b) {
    return (Color)(((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu));
}

struct Rect {
    int32_t left;    // inclusive
    int32_t top;     // inclusive
    int32_t right;   // exclusive
    int32_t bottom;  // exclusive
};

struct Point {
    int32_t x;
    int32_t y;
};

// ---------------------------------------------------------------------------
// Messages delivered to window and dialog procedures

enum MessageKind {
    MsgCreate,          // main window being created; answer -1 to refuse
    MsgInitDialog,      // lParam: the caller's parameter of RunDialog
    MsgCommand,         // wParam: control/menu id (low 16) | notification (high 16)
    MsgHScroll,         // wParam: scroll code (low 16) | thumb pos (high 16); lParam: control id
    MsgVScroll,         // as MsgHScroll
    MsgTimer,           // wParam: timer id
    MsgNotify,          // wParam: control id; lParam: NotifyCode
    MsgPaint,           // lParam: the DrawContext* of this paint (already begun)
    MsgClose,           // a request to close
    MsgCtlColorStatic,  // wParam: DrawContext* (may be null); lParam: control id;
                        // answer an HBrush cast to intptr_t, or 0 when not handled
    MsgActivate,        // main window activated or deactivated
    MsgInitMenuPopup,   // wParam: the HMenu about to open; lParam: 1 for the system menu
    MsgDestroy,         // the window is going away
    MsgShown            // a dialog is on the screen, painted whole as its
                        // initialisation left it; delivered once, right after
                        // MsgInitDialog and that first paint. Work that may
                        // block (the link) goes here, so the user sees the
                        // dialog while it runs.
};

// Notification codes in the high word of MsgCommand's wParam.
enum CommandNotify {
    NotifyClicked = 0,       // push button, check box, tapped static, menu item
    NotifySelChange = 1,     // drop-down list selection changed
    NotifyEditChange = 0x300 // edit box text changed
};

// Codes of MsgNotify.
enum NotifyCode {
    NotifyTabSelChange = -551  // a tab control's selection has changed
};

// Scroll codes in the low word of a scroll message's wParam.
enum ScrollCode {
    ScrollLineUp = 0,        // also line left
    ScrollLineDown = 1,      // also line right
    ScrollPageUp = 2,        // also page left
    ScrollPageDown = 3,      // also page right
    ScrollThumbPosition = 4, // thumb released; position in the high word
    ScrollThumbTrack = 5,
    ScrollTop = 6,
    ScrollBottom = 7,
    ScrollEnd = 8
};

inline constexpr uint32_t MakeWParam(uint32_t low, uint32_t high) {
    return (low & 0xFFFFu) | ((high & 0xFFFFu) << 16);
}
inline constexpr uint16_t LowWord(uintptr_t v) { return (uint16_t)(v & 0xFFFFu); }
inline constexpr uint16_t HighWord(uintptr_t v) { return (uint16_t)((v >> 16) & 0xFFFFu); }

// A window or dialog procedure. Dialog procedures answer 1 (handled) or 0;
// MsgCtlColorStatic answers a brush; the main window answers 0 or -1 on MsgCreate.
typedef intptr_t (*WindowProc)(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam);

// ---------------------------------------------------------------------------
// Dialog templates (the data lives in resources/)

enum ControlKind {
    CtlStatic,        // text; styles StyleLeft/StyleCenter/StyleRight, StyleBorder, StyleNotify
    CtlEdit,          // one-line edit box; StyleRight, StyleAutoHScroll
    CtlCheckBox,      // automatic check box
    CtlDropList,      // drop-down list, unsorted
    CtlPushButton,    // StyleMultiline (text may wrap), StyleDefault
    CtlGroupBox,      // frame without text
    CtlTab,           // tab control, lies behind the controls drawn over it
    CtlProgress,      // progress bar, range 0..100
    CtlTrackBar,      // horizontal track bar
    CtlHScrollBar,
    CtlVScrollBar
};

enum ControlStyle : uint32_t {
    StyleLeft = 0x0000,
    StyleCenter = 0x0001,
    StyleRight = 0x0002,
    StyleBorder = 0x0004,      // static or edit with a thin frame
    StyleNotify = 0x0008,      // static reports taps as MsgCommand NotifyClicked
    StyleAutoHScroll = 0x0010,
    StyleMultiline = 0x0020,
    StyleDefault = 0x0040,     // default push button
    StyleRaggedRight = 0x0080  // tab control with tabs ragged right
};

struct ControlTemplate {
    int id;               // -1 for controls nobody addresses
    ControlKind kind;
    const wchar_t* text;  // nullptr for none
    int16_t x, y, cx, cy; // dialog units
    uint32_t style;       // ControlStyle bits
};

struct DialogTemplate {
    int id;                   // 2000 .. 7000
    const wchar_t* caption;   // nullptr for a popup without caption
    int fontSize;             // 8 or 10 ("MS Shell Dlg")
    int16_t x, y, cx, cy;     // dialog units
    bool centered;            // centred on the screen
    const ControlTemplate* controls;
    int controlCount;
};

// The device screen in logical pixels.
enum : int {
    DeviceWidth = 240,
    DeviceHeight = 320,
    TaskBarHeight = 26,
    MenuBarHeight = 26
};

// ---------------------------------------------------------------------------
// Application, main window, menu bar

struct MenuItemTemplate {
    int id;               // 0 for a separator
    const wchar_t* text;  // nullptr for a separator
};
struct MenuPopupTemplate {
    const wchar_t* title;  // the menu bar button's text
    const MenuItemTemplate* items;
    int itemCount;
};
struct MenuTemplate {
    int id;  // 1040
    const MenuPopupTemplate* popups;
    int popupCount;
};

// The screen a backend is about to show the device on, in the screen's own
// pixels: the whole of it, the part left free by panels and docks, and what a
// window's frame adds to its width and height.
struct ScreenArea {
    int width, height;
    int availableWidth, availableHeight;
    int frameWidth, frameHeight;
};
// The program's rule for the device's scale on a screen (app/); the backend
// asks it when no scale was given.
typedef double (*ScaleRule)(const ScreenArea& screen, bool fullScreen);

// How a program's run uses the screen, as its command line chose (zeb's
// options are read in app/options.cpp); the defaults are a run on the screen.
struct ProgramRun {
    double scale;        // device pixels per logical pixel, 1..8, fractions on a screen;
                         // 0: scaleRule chooses by the screen
    ScaleRule scaleRule;  // nullptr: 2
    bool fullScreen;     // the device in the middle of a black full screen
    bool scripted;       // no screen: the program pictures the device and ends (nothing is shown)
    bool noWindows;      // a tool that never opens a window (zeb-cli): the toolkit only draws, quietly
};
// Hands the run to the platform; before PlatformInit, which starts it.
void SetProgramRun(const ProgramRun& run);
// Starts the platform with the run set before (by default on the screen).
// Must be called first; returns false when it cannot start (a message is
// printed on standard error). argc/argv go to the system's toolkit.
bool PlatformInit(int& argc, char** argv);
// A backend may start its own program once more as a helper (a dialog in a
// process of its own). Such a start runs the helper and gives its exit code;
// any other start gives -1. Called first thing in main.
int RunPlatformHelper(int argc, char** argv);
// Ends the platform before the program returns from main: windows, dialogs and
// the application are released (nothing is sent to their procedures).
void PlatformShutdown();

// Single instance. Returns true when another instance of this user runs; it has
// then been asked to come to the front with its open dialog, and to open
// `file` when one is given (a full name as the system gives names, at most
// MaxHandedFileName bytes). Otherwise this run now holds the user's endpoint,
// so every later start finds it (when no private place for one can be had,
// the run goes on without the check).
enum : int { MaxHandedFileName = 32767 };
bool ActivateRunningInstance(const std::string& file);
// Starts answering other instances: they come to the front, and a file a
// later start hands over goes to `openFile`, from the loop as a command
// would come (it may show boxes).
typedef void (*HandedFileProc)(const std::string& file);
void ListenForOtherInstances(HandedFileProc openFile);

// Creates the main window inside the device screen with the given procedure.
// The procedure receives MsgCreate during creation; -1 makes creation fail
// (nullptr is returned). The window's title is shown in the task bar strip.
HWindow CreateMainWindow(const wchar_t* title, WindowProc proc);
void ShowMainWindow(HWindow window);
// Creates the menu bar of three drop-down buttons below the main window.
// Returns false when it cannot be made.
bool CreateMenuBar(HWindow window, const MenuTemplate* menu);
void DestroyMenuBar(HWindow window);
void EnableMenuItem(HMenu menu, int id, bool enabled);
// Height of the menu bar, 0 when there is none.
int MenuBarHeightOf(HWindow window);

// Runs the message loop until QuitLoop; returns its code.
int RunMessageLoop();
void QuitLoop(int code);

// ---------------------------------------------------------------------------
// Window geometry, painting, redraw

// Screen rectangle of a window in logical device pixels.
Rect GetWindowRect(HWindow window);
void MoveWindow(HWindow window, int x, int y, int width, int height, bool repaint);
Rect GetClientRect(HWindow window);
// Invalidates a client rectangle (nullptr: the whole client area; frame too
// when `frame` is set); the next paint delivers MsgPaint.
void InvalidateRect(HWindow window, const Rect* rect, bool erase);
void InvalidateWindow(HWindow window, bool frame);
// Repaints one control (or the window for id 0) at once, without returning to
// the message loop: a long operation keeps its figures current this way.
void RedrawControlNow(HWindow dialog, int id);

// ---------------------------------------------------------------------------
// Modal dialogs

// Runs the template as a modal dialog with its own nested loop until
// EndDialog; returns the end result, or -1 when the dialog cannot be made.
intptr_t RunDialog(const DialogTemplate* tpl, HWindow parent, WindowProc proc, intptr_t param);
void EndDialog(HWindow dialog, intptr_t result);
// Renders the device screen with the dialog open on it to a PNG, each logical
// pixel scale x scale, without showing anything or running the dialog's loop:
// the dialog is initialised with `param`, pictured, asked to close (MsgClose)
// and destroyed. False when the dialog cannot be made or the file not written.
bool SaveDialogPicture(const DialogTemplate* tpl, WindowProc proc, intptr_t param, const char* path, int scale);
// Delivers a message to a window's procedure at once and returns its answer.
intptr_t SendMessageTo(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam);
// Sizes the dialog to the full screen below the task bar and above the menu
// bar and gives it the Done button ("OK" in the task bar strip, command 1).
void MakeDialogFullScreen(HWindow dialog);
HWindow ParentOf(HWindow window);

// ---------------------------------------------------------------------------
// Controls, found by the template's numbers

void SetControlText(HWindow dialog, int id, const wchar_t* text);
// Copies at most capacity - 1 characters and the terminator; returns the length copied.
int GetControlText(HWindow dialog, int id, wchar_t* buffer, int capacity);
void ShowControl(HWindow dialog, int id, bool visible);

// The most characters the user may type into an edit box.
void EditSetLimit(HWindow dialog, int id, int characters);

void SetCheck(HWindow dialog, int id, bool checked);
bool GetCheck(HWindow dialog, int id);

// Drop-down lists.
void ListReset(HWindow dialog, int id);
void ListAdd(HWindow dialog, int id, const wchar_t* text);
void ListSelect(HWindow dialog, int id, int index);  // -1: no selection
int ListSelection(HWindow dialog, int id);            // -1: none
int ListCount(HWindow dialog, int id);

// Tab controls.
void TabDeleteAll(HWindow dialog, int id);
void TabInsert(HWindow dialog, int id, int position, const wchar_t* text);
void TabSelect(HWindow dialog, int id, int index);  // selects without notifying
int TabSelection(HWindow dialog, int id);

// Progress bars (range 0..100).
void ProgressSetPos(HWindow dialog, int id, int pos);

// Track bars and scroll bars share these; `redraw` is the caller's choice of
// repainting now. Setting a range or position sends no message.
void BarSetRange(HWindow dialog, int id, int min, int max, bool redraw);
void BarSetPos(HWindow dialog, int id, int pos, bool redraw);
int BarPos(HWindow dialog, int id);
void TrackSetTickFrequency(HWindow dialog, int id, int frequency);
// Lets the keyboard and the mouse wheel work a dialog's scroll bars, each key
// sending exactly what its bar sends when used: Up/Down, Page Up/Page Down
// and the wheel (a line per notch) step `keyBar`, Home/End move its thumb to
// either end; Left/Right step `arrowBar`, Shift+wheel steps `otherBar`.
void BindScrollKeys(HWindow dialog, int keyBar, int arrowBar, int otherBar);

// ---------------------------------------------------------------------------
// Timers: a tick that comes due while the loop is busy is delivered once.

void StartTimer(HWindow window, int id, int periodMs);
void StopTimer(HWindow window, int id);

// ---------------------------------------------------------------------------
// Drawing in logical pixels (valid inside MsgPaint)

enum TextAlign { AlignLeft, AlignCenter, AlignRight };

HPen CreatePen(Color color);
void DestroyPen(HPen pen);
HBrush CreateBrush(Color color);
void DestroyBrush(HBrush brush);
Color BrushColor(HBrush brush);
// A font of this pixel height; face "Arial" and "MS Shell Dlg" map to the
// shipped Liberation Sans.
HFont CreateFontOfHeight(int pixelHeight, const wchar_t* face);
void DestroyFont(HFont font);
// A bitmap from pixels 0x00RRGGBB, row by row.
HBitmap CreateBitmap(int width, int height, const uint32_t* pixels);
// The bitmap resources the program ships (1010: the logger picture).
HBitmap LoadBitmapResource(int id);
void DestroyBitmap(HBitmap bitmap);

void SetClipRect(DrawContext* dc, const Rect* rect);  // client coordinates; nullptr: none
void SetOrigin(DrawContext* dc, int x, int y);         // plot (0,0) lands on client (x,y)
void UsePen(DrawContext* dc, HPen pen);
void UseFont(DrawContext* dc, HFont font);
void SetTextColor(DrawContext* dc, Color color);
void SetBackColor(DrawContext* dc, Color color);
void SetTextAlign(DrawContext* dc, TextAlign align);
// Draws lines through the points; the last point itself is left out.
void DrawPolyline(DrawContext* dc, const Point* points, int count);
// Text with its top at y, its left end, centre or right end at x by the
// alignment, on an opaque rectangle of the background colour.
void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text);
// Copies width x height pixels from (srcX, srcY) of the bitmap to (x, y).
void DrawBitmap(DrawContext* dc, HBitmap bitmap, int x, int y, int width, int height, int srcX, int srcY);

// A picture drawn for a file, off any window: width x height logical pixels,
// white at first, each logical pixel scale x scale in the picture (text is
// rendered at that size). nullptr when it cannot be made.
DrawContext* BeginPicture(int width, int height, int scale);
// Writes it as PNG; false when the file cannot be written.
bool SavePicturePng(DrawContext* dc, const char* path);
void EndPicture(DrawContext* dc);

// ---------------------------------------------------------------------------
// Message boxes and the error beep

enum MessageBoxStyle : uint32_t {
    BoxOk = 0x0,
    BoxYesNo = 0x4,
    BoxIconStop = 0x10,
    BoxIconExclamation = 0x30
};
enum MessageBoxAnswer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };
int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style);
// A program without a screen (zeb-cli, a scripted run) hands every message
// box to a sink instead of showing it: the box is answered with its default
// button (OK or Yes), and a file dialog takes only an answer queued in
// advance (QueueFileDialogAnswer), else it counts as cancelled. nullptr
// shows them again.
typedef void (*MessageBoxSink)(const wchar_t* caption, const wchar_t* text, uint32_t style);
void SetMessageBoxSink(MessageBoxSink sink);
void ErrorBeep();

// ---------------------------------------------------------------------------
// File dialogs

struct FileFilter {
    const wchar_t* name;     // "LogView (*.lov)"
    const wchar_t* pattern;  // "*.lov"
};
struct FileDialogSpec {
    const FileFilter* filters;
    int filterCount;
    const wchar_t* title;
    const wchar_t* defaultExtension;  // without the dot, e.g. "lov"
    // Where the dialog opens; nullptr: the current folder (zeb.exe: the
    // user's Documents, as its current folder may be the program's own).
    const wchar_t* folder;
    // The dialog's size on the desktop, in its own pixels; 0 lets the backend
    // choose. A backend that shows a dialog gives back the size it was left at.
    int width, height;
};
// Room for a name from the file dialogs: what the system takes (Linux: its
// path limit of 4096 bytes; Windows: a long path of 32767 characters).
#ifdef _WIN32
enum : int { FileNameCapacity = 32768 };
#else
enum : int { FileNameCapacity = 4096 };
#endif
// Fills `name` (capacity in characters) and returns true, or false on cancel.
// A chosen name that does not fit comes back empty, and its open or save
// fails with the error box.
// A name typed without an extension gets the extension of the chosen file
// type (else the default one) when saving; when opening, it gets it only
// where the bare name is missing and the name with it is there.
bool AskSaveFileName(HWindow owner, FileDialogSpec* spec, wchar_t* name, int capacity);
bool AskOpenFileName(HWindow owner, FileDialogSpec* spec, wchar_t* name, int capacity);

// ---------------------------------------------------------------------------
// Settings store: text values below "ZEB" in groups ("Defaults", "Sensor",
// "Views", "Color", "Paths", "Ports"). ZEB_SETTINGS=/path/file.ini points it
// at a file. Every write is on the disk when it returns.

// Returns false when the group or value does not exist or cannot be read.
bool StoreReadText(const wchar_t* group, const wchar_t* name, wchar_t* buffer, int capacity, int* length);
// Returns false when the store cannot be written; it is then as it was.
bool StoreWriteText(const wchar_t* group, const wchar_t* name, const wchar_t* text);
// From StoreBeginReading to StoreEndReading (a whole load of the settings) a
// settings file is read once and every StoreReadText answers from that
// reading; a write in between is read anew. They nest.
void StoreBeginReading();
void StoreEndReading();

// ---------------------------------------------------------------------------
// Time, files, text

struct LocalTime {
    uint16_t year, month, day, hour, minute, second;
};
LocalTime GetLocalTimeNow();
void SleepMs(unsigned ms);
// Milliseconds from an arbitrary start, monotonic.
uint64_t MonotonicMs();

struct PlatformFile;
// Opens a file named by a wide-character path ("rb", "wb", "wt" ...). A "w"
// mode replaces a regular file as a whole: the bytes go to a temporary file
// beside it ("NAME.zeb-temp-..."), and only a FileClose without any failure
// puts the new file in its place; until then, and after any failure, the old
// file stays as it was. An "r" mode opens nothing but a file of the disk, and
// never waits: a FIFO, a device or a folder gives nullptr. After an "r" that
// fails, errno is ENOENT exactly when nothing is there.
PlatformFile* FileOpen(const wchar_t* path, const char* mode);
// Returns the number of items read/written as fread/fwrite do.
size_t FileRead(PlatformFile* f, void* data, size_t size, size_t count);
size_t FileWrite(PlatformFile* f, const void* data, size_t size, size_t count);
// Seeks relative to the current position (whence 1) or the start (0) or end (2).
int FileSeek(PlatformFile* f, long offset, int whence);
long FileTell(PlatformFile* f);
// Returns 0 on success, as fclose does (a failed flush counts as a failure).
// A written file is on the disk when it returns.
int FileClose(PlatformFile* f);

// Wide text <-> UTF-8. Lossless both ways: a byte that is not valid UTF-8
// travels as the lone surrogate U+DC80 + byte, so a file name that is not
// UTF-8 reaches the disk byte for byte.
void WideToUtf8(const wchar_t* text, char* buffer, int capacity);
void Utf8ToWide(const char* text, wchar_t* buffer, int capacity);
std::string Utf8Of(const std::wstring& text);
std::wstring WideOf(const std::string& utf8);
