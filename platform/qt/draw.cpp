// The drawing context over a QImage in logical pixels: lines, fills and bitmap
// copies are the shared rasteriser's (platform/raster.cpp), so every picture
// is the same on every machine; text goes through QPainter without
// antialiasing.
#include "platform/draw_state.h"
#include "platform/pixel_bitmap.h"
#include "platform/qt/internal.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

struct PlatformFont {
    QFont font;
    int cell;    // height of a text line: the opaque background of DrawTextAt
    int ascent;  // baseline below the line's top
};

DrawingState* StateOf(DrawContext* dc) { return dc; }

// A logical pixel of a scaled image is the block between the first pixels of
// it and of its neighbour; a scaled bitmap takes the pixel under each image
// pixel's centre.
PixelCanvas CanvasOf(DrawContext* dc) {
    if (!dc->image) return PixelCanvas{};
    QImage* image = dc->image;
    qreal ratio = dc->ratio > 0 ? dc->ratio : 1;
    int logicalWidth = ratio == 1 ? image->width() : (int)std::floor(image->width() / ratio + 1e-6);
    int logicalHeight = ratio == 1 ? image->height() : (int)std::floor(image->height() / ratio + 1e-6);
    return PixelCanvas{(uint32_t*)image->bits(), (ptrdiff_t)(image->bytesPerLine() / 4), image->width(), image->height(),
                       logicalWidth, logicalHeight, (double)ratio, 0xFF000000u, false, true};
}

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

HBitmap LoadBitmapResource(int id) {
    if (id != 1010) return nullptr;
    QImage image(":/logger.png");
    if (image.isNull()) return nullptr;
    image = image.convertToFormat(QImage::Format_RGB32);
    HBitmap bitmap = new PlatformBitmap{image.width(), image.height(), std::vector<uint32_t>((size_t)image.width() * image.height())};
    for (int y = 0; y < image.height(); y++) {
        const QRgb* line = (const QRgb*)image.constScanLine(y);
        for (int x = 0; x < image.width(); x++) bitmap->pixels[(size_t)y * image.width() + x] = line[x] & 0xFFFFFFu;
    }
    return bitmap;
}

// The font is copied: a context outlives the font it was given.
void UseFont(DrawContext* dc, HFont font) {
    if (!dc || !font) return;
    dc->font = font->font;
    dc->fontCell = font->cell;
    dc->fontAscent = font->ascent;
}

// ---------------------------------------------------------------------------
// Text

void DrawTextAt(DrawContext* dc, int x, int y, const wchar_t* text) {
    if (!dc || !dc->image || !text) return;
    QString s = FromWide(text);
    QFontMetrics fm(dc->font, dc->image);
    int width = fm.horizontalAdvance(s);
    int left = AlignedLeft(*dc, x, width), top = y + dc->originY;
    Rect box{left, top, left + width, top + dc->fontCell};
    FillClientRect(dc, box, dc->backColor);
    // Glyphs stay on their line, so labels stacked a line apart never touch.
    Rect clip = EffectiveClip(*dc, CanvasOf(dc));
    QRect shown = QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top) & QRect(left, top, width, dc->fontCell);
    if (shown.isEmpty()) return;
    QPainter p(dc->image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setClipRect(shown);
    p.setFont(dc->font);
    p.setPen(ToQColor(dc->textColor));
    p.drawText(QPoint(left, top + dc->fontAscent), s);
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
    dc->paintClip = Rect{0, 0, width, height};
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
