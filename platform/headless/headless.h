// Records of the headless backend: windows, dialogs and their controls are
// plain data, drawing goes into a plain pixel buffer, and nothing is ever
// shown. The core runs on it unchanged: dialog procedures get the messages a
// screen would give them, and the tests read back what a dialog would show.
// Only platform/headless/*.cpp include this header.
#pragma once

#include "platform/dialog_units.h"
#include "platform/draw_state.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/dialog_manager.h"

#include <cstdint>
#include <string>
#include <vector>

// One control of a dialog, made from its template entry.
struct Control : ControlRecord {
    Rect box;          // the template's rectangle in client pixels
    std::wstring text;
    std::vector<std::wstring> items;  // drop-down list entries, or tab texts
    int selection = -1;               // list entry or tab
};

struct PlatformMenu : MenuRecord {};

struct PlatformWindow : WindowRecord {
    Rect frame{0, 0, 0, 0};   // device pixels
    std::vector<Control> controls;
    bool shown = false;
    std::vector<uint32_t> canvas;  // client pixels as the procedure painted them
    int canvasWidth = 0, canvasHeight = 0;
    bool dirty = false;       // a part still to be painted by MsgPaint
    Rect dirtyRect{0, 0, 0, 0};
    bool erase = false;       // part of it to clear to the background first
    Rect eraseRect{0, 0, 0, 0};
    bool hasMenuBar = false;
};

struct DrawContext : DrawingState {
    std::vector<uint32_t>* pixels;  // nullptr for the colour question of a static control
    int width, height;
    int pictureScale;               // a picture's (BeginPicture), which owns its pixels; 0 for a window
};

enum : uint32_t { HeadlessBackground = 0xFFFFFF };


// windows.cpp
void PaintDirtyPart(HWindow window);
void RemoveTimersOf(HWindow window);
Rect Intersect(const Rect& a, const Rect& b);
bool IsEmptyRect(const Rect& r);

// controls.cpp
Control* FindControl(HWindow dialog, int id);
void SendCommand(HWindow dialog, int id, int notify);

// draw.cpp
DrawContext PaintContext(HWindow window, const Rect& clip);
