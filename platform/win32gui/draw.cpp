// The drawing context over a window's canvas: the core draws in logical
// pixels, the canvas holds a block of device pixels for each (scale x scale,
// or at a fractional scale the block between the pixel's edge and its
// neighbour's). Lines, fills and bitmap copies are the shared rasteriser's
// (platform/raster.cpp), so a picture is the one the Linux build draws, only
// larger; text goes through
// GDI with a font made at the device scale, so it is sharp at any scale.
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

DrawingState* StateOf(DrawContext* dc) { return dc; }

// GDI's pending text lands before the pixels are written directly.
PixelCanvas CanvasOf(DrawContext* dc) {
    if (!dc->bits) return PixelCanvas{};
    GdiFlush();
    return PixelCanvas{dc->bits, (ptrdiff_t)dc->width, dc->width, dc->height, dc->logicalWidth, dc->logicalHeight,
                       dc->scale, 0, true, false};
}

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

// The context keeps the font itself, whose GDI font draws its text.
void UseFont(DrawContext* dc, HFont font) {
    if (!dc) return;
    dc->font = font;
    if (font) {
        dc->fontCell = font->cell;
        dc->fontAscent = font->ascent;
    }
}

// ---------------------------------------------------------------------------
// Text

void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text) {
    if (!dc || !dc->dc || !text || !dc->font) return;
    int length = (int)wcslen(text);
    HGDIOBJ old = SelectObject(dc->dc, dc->font->font);
    SIZE size{};
    GetTextExtentPoint32W(dc->dc, text, length, &size);
    int width = (int)std::ceil(size.cx / dc->scale - 1e-6);
    int left = AlignedLeft(*dc, x, width), top = y + dc->originY;
    Rect box{left, top, left + width, top + dc->fontCell};
    FillClientRect(dc, box, dc->backColor);
    // Glyphs stay on their line, so labels stacked a line apart never touch.
    PixelCanvas canvas = CanvasOf(dc);
    Rect shown = EffectiveClip(*dc, canvas);
    RECT clip{shown.left, shown.top, shown.right, shown.bottom}, line{box.left, box.top, box.right, box.bottom};
    if (IntersectRect(&clip, &clip, &line)) {
        Rect on = DeviceRect(canvas, Rect{clip.left, clip.top, clip.right, clip.bottom});
        RECT device{on.left, on.top, on.right, on.bottom};
        SetBkMode(dc->dc, TRANSPARENT);
        ::SetTextColor(dc->dc, ToColorRef(dc->textColor));
        ::SetTextAlign(dc->dc, TA_LEFT | TA_BASELINE | TA_NOUPDATECP);
        ExtTextOutW(dc->dc, DeviceEdge(dc->scale, box.left), DeviceEdge(dc->scale, box.top + dc->fontAscent),
                    ETO_CLIPPED, &device, text, (UINT)length, nullptr);
        GdiFlush();
    }
    SelectObject(dc->dc, old);
}
