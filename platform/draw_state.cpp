// The drawing state's setters, the same on every backend (platform/draw_state.h).
#include "platform/draw_state.h"

#include "platform/draw_objects.h"

// A null rect only clears userClip; the previous rectangle stays in clip, so userClip alone tells
// whether one applies.
void SetClipRect(DrawContext* dc, const Rect* rect) {
    if (!dc) return;
    DrawingState* s = StateOf(dc);
    s->userClip = rect != nullptr;
    if (rect) s->clip = *rect;
}

void SetOrigin(DrawContext* dc, int x, int y) {
    if (!dc) return;
    StateOf(dc)->originX = x;
    StateOf(dc)->originY = y;
}

void UsePen(DrawContext* dc, HPen pen) {
    // A null pen sets the pen colour to 0.
    if (dc) StateOf(dc)->penColor = pen ? pen->color : 0;
}

void SetTextColor(DrawContext* dc, Color color) {
    if (dc) StateOf(dc)->textColor = color;
}
void SetBackColor(DrawContext* dc, Color color) {
    if (dc) StateOf(dc)->backColor = color;
}
void SetTextAlign(DrawContext* dc, TextAlign align) {
    if (dc) StateOf(dc)->align = align;
}

int AlignedLeft(const DrawingState& state, int x, int width) {
    // Any alignment other than left or centre ends the text at x. Example: centred, x 100, width
    // 40, originX 10 gives 100 - 20 + 10 = 90.
    return (state.align == AlignLeft ? x : state.align == AlignCenter ? x - width / 2 : x - width) + state.originX;
}
