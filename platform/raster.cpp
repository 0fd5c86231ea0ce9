// Lines, fills and bitmap copies into a context's pixels, the same on every
// backend (platform/draw_state.h): every picture is the same on every machine
// and only larger at a larger scale.
#include "platform/draw_state.h"

#include "platform/line_steps.h"
#include "platform/pixel_bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

// Intersection of two rectangles; any empty result is collapsed to {0,0,0,0}. Example: {0,0,10,10}
// and {5,5,20,20} give {5,5,10,10}, while {0,0,5,5} and {5,0,9,9} give right 5 <= left 5, so the
// zero rectangle.
Rect Meet(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return Rect{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

// Maps a logical coordinate to a device edge as floor(logical × scale), clamped to the device
// size. At scale 1.5, logical 3 gives 4. The small epsilon keeps a product that should be whole,
// but lands just below it, from losing a pixel. Because every fill takes both of its edges from
// here, neighbouring logical rectangles tile device pixels without gaps or overlap.
inline int Edge(const PixelCanvas& canvas, int logical, int logicalSize, int deviceSize) {
    // With lastReachesEdge, a coordinate at or past the logical size reaches the device edge
    // exactly. Example: logical width 101 at scale 1.5 on 152 device pixels would floor to 151,
    // leaving the last column unpainted.
    if (canvas.lastReachesEdge && logical >= logicalSize) return deviceSize;
    int edge = canvas.scale == 1 ? logical : (int)std::floor(logical * canvas.scale + 1e-6);
    return std::min(edge, deviceSize);
}
inline int EdgeX(const PixelCanvas& c, int x) { return Edge(c, x, c.logicalWidth, c.width); }
inline int EdgeY(const PixelCanvas& c, int y) { return Edge(c, y, c.logicalHeight, c.height); }

// The stride counts uint32_t pixels. The product is taken in ptrdiff_t so that it cannot overflow
// int on a tall canvas.
inline uint32_t* Row(const PixelCanvas& canvas, int y) { return canvas.bits + (ptrdiff_t)y * canvas.stride; }

// Sets the device pixels of logical rectangle r, already clipped.
void FillBlock(const PixelCanvas& canvas, const Rect& r, uint32_t value) {
    int left = EdgeX(canvas, r.left), right = EdgeX(canvas, r.right);
    int top = EdgeY(canvas, r.top), bottom = EdgeY(canvas, r.bottom);
    // At scale 1.5, logical column 2 covers device column 3 alone (edges 3 and 4), and logical
    // column 3 covers device columns 4 and 5 (edges 4 and 6).
    for (int y = top; y < bottom; y++) std::fill(Row(canvas, y) + left, Row(canvas, y) + right, value);
}

void LineWithoutEnd(const PixelCanvas& canvas, const Rect& clip, int x0, int y0, int x1, int y1, uint32_t value) {
    // At any other scale each stepped point fills the device block of one logical pixel, so a line
    // grows thicker with the scale. Clipping is done per point in logical coordinates.
    if (canvas.scale != 1) {
        StepLineWithoutEnd(x0, y0, x1, y1, [&](int x, int y) {
            if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
            FillBlock(canvas, Rect{x, y, x + 1, y + 1}, value);
        });
        return;
    }
    // The rows are reached by one multiplication per pixel, nothing more: a
    // plot of min/max columns sets tens of thousands of them in one paint.
    uint32_t* bits = canvas.bits;
    ptrdiff_t stride = canvas.stride;
    int left = clip.left, right = clip.right, top = clip.top, bottom = clip.bottom;
    StepLineWithoutEnd(x0, y0, x1, y1, [&](int x, int y) {
        // At scale 1, logical and device coordinates coincide, so the clip test and the index use
        // x and y directly.
        if (x >= left && x < right && y >= top && y < bottom) bits[(ptrdiff_t)y * stride + x] = value;
    });
}

// A bitmap copied onto a scaled canvas, each device pixel taking the bitmap
// pixel under its centre.
void CopySampled(const PixelCanvas& canvas, const PlatformBitmap& from, const Rect& target, int shiftX, int shiftY) {
    int left = EdgeX(canvas, target.left), right = EdgeX(canvas, target.right);
    int top = EdgeY(canvas, target.top), bottom = EdgeY(canvas, target.bottom);
    for (int y = top; y < bottom; y++) {
        // The centre of a device row, divided by the scale, gives the logical row it falls in. At
        // scale 1.5, rows 4 and 5 (4.5/1.5 = 3, 5.5/1.5 ≈ 3.67) both sample logical row 3. The
        // clamp keeps rounding at the edges inside the target.
        int ly = std::clamp((int)std::floor((y + 0.5) / canvas.scale), target.top, target.bottom - 1);
        const uint32_t* source = from.pixels.data() + (size_t)(ly - shiftY) * from.width;
        uint32_t* to = Row(canvas, y);
        for (int x = left; x < right; x++) {
            int lx = std::clamp((int)std::floor((x + 0.5) / canvas.scale), target.left, target.right - 1);
            // As with every pixel written in this file, the canvas's opaque bits are ORed in.
            to[x] = source[lx - shiftX] | canvas.opaque;
        }
    }
}

}  // namespace

// Uses the same edge mapping as the fills, so the rectangle matches exactly the pixels a fill of r
// would set.
Rect DeviceRect(const PixelCanvas& canvas, const Rect& r) {
    return Rect{EdgeX(canvas, r.left), EdgeY(canvas, r.top), EdgeX(canvas, r.right), EdgeY(canvas, r.bottom)};
}

Rect EffectiveClip(const DrawingState& state, const PixelCanvas& canvas) {
    Rect r = Meet(state.paintClip, Rect{0, 0, canvas.logicalWidth, canvas.logicalHeight});
    // The user clip narrows the result only while userClip is set.
    return state.userClip ? Meet(r, state.clip) : r;
}

void FillClientRect(DrawContext* dc, Rect r, Color color) {
    PixelCanvas canvas = CanvasOf(dc);
    if (!canvas.bits) return;
    r = Meet(r, EffectiveClip(*StateOf(dc), canvas));
    if (IsEmpty(r)) return;
    // The low 24 bits of the colour are kept; the canvas's opaque bits are added on top.
    FillBlock(canvas, r, (color & 0xFFFFFFu) | canvas.opaque);
}

void FillRect(DrawContext* dc, const Rect* rect, Color color) {
    if (!dc || !rect) return;
    const DrawingState& s = *StateOf(dc);
    // The origin is added before clipping, because the clip is in canvas coordinates.
    FillClientRect(dc, Rect{rect->left + s.originX, rect->top + s.originY, rect->right + s.originX, rect->bottom + s.originY},
                   color);
}

void DrawPolyline(DrawContext* dc, const Point* points, int count) {
    if (!dc || !points || count < 2) return;
    PixelCanvas canvas = CanvasOf(dc);
    if (!canvas.bits) return;
    const DrawingState& s = *StateOf(dc);
    Rect clip = EffectiveClip(s, canvas);
    uint32_t value = (s.penColor & 0xFFFFFFu) | canvas.opaque;
    // Each consecutive pair of points is one segment; n points give n−1 segments.
    for (int i = 0; i + 1 < count; i++) {
        LineWithoutEnd(canvas, clip, points[i].x + s.originX, points[i].y + s.originY, points[i + 1].x + s.originX,
                       points[i + 1].y + s.originY, value);
    }
}

void DrawBitmap(DrawContext* dc, HBitmap bitmap, int x, int y, int width, int height, int srcX, int srcY) {
    if (!dc || !bitmap) return;
    PixelCanvas canvas = CanvasOf(dc);
    if (!canvas.bits) return;
    const DrawingState& s = *StateOf(dc);
    // Only the part that lies inside the bitmap is copied.
    Rect source = Meet(Rect{srcX, srcY, srcX + width, srcY + height}, Rect{0, 0, bitmap->width, bitmap->height});
    if (IsEmpty(source)) return;
    // Adding the shift maps a bitmap pixel to the canvas. Example: x = 10, originX = 5, srcX = 2
    // give shiftX = 13, so bitmap column 2 lands on canvas column 15.
    int shiftX = x + s.originX - srcX, shiftY = y + s.originY - srcY;
    // The target lies inside the shifted source, so tx − shiftX and ty − shiftY always index
    // within the bitmap.
    Rect target = Meet(Rect{source.left + shiftX, source.top + shiftY, source.right + shiftX, source.bottom + shiftY},
                       EffectiveClip(s, canvas));
    if (IsEmpty(target)) return;
    if (canvas.scale != 1 && canvas.sampleBitmaps) {
        CopySampled(canvas, *bitmap, target, shiftX, shiftY);
        return;
    }
    for (int ty = target.top; ty < target.bottom; ty++) {
        const uint32_t* from = bitmap->pixels.data() + (size_t)(ty - shiftY) * bitmap->width;
        // At scale 1, rows are written directly; at other scales without sampling, each bitmap
        // pixel fills its whole device block.
        if (canvas.scale == 1) {
            uint32_t* to = Row(canvas, ty);
            for (int tx = target.left; tx < target.right; tx++) to[tx] = from[tx - shiftX] | canvas.opaque;
            continue;
        }
        for (int tx = target.left; tx < target.right; tx++) {
            FillBlock(canvas, Rect{tx, ty, tx + 1, ty + 1}, from[tx - shiftX] | canvas.opaque);
        }
    }
}
