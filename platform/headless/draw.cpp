// Drawing of the headless backend over a plain buffer of 0x00RRGGBB pixels in
// logical size, whose lines, fills and bitmap copies are the shared
// rasteriser's (platform/raster.cpp). A window's text is drawn in a pixel font
// of the backend's own (pixel_font.cpp) on its opaque line, each character
// half a line high wide; a character the font lacks is a block of the text
// colour. A picture's text is set in Liberation Sans (truetype_text.cpp), and
// pictures are written as compressed PNG (png_file.cpp).
// Controls are drawn as boxes without their texts: pictures of what a dialog
// looks like are the Qt backend's; here they only show where things are.
#include "platform/headless/headless.h"
#include "platform/headless/pixel_font.h"
#include "platform/pixel_bitmap.h"
#include "platform/png_file.h"
#include "platform/truetype_text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

struct PlatformFont {
    int cell;  // height of a text line: the opaque background of DrawTextAt
};

namespace {

// The logger picture's size; the headless build ships no pictures, so the
// bitmap is a plain grey field of that size.
enum : int { LoggerWidth = 166, LoggerHeight = 238 };
enum : uint32_t { LoggerGrey = 0xC0C0C0, ControlFrame = 0xC0C0C0 };

int CharWidth(int cell) { return std::max(1, (cell + 1) / 2); }

// One character of the pixel font in the cell of `cellWidth` at `left`,
// centred in the line; a large font draws each font pixel as a square. What
// does not fit the line is cut, as a glyph of a real font would be.
void DrawGlyph(DrawContext* dc, const Rect& line, const uint8_t* glyph, int left, int cellWidth) {
    int cell = line.bottom - line.top;
    int size = std::max(1, std::min(cellWidth / (GlyphColumns + 1), cell / (GlyphRows + 2)));
    int x0 = left + (cellWidth - GlyphColumns * size) / 2;
    int y0 = line.top + std::max(0, (cell - GlyphRows * size + 1) / 2);
    for (int row = 0; row < GlyphRows; row++) {
        for (int column = 0; column < GlyphColumns; column++) {
            if (!(glyph[row] >> (GlyphColumns - 1 - column) & 1)) continue;
            int x = x0 + column * size, y = y0 + row * size;
            FillClientRect(dc, Intersect(Rect{x, y, x + size, y + size}, line), dc->textColor);
        }
    }
}

// A picture of the given size with every pixel of it set.
struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    void Fill(Rect r, Color color) {
        r = Intersect(r, Rect{0, 0, width, height});
        for (int y = r.top; y < r.bottom; y++) {
            std::fill(pixels.begin() + (ptrdiff_t)y * width + r.left, pixels.begin() + (ptrdiff_t)y * width + r.right, color);
        }
    }
    void Frame(const Rect& r, Color color) {
        Fill(Rect{r.left, r.top, r.right, r.top + 1}, color);
        Fill(Rect{r.left, r.bottom - 1, r.right, r.bottom}, color);
        Fill(Rect{r.left, r.top, r.left + 1, r.bottom}, color);
        Fill(Rect{r.right - 1, r.top, r.right, r.bottom}, color);
    }
};

// A window as it stands on the device at (x, y): its frame, what its
// procedure painted, and its controls as boxes (framed statics and edits in
// black, coloured statics filled, other controls framed in grey; no text).
void Compose(Picture& picture, HWindow window, int x, int y) {
    PaintDirtyPart(window);
    Rect frame = GetWindowRect(window);
    int w = frame.right - frame.left, h = frame.bottom - frame.top, b = window->border;
    if (b) picture.Frame(Rect{x, y, x + w, y + h}, 0x000000);
    int cx = x + b, cy = y + b;
    Rect area = Intersect(Rect{cx, cy, cx + window->canvasWidth, cy + window->canvasHeight}, Rect{0, 0, picture.width, picture.height});
    for (int py = area.top; py < area.bottom; py++) {
        for (int px = area.left; px < area.right; px++) {
            picture.pixels[(size_t)py * picture.width + px] = window->canvas[(size_t)(py - cy) * window->canvasWidth + (px - cx)];
        }
    }
    for (const Control& c : window->controls) {
        if (!c.visible) continue;
        Rect box{c.box.left + cx, c.box.top + cy, c.box.right + cx, c.box.bottom + cy};
        bool framed = (c.style & StyleBorder) && (c.kind == CtlStatic || c.kind == CtlEdit);
        if (framed) picture.Frame(box, 0x000000);
        Rect inner = framed ? Rect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1} : box;
        if (c.kind == CtlStatic && c.hasBackground) picture.Fill(inner, c.background);
        if (c.kind != CtlStatic && !framed) picture.Frame(box, ControlFrame);
    }
}

Picture DeviceScreenPicture() {
    Picture picture{DeviceWidth, DeviceHeight, std::vector<uint32_t>((size_t)DeviceWidth * DeviceHeight, HeadlessBackground)};
    if (HWindow main = MainWindow()) Compose(picture, main, main->frame.left, main->frame.top);
    for (HWindow d : openWindows.dialogs) {
        if (!d->ended) Compose(picture, d, d->frame.left, d->frame.top);
    }
    return picture;
}

std::vector<uint8_t> PngOf(const Picture& picture, int scale) {
    return PngBytes(picture.pixels.data(), picture.width, picture.height, scale);
}

}  // namespace

DrawingState* StateOf(DrawContext* dc) { return dc; }

PixelCanvas CanvasOf(DrawContext* dc) {
    if (!dc->pixels) return PixelCanvas{};
    return PixelCanvas{dc->pixels->data(), (ptrdiff_t)dc->width, dc->width, dc->height, dc->width, dc->height, 1, 0, false, false};
}

DrawContext PaintContext(HWindow window, const Rect& clip) {
    DrawContext dc{};
    dc.pixels = &window->canvas;
    dc.width = window->canvasWidth;
    dc.height = window->canvasHeight;
    dc.paintClip = clip;
    dc.fontCell = 13;
    dc.textColor = 0x000000;
    dc.backColor = 0xFFFFFF;
    dc.align = AlignLeft;
    return dc;
}

// ---------------------------------------------------------------------------
// Drawing objects

HFont CreateFontOfHeight(int pixelHeight, const wchar_t*) { return new PlatformFont{std::max(pixelHeight, 1)}; }
void DestroyFont(HFont font) { delete font; }

void UseFont(DrawContext* dc, HFont font) {
    if (dc && font) dc->fontCell = font->cell;
}

HBitmap LoadBitmapResource(int id) {
    if (id != 1010) return nullptr;
    return new PlatformBitmap{LoggerWidth, LoggerHeight, std::vector<uint32_t>((size_t)LoggerWidth * LoggerHeight, LoggerGrey)};
}

// ---------------------------------------------------------------------------
// Text

// A picture's text is set in the carried face, as a reader of the file
// expects; windows keep the pixel font, whose cells the tests read.
static void DrawPictureText(DrawContext* dc, int x, int y, const wchar_t* text) {
    int width = TrueTypeTextWidth(dc->fontCell, false, text);
    int left = AlignedLeft(*dc, x, width);
    int top = y + dc->originY;
    FillClientRect(dc, Rect{left, top, left + width, top + dc->fontCell}, dc->backColor);
    Rect clip = EffectiveClip(*dc, CanvasOf(dc));
    TrueTypeDrawText(TextTarget{dc->pixels->data(), dc->width, dc->height, clip}, left, top, dc->fontCell, false, dc->textColor,
                     text);
}

void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text) {
    if (!dc || !dc->pixels || !text) return;
    if (dc->pictureScale) {
        DrawPictureText(dc, x, y, text);
        return;
    }
    int cw = CharWidth(dc->fontCell), n = (int)std::wcslen(text), width = n * cw;
    int left = AlignedLeft(*dc, x, width);
    int top = y + dc->originY;
    const Rect line{left, top, left + width, top + dc->fontCell};
    FillClientRect(dc, line, dc->backColor);
    for (int i = 0; i < n; i++) {
        if (text[i] == L' ') continue;
        int l = left + i * cw;
        const uint8_t* glyph = GlyphOf(text[i]);
        if (glyph) {
            DrawGlyph(dc, line, glyph, l, cw);
        } else {
            FillClientRect(dc, Rect{l, top + dc->fontCell / 4, l + std::max(cw - 1, 1), top + dc->fontCell * 3 / 4},
                           dc->textColor);
        }
    }
}

// ---------------------------------------------------------------------------
// Pictures

std::vector<uint32_t> RenderWindowPixels(HWindow window, int* width, int* height) {
    Picture picture = DeviceScreenPicture();
    if (window) {
        Rect frame = GetWindowRect(window);
        picture = Picture{frame.right - frame.left, frame.bottom - frame.top, {}};
        picture.pixels.assign((size_t)picture.width * picture.height, HeadlessBackground);
        Compose(picture, window, 0, 0);
    }
    if (width) *width = picture.width;
    if (height) *height = picture.height;
    return picture.pixels;
}

std::vector<uint32_t> PaintClientPixels(HWindow window, int* width, int* height) {
    if (!window) return {};
    Rect all = GetClientRect(window);
    window->dirty = window->erase = true;
    window->dirtyRect = window->eraseRect = all;
    PaintDirtyPart(window);
    if (width) *width = window->canvasWidth;
    if (height) *height = window->canvasHeight;
    return window->canvas;
}

namespace {

bool WriteFileBytes(const char* path, const std::vector<uint8_t>& png) {
    std::vector<wchar_t> name(std::strlen(path) + 1);
    Utf8ToWide(path, name.data(), (int)name.size());
    PlatformFile* f = FileOpen(name.data(), "wb");
    if (!f) return false;
    bool written = FileWrite(f, png.data(), 1, png.size()) == png.size();
    return FileClose(f) == 0 && written;
}

}  // namespace

bool SaveDeviceScreenPng(const char* path, int scale) {
    if (!path || scale < 1) return false;
    return WriteFileBytes(path, PngOf(DeviceScreenPicture(), scale));
}

// ---------------------------------------------------------------------------
// Pictures for files: drawn in logical pixels, each scale x scale in the PNG.

DrawContext* BeginPicture(int width, int height, int scale) {
    if (width <= 0 || height <= 0 || scale < 1) return nullptr;
    DrawContext* dc = new DrawContext{};
    dc->pixels = new std::vector<uint32_t>((size_t)width * (size_t)height, 0xFFFFFFu);
    dc->width = width;
    dc->height = height;
    dc->paintClip = Rect{0, 0, width, height};
    dc->fontCell = 13;
    dc->backColor = 0xFFFFFF;
    dc->align = AlignLeft;
    dc->pictureScale = scale;
    return dc;
}

bool SavePicturePng(DrawContext* dc, const char* path) {
    if (!dc || !dc->pictureScale || !path) return false;
    return WriteFileBytes(path, PngOf(Picture{dc->width, dc->height, *dc->pixels}, dc->pictureScale));
}

void EndPicture(DrawContext* dc) {
    if (!dc) return;
    if (dc->pictureScale) delete dc->pixels;
    delete dc;
}
