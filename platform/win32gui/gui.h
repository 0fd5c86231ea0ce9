// Records shared by the Win32 side of the platform layer that shows windows:
// the device screen as one top-level window, the core's windows and dialogs
// as its child windows with native controls, and the helpers these files call
// among themselves. Only platform/win32gui/*.cpp include this header.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include "platform/win32/windows_api.h"
#include <commctrl.h>

#include "platform/dialog_units.h"
#include "platform/draw_state.h"
#include "platform/platform.h"
#include "platform/scroll_input.h"
#include "platform/testing.h"
#include "platform/dialog_manager.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

// The scripted run of the app (--snapshot), as SetProgramRun gave it.
struct ScriptedRun {
    bool active;  // no screen: the app runs its script and pictures the device
};

struct Control : ControlRecord {
    HWND hwnd;
    RECT box;            // the template's rectangle in logical client pixels
    HBRUSH brush;        // the native brush of that background
    std::wstring editText;  // an edit box's text as the procedure last heard of it
};

struct PlatformMenu : MenuRecord {
    HMENU menu = nullptr;
};

struct PlatformWindow : WindowRecord {
    HWND frame;       // child of the device screen; its rectangle is the window's
    HWND client;      // child of frame at (border, border); the controls' parent
    RECT rect;        // the window's rectangle in logical device pixels
    std::vector<Control> controls;
    // The client as the procedure painted it, scale x scale device pixels
    // per logical pixel, kept so that the window repaints without asking
    // the procedure (while the link blocks) and redraws only what changed.
    HDC canvasDc;
    HBITMAP canvas;
    HGDIOBJ canvasOld;
    uint32_t* canvasBits;
    int canvasW, canvasH;  // logical
    int canvasDeviceW, canvasDeviceH;  // device pixels: the client window's size
    HRGN dirty;            // logical client coordinates
    HRGN erase;
    std::map<int, bool> timers;  // id -> running
    HWND menuBar;
    std::vector<HWND> menuButtons;
    HFONT font;        // the dialog's font at the device scale
};

struct DrawContext : DrawingState {
    HDC dc;            // device pixels of the canvas; null for a colour question
    double scale;      // device pixels per logical pixel, fractions allowed
    HFont font;
    uint32_t* bits;    // top-down 0x00RRGGBB of the canvas
    int width, height; // device pixels of the canvas
    int logicalWidth, logicalHeight;  // the canvas in logical pixels; its last ones reach its edge
};

struct PlatformState {
    bool started;
    HINSTANCE instance;
    double scale;      // device pixels per logical pixel: 1 to 8, fractions allowed
    ScaleRule scaleRule;  // the program's rule for the scale when none was given
    bool fullScreen;
    HWND stage;        // the top-level window: the device screen's frame on the desktop
    HWND screen;       // the device screen, a child of the stage
    HWND caption;      // the task bar strip's caption
    HWND done;         // its Done button "OK"
    HFONT captionFont;
    ScriptedRun run;
};
extern PlatformState win;

enum : uint32_t { TaskBarColor = 0x103C8C };

// The first device pixel of a logical coordinate: at a fractional scale a
// logical pixel is the block between its first device pixel and its
// neighbour's, so neighbours never overlap or leave a gap.
inline int DeviceEdge(double scale, int logical) { return (int)std::floor(logical * scale + 1e-6); }
inline int Scaled(int logical) { return DeviceEdge(win.scale, logical); }
// The device size of a run of logical pixels that starts at `from`.
inline int ScaledSpan(int from, int length) { return Scaled(from + length) - Scaled(from); }
// A length at the device scale, rounded: fonts and the system's own parts of
// controls are made at the scaled size.
inline int ScaledLength(int logical) { return std::max(1, (int)std::lround(logical * win.scale)); }
// A device length back in logical pixels, rounded up.
inline int Unscaled(int device) { return (int)std::ceil(device / win.scale - 1e-6); }
inline COLORREF ToColorRef(Color c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// app.cpp
void UpdateTaskBar();
void ShowDeviceScreen();
const wchar_t* FontFace();  // the shipped Liberation Sans, or a stand-in
HFONT MakeFont(int emPixels, bool bold);  // device pixels
bool LoadResourceBytes(int id, const void** data, DWORD* size);

// windows.cpp
void RegisterPlainClass(const wchar_t* name, WNDPROC proc, HICON icon);
bool ShowBusyCursor();  // answers WM_SETCURSOR while the link blocks
void PaintDirtyPart(HWindow window);
HWindow WindowOfFrame(HWND frame);
// Input for a window below the topmost dialog is dropped; true when `hwnd`
// may have it.
bool TakesInput(HWND hwnd);
bool HandleDialogKey(MSG* msg);  // Escape, Return and the scroll keys
bool HandleWheel(MSG* msg);
void RegisterWindowClasses();
void DrawPixelsOf(HWindow window, HDC target);
bool MeasureMenuItem(MEASUREITEMSTRUCT* item);  // the popup menus' items
bool DrawMenuItem(const DRAWITEMSTRUCT* item);

// controls.cpp
void DestroyControls(HWindow dialog);
Control* FindControl(HWindow dialog, int id);
Control* ControlOfHandle(HWindow dialog, HWND hwnd);
LRESULT ControlColor(HWindow dialog, HWND control, HDC dc);
void ControlCommand(HWindow dialog, HWND control, int code);
void ControlScroll(HWindow dialog, HWND control, int code, bool vertical);
void ControlNotify(HWindow dialog, NMHDR* header);
void TapControlHandle(HWindow dialog, Control* c);

// blocked.cpp
void InstallBlockedWaitHook();

// boxes.cpp
bool SavePng(const wchar_t* path, const uint32_t* pixels, int width, int height);
bool DecodePng(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width, int* height);

// Wide text helpers.
std::wstring WideFromUtf8(const std::string& text);
std::string Utf8FromWide(const std::wstring& text);
