// What a drawing context is on every backend: the state the core's setters
// change (origin, clip, pen, colours, alignment, the line of the font) and the
// pixels its lines, fills and bitmap copies land on, a 0x00RRGGBB buffer in
// logical pixels or scaled. Each backend's DrawContext starts with the state
// and tells where its pixels are; only its text and the copy of its pixels to
// a window stay its own. Only platform/ includes this.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

struct DrawingState {
    Rect paintClip;        // the part being painted, client coordinates
    bool userClip;         // SetClipRect gave a rectangle
    Rect clip;             // that rectangle, client coordinates
    int originX, originY;  // client position of drawing (0, 0)
    Color penColor;
    Color textColor;
    Color backColor;
    TextAlign align;
    int fontCell;          // height of a text line: the opaque background of DrawTextAt
    int fontAscent;        // baseline below the line's top
};

// The pixels under a context. A scaled canvas holds a block of device pixels
// for each logical one: the block between the first device pixels of the
// pixel and of its neighbour, so neighbours never overlap or leave a gap.
struct PixelCanvas {
    uint32_t* bits;                   // row by row; null when there is nothing to draw on
    ptrdiff_t stride;                 // pixels from one row to the next
    int width, height;                // device pixels
    int logicalWidth, logicalHeight;  // the canvas in logical pixels
    double scale;                     // device pixels per logical pixel, fractions allowed
    uint32_t opaque;                  // bits every pixel written carries (an image's alpha)
    bool lastReachesEdge;             // the last logical pixels reach to the canvas's edge
    bool sampleBitmaps;               // a scaled bitmap copy takes, for each device pixel, the
                                      // bitmap pixel under its centre rather than whole blocks
};

// The backend's part, in its draw.cpp: the state and the pixels of its context
// (a canvas a toolkit draws into as well is made ready for direct writes).
DrawingState* StateOf(DrawContext* dc);
PixelCanvas CanvasOf(DrawContext* dc);

// The part of the client area drawing may touch: the painted part, the clip
// rectangle and the canvas itself. Empty when they do not meet.
Rect EffectiveClip(const DrawingState& state, const PixelCanvas& canvas);

// Fills r (client coordinates, origin applied) within the effective clip.
void FillClientRect(DrawContext* dc, Rect r, Color color);

// The device pixels of logical rectangle r on the canvas.
Rect DeviceRect(const PixelCanvas& canvas, const Rect& r);

// Where text of this width starts for the alignment, in client coordinates.
int AlignedLeft(const DrawingState& state, int x, int width);
