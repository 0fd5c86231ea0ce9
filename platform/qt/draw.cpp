// The drawing context: pens, brushes, fonts and bitmaps over a QImage in
// logical pixels. Lines, fills and bitmap copies set pixels directly, so every
// picture is the same on every machine; text goes through QPainter without
// antialiasing.
#include "platform/draw_objects.h"
#include "platform/line_steps.h"
#include "platform/qt/internal.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>

struct PlatformFont {
    QFont font;
    int cell;    // height of a text line: the opaque background of DrawTextAt
    int ascent;  // baseline below the line's top
};
struct PlatformBitmap {
    QImage image;  // Format_RGB32
};

namespace {

qreal RatioOf(const DrawContext* dc) { return dc->ratio > 0 ? dc->ratio : 1; }

// The first image pixel of a logical coordinate. A logical pixel of a scaled
// image is the block between the first pixels of it and of its neighbour.
inline int ImageEdge(qreal ratio, int logical) { return (int)std::floor(logical * ratio + 1e-6); }

// The image in logical pixels.
QRect LogicalRect(const DrawContext* dc) {
    qreal ratio = RatioOf(dc);
    if (ratio == 1) return dc->image->rect();
    return QRect(0, 0, (int)std::floor(dc->image->width() / ratio + 1e-6), (int)std::floor(dc->image->height() / ratio + 1e-6));
}

// The part of the client area drawing may touch: the painted part, the
// clip rectangle and the image itself.
QRect EffectiveClip(const DrawContext* dc) {
    QRect r = dc->paintClip & LogicalRect(dc);
    if (dc->userClip) r &= dc->clip;
    return r;
}

QRgb Opaque(Color color) { return 0xFF000000u | (color & 0xFFFFFFu); }

// Sets the image pixels of logical rectangle r, already clipped.
void FillImageBlock(DrawContext* dc, const QRect& r, QRgb value) {
    qreal ratio = RatioOf(dc);
    int left = ImageEdge(ratio, r.left()), right = ImageEdge(ratio, r.right() + 1);
    int top = ImageEdge(ratio, r.top()), bottom = ImageEdge(ratio, r.bottom() + 1);
    right = std::min(right, dc->image->width());
    bottom = std::min(bottom, dc->image->height());
    for (int y = top; y < bottom; y++) {
        QRgb* line = (QRgb*)dc->image->scanLine(y);
        std::fill(line + left, line + right, value);
    }
}

inline void PutPixel(DrawContext* dc, const QRect& clip, int x, int y, QRgb value) {
    if (!clip.contains(x, y)) return;
    if (dc->ratio > 0 && dc->ratio != 1) FillImageBlock(dc, QRect(x, y, 1, 1), value);
    else ((QRgb*)dc->image->scanLine(y))[x] = value;
}

void LineWithoutEnd(DrawContext* dc, const QRect& clip, int x0, int y0, int x1, int y1, QRgb value) {
    if (dc->ratio > 0 && dc->ratio != 1) {
        StepLineWithoutEnd(x0, y0, x1, y1, [&](int x, int y) { PutPixel(dc, clip, x, y, value); });
        return;
    }
    // The image's rows are fetched once per line, not per pixel: a plot of
    // min/max columns sets tens of thousands of them in one paint.
    uchar* bits = dc->image->bits();
    qsizetype stride = dc->image->bytesPerLine();
    int left = clip.left(), right = clip.right(), top = clip.top(), bottom = clip.bottom();
    StepLineWithoutEnd(x0, y0, x1, y1, [&](int x, int y) {
        if (x >= left && x <= right && y >= top && y <= bottom) ((QRgb*)(bits + (qsizetype)y * stride))[x] = value;
    });
}

void FillClientRect(DrawContext* dc, QRect r, Color color) {
    r &= EffectiveClip(dc);
    if (r.isEmpty()) return;
    FillImageBlock(dc, r, Opaque(color));
}

// A bitmap copied onto a scaled image: each image pixel takes the bitmap
// pixel of the logical pixel it belongs to.
void CopyScaled(DrawContext* dc, const QImage& from, const QRect& target, const QPoint& shift) {
    qreal ratio = RatioOf(dc);
    int left = ImageEdge(ratio, target.left()), right = std::min(ImageEdge(ratio, target.right() + 1), dc->image->width());
    int top = ImageEdge(ratio, target.top()), bottom = std::min(ImageEdge(ratio, target.bottom() + 1), dc->image->height());
    for (int y = top; y < bottom; y++) {
        int ly = std::clamp((int)std::floor((y + 0.5) / ratio), target.top(), target.bottom());
        const QRgb* source = (const QRgb*)from.constScanLine(ly - shift.y());
        QRgb* to = (QRgb*)dc->image->scanLine(y);
        for (int x = left; x < right; x++) {
            int lx = std::clamp((int)std::floor((x + 0.5) / ratio), target.left(), target.right());
            to[x] = source[lx - shift.x()];
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing objects

// The height is that of a whole text line (ascent and descent), as the font
// heights of the dialog templates and the graph mean it; the glyphs get the
// em size that fills such a line.
HFont CreateFontOfHeight(int pixelHeight, const wchar_t*) {
    // Ascent and descent of the shipped face per pixel of em size.
    static double ascentPerEm = 0, linePerEm = 0;
    if (linePerEm == 0) {
        QFont probe(platform.fontFamily);
        probe.setPixelSize(100);
        QFontMetricsF m(probe);
        ascentPerEm = m.ascent() / 100;
        linePerEm = (m.ascent() + m.descent()) / 100;
    }
    int cell = std::max(pixelHeight, 1);
    HFont font = new PlatformFont();
    font->font = QFont(platform.fontFamily);
    font->font.setPixelSize(std::max(1, qRound(cell / linePerEm)));
    font->font.setStyleStrategy(QFont::NoAntialias);
    font->font.setHintingPreference(QFont::PreferFullHinting);
    font->cell = cell;
    font->ascent = qRound(cell * ascentPerEm / linePerEm);
    return font;
}

void DestroyFont(HFont font) { delete font; }

HBitmap CreateBitmap(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    HBitmap bitmap = new PlatformBitmap{QImage(width, height, QImage::Format_RGB32)};
    for (int y = 0; y < height; y++) {
        QRgb* line = (QRgb*)bitmap->image.scanLine(y);
        for (int x = 0; x < width; x++) line[x] = Opaque(pixels[(size_t)y * width + x]);
    }
    return bitmap;
}

HBitmap LoadBitmapResource(int id) {
    if (id != 1010) return nullptr;
    QImage image(":/logger.png");
    if (image.isNull()) return nullptr;
    return new PlatformBitmap{image.convertToFormat(QImage::Format_RGB32)};
}

void DestroyBitmap(HBitmap bitmap) { delete bitmap; }
int BitmapWidth(HBitmap bitmap) { return bitmap ? bitmap->image.width() : 0; }
int BitmapHeight(HBitmap bitmap) { return bitmap ? bitmap->image.height() : 0; }

// ---------------------------------------------------------------------------
// Context state

void SetClipRect(DrawContext* dc, const Rect* rect) {
    if (!dc) return;
    dc->userClip = rect != nullptr;
    if (rect) dc->clip = QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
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
    if (!dc || !font) return;
    dc->font = font->font;
    dc->fontCell = font->cell;
    dc->fontAscent = font->ascent;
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
    if (!dc || !dc->image || !points || count < 2) return;
    QRect clip = EffectiveClip(dc);
    QRgb value = Opaque(dc->hasPen ? dc->penColor : 0);
    for (int i = 0; i + 1 < count; i++) {
        LineWithoutEnd(dc, clip, points[i].x + dc->originX, points[i].y + dc->originY,
                       points[i + 1].x + dc->originX, points[i + 1].y + dc->originY, value);
    }
}

void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text) {
    if (!dc || !dc->image || !text) return;
    QString s = FromWide(text);
    QFontMetrics fm(dc->font, dc->image);
    int width = fm.horizontalAdvance(s);
    int left = dc->align == AlignLeft ? x : dc->align == AlignCenter ? x - width / 2 : x - width;
    QRect box(left + dc->originX, y + dc->originY, width, dc->fontCell);
    FillClientRect(dc, box, dc->backColor);
    // Glyphs stay on their line, so labels stacked a line apart never touch.
    QRect clip = EffectiveClip(dc) & box;
    if (clip.isEmpty()) return;
    QPainter p(dc->image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setClipRect(clip);
    p.setFont(dc->font);
    p.setPen(ToQColor(dc->textColor));
    p.drawText(QPoint(box.left(), box.top() + dc->fontAscent), s);
}

void FillRect(DrawContext* dc, const Rect* rect, Color color) {
    if (!dc || !dc->image || !rect) return;
    QRect r(rect->left + dc->originX, rect->top + dc->originY, rect->right - rect->left, rect->bottom - rect->top);
    FillClientRect(dc, r, color);
}

void DrawBitmap(DrawContext* dc, HBitmap bitmap, int x, int y, int width, int height, int srcX, int srcY) {
    if (!dc || !dc->image || !bitmap) return;
    // Only the part that lies inside the bitmap is copied.
    QRect source = QRect(srcX, srcY, width, height) & bitmap->image.rect();
    QPoint shift(x + dc->originX - srcX, y + dc->originY - srcY);
    QRect target = source.translated(shift) & EffectiveClip(dc);
    if (target.isEmpty()) return;
    if (RatioOf(dc) != 1) {
        CopyScaled(dc, bitmap->image, target, shift);
        return;
    }
    for (int ty = target.top(); ty <= target.bottom(); ty++) {
        const QRgb* from = (const QRgb*)bitmap->image.constScanLine(ty - shift.y());
        QRgb* to = (QRgb*)dc->image->scanLine(ty);
        std::copy(from + target.left() - shift.x(), from + target.right() + 1 - shift.x(), to + target.left());
    }
}

// ---------------------------------------------------------------------------
// Pictures for files

DrawContext* BeginPicture(int width, int height, int scale) {
    if (width <= 0 || height <= 0 || scale < 1) return nullptr;
    QImage* image = new QImage(width * scale, height * scale, QImage::Format_RGB32);
    if (image->isNull()) {
        delete image;
        return nullptr;
    }
    image->fill(Qt::white);
    image->setDevicePixelRatio(scale);
    DrawContext* dc = new DrawContext{};
    dc->image = dc->ownImage = image;
    dc->ratio = scale;
    dc->paintClip = QRect(0, 0, width, height);
    dc->align = AlignLeft;
    dc->backColor = 0xFFFFFF;
    HFont font = CreateFontOfHeight(13, L"MS Shell Dlg");
    UseFont(dc, font);
    DestroyFont(font);
    return dc;
}

bool SavePicturePng(DrawContext* dc, const char* path) {
    if (!dc || !dc->ownImage || !path) return false;
    QImage image = *dc->ownImage;
    image.setDevicePixelRatio(1);
    return image.save(QString::fromLocal8Bit(path), "PNG");
}

void EndPicture(DrawContext* dc) {
    if (!dc) return;
    delete dc->ownImage;
    delete dc;
}

void FrameRect(QPainter& p, const QRect& r, const QColor& color) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // The painter's scale, as the window or a picture of it has it.
    qreal ratio = p.combinedTransform().m11();
    if (ratio == std::floor(ratio)) {
        // A whole scale keeps the thin line of one device pixel.
        p.setPen(color);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), color);
    p.fillRect(QRect(r.left(), r.top(), 1, r.height()), color);
    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), color);
}
