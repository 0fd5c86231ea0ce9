// The drawing context over a window's canvas: the core draws in logical
// pixels, the canvas holds a block of device pixels for each (scale x scale,
// or at a fractional scale the block between the pixel's edge and its
// neighbour's). Lines, fills and bitmap copies set whole logical pixels, so a
// picture is the one the Linux build draws, only larger; text goes through
// GDI with a font made at the device scale, so it is sharp at any scale.
#include "platform/draw_objects.h"
#include "platform/line_steps.h"
#include "platform/pixel_bitmap.h"
#include "platform/win32gui/gui.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <vector>

struct PlatformFont {
    HFONT font;  // at the device scale
    int cell;    // height of a text line in logical pixels: DrawTextAt's background
    int ascent;  // baseline below the line's top, logical pixels
};

namespace {

RECT EffectiveClip(const DrawContext* dc) {
    RECT r = dc->paintClip;
    if (dc->userClip) IntersectRect(&r, &r, &dc->clip);
    RECT canvas{0, 0, dc->logicalWidth, dc->logicalHeight};
    IntersectRect(&r, &r, &canvas);
    return r;
}

// The first canvas pixel of a logical coordinate; the last logical pixel
// reaches to the canvas's edge.
inline int EdgeX(const DrawContext* dc, int x) {
    return x >= dc->logicalWidth ? dc->width : std::min(DeviceEdge(dc->scale, x), dc->width);
}
inline int EdgeY(const DrawContext* dc, int y) {
    return y >= dc->logicalHeight ? dc->height : std::min(DeviceEdge(dc->scale, y), dc->height);
}

RECT DeviceRect(const DrawContext* dc, const RECT& r) {
    return RECT{EdgeX(dc, r.left), EdgeY(dc, r.top), EdgeX(dc, r.right), EdgeY(dc, r.bottom)};
}

// Sets the canvas pixels of logical rectangle r, already clipped.
void FillBlock(DrawContext* dc, const RECT& r, uint32_t value) {
    RECT device = DeviceRect(dc, r);
    for (int y = device.top; y < device.bottom; y++) {
        uint32_t* line = dc->bits + (size_t)y * dc->width;
        std::fill(line + device.left, line + device.right, value);
    }
}

void FillLogicalRect(DrawContext* dc, RECT r, Color color) {
    RECT clip = EffectiveClip(dc);
    if (!IntersectRect(&r, &r, &clip)) return;
    FillBlock(dc, r, color & 0xFFFFFFu);
}

inline void PutPixel(DrawContext* dc, const RECT& clip, int x, int y, uint32_t value) {
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) return;
    FillBlock(dc, RECT{x, y, x + 1, y + 1}, value);
}

// GDI leaves a line's end point out, as the seam's stepping does.
void LineWithoutEnd(DrawContext* dc, const RECT& clip, int x0, int y0, int x1, int y1, uint32_t value) {
    StepLineWithoutEnd(x0, y0, x1, y1, [&](int x, int y) { PutPixel(dc, clip, x, y, value); });
}

// Ascent and the whole line per pixel of em size of the shipped face.
void FaceMetrics(double* ascentPerEm, double* linePerEm) {
    static double ascent = 0, line = 0;
    if (line == 0) {
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT probe = MakeFont(1000, false);
        HGDIOBJ old = SelectObject(dc, probe);
        TEXTMETRICW m{};
        GetTextMetricsW(dc, &m);
        SelectObject(dc, old);
        DeleteObject(probe);
        DeleteDC(dc);
        ascent = m.tmAscent / 1000.0;
        line = (m.tmAscent + m.tmDescent) / 1000.0;
        if (line <= 0) {
            ascent = 0.905;
            line = 1.117;
        }
    }
    *ascentPerEm = ascent;
    *linePerEm = line;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing objects

// The height is that of a whole text line (ascent and descent), as the font
// heights of the dialog templates and the graph mean it; the glyphs get the
// em size that fills such a line.
HFont CreateFontOfHeight(int pixelHeight, const wchar_t*) {
    double ascentPerEm = 0, linePerEm = 0;
    FaceMetrics(&ascentPerEm, &linePerEm);
    int cell = std::max(pixelHeight, 1);
    int em = std::max(1, (int)std::lround(cell / linePerEm));
    HFont font = new PlatformFont();
    font->font = MakeFont(ScaledLength(em), false);
    font->cell = cell;
    font->ascent = (int)std::lround(cell * ascentPerEm / linePerEm);
    return font;
}

void DestroyFont(HFont font) {
    if (!font) return;
    DeleteObject(font->font);
    delete font;
}

HBitmap LoadBitmapResource(int id) {
    if (id != 1010) return nullptr;
    const void* data = nullptr;
    DWORD size = 0;
    if (!LoadResourceBytes(id, &data, &size)) return nullptr;
    HBitmap bitmap = new PlatformBitmap{0, 0, {}};
    if (!DecodePng(data, size, &bitmap->pixels, &bitmap->width, &bitmap->height)) {
        delete bitmap;
        return nullptr;
    }
    return bitmap;
}

// ---------------------------------------------------------------------------
// Context state

void SetClipRect(DrawContext* dc, const Rect* rect) {
    if (!dc) return;
    dc->userClip = rect != nullptr;
    if (rect) dc->clip = RECT{rect->left, rect->top, rect->right, rect->bottom};
}

void SetOrigin(DrawContext* dc, int x, int y) {
    if (!dc) return;
    dc->originX = x;
    dc->originY = y;
}

void UsePen(DrawContext* dc, HPen pen) {
    if (!dc) return;
    dc->hasPen = pen != nullptr;
    dc->penColor = pen ? pen->color : 0;
}

void UseFont(DrawContext* dc, HFont font) {
    if (dc) dc->font = font;
}

void SetTextColor(DrawContext* dc, Color color) {
    if (dc) dc->textColor = color;
}
void SetBackColor(DrawContext* dc, Color color) {
    if (dc) dc->backColor = color;
}
void SetTextAlign(DrawContext* dc, TextAlign align) {
    if (dc) dc->align = align;
}

// ---------------------------------------------------------------------------
// Output

void DrawPolyline(DrawContext* dc, const Point* points, int count) {
    if (!dc || !dc->bits || !points || count < 2) return;
    GdiFlush();
    RECT clip = EffectiveClip(dc);
    uint32_t value = (dc->hasPen ? dc->penColor : 0) & 0xFFFFFFu;
    for (int i = 0; i + 1 < count; i++) {
        LineWithoutEnd(dc, clip, points[i].x + dc->originX, points[i].y + dc->originY, points[i + 1].x + dc->originX,
                       points[i + 1].y + dc->originY, value);
    }
}

void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text) {
    if (!dc || !dc->dc || !text || !dc->font) return;
    int length = (int)wcslen(text);
    HGDIOBJ old = SelectObject(dc->dc, dc->font->font);
    SIZE size{};
    GetTextExtentPoint32W(dc->dc, text, length, &size);
    int width = (int)std::ceil(size.cx / dc->scale - 1e-6);
    int left = dc->align == AlignLeft ? x : dc->align == AlignCenter ? x - width / 2 : x - width;
    RECT box{left + dc->originX, y + dc->originY, left + dc->originX + width, y + dc->originY + dc->font->cell};
    GdiFlush();
    FillLogicalRect(dc, box, dc->backColor);
    // Glyphs stay on their line, so labels stacked a line apart never touch.
    RECT clip = EffectiveClip(dc);
    if (IntersectRect(&clip, &clip, &box)) {
        RECT device = DeviceRect(dc, clip);
        SetBkMode(dc->dc, TRANSPARENT);
        ::SetTextColor(dc->dc, ToColorRef(dc->textColor));
        ::SetTextAlign(dc->dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
        ExtTextOutW(dc->dc, DeviceEdge(dc->scale, box.left), DeviceEdge(dc->scale, box.top + dc->font->ascent),
                    ETO_CLIPPED, &device, text, (UINT)length, nullptr);
        GdiFlush();
    }
    SelectObject(dc->dc, old);
}

void FillRect(DrawContext* dc, const Rect* rect, Color color) {
    if (!dc || !dc->bits || !rect) return;
    GdiFlush();
    RECT r{rect->left + dc->originX, rect->top + dc->originY, rect->right + dc->originX, rect->bottom + dc->originY};
    FillLogicalRect(dc, r, color);
}

void DrawBitmap(DrawContext* dc, HBitmap bitmap, int x, int y, int width, int height, int srcX, int srcY) {
    if (!dc || !dc->bits || !bitmap) return;
    GdiFlush();
    // Only the part that lies inside the bitmap is copied.
    RECT source{srcX, srcY, srcX + width, srcY + height};
    RECT inside{0, 0, bitmap->width, bitmap->height};
    if (!IntersectRect(&source, &source, &inside)) return;
    int shiftX = x + dc->originX - srcX, shiftY = y + dc->originY - srcY;
    RECT target{source.left + shiftX, source.top + shiftY, source.right + shiftX, source.bottom + shiftY};
    RECT clip = EffectiveClip(dc);
    if (!IntersectRect(&target, &target, &clip)) return;
    for (int ty = target.top; ty < target.bottom; ty++) {
        const uint32_t* from = bitmap->pixels.data() + (size_t)(ty - shiftY) * bitmap->width;
        for (int tx = target.left; tx < target.right; tx++) PutPixel(dc, clip, tx, ty, from[tx - shiftX]);
    }
}
