// The program's icon from the logger picture.
#include "platform/qt/icon.h"

#include <QPainter>
#include <QPoint>
#include <QRect>

#include <vector>

namespace {

// The paper and the soft shadow on it: light and without colour.
bool IsPaper(QRgb pixel) {
    int low = qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)));
    int high = qMax(qRed(pixel), qMax(qGreen(pixel), qBlue(pixel)));
    return low >= 160 && high - low <= 16;
}

// A pixel drawn over white becomes the same pixel without the white: pure
// paper vanishes, the shadow stays as a dark veil that suits any background.
QRgb WithoutPaper(QRgb pixel) {
    int alpha = 255 - qMin(qRed(pixel), qMin(qGreen(pixel), qBlue(pixel)));
    if (alpha == 0) return 0;
    auto unblend = [alpha](int c) { return qBound(0, (c - (255 - alpha)) * 255 / alpha, 255); };
    return qRgba(unblend(qRed(pixel)), unblend(qGreen(pixel)), unblend(qBlue(pixel)), alpha);
}

// Only the paper that touches the border is background: the white of the
// picture's own parts (labels, highlights) stays.
QImage ClearBackground(const QImage& picture) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    std::vector<QPoint> todo;
    for (int x = 0; x < w; x++) todo.insert(todo.end(), {QPoint(x, 0), QPoint(x, h - 1)});
    for (int y = 0; y < h; y++) todo.insert(todo.end(), {QPoint(0, y), QPoint(w - 1, y)});
    std::vector<bool> seen((size_t)w * h, false);
    while (!todo.empty()) {
        QPoint p = todo.back();
        todo.pop_back();
        if (p.x() < 0 || p.y() < 0 || p.x() >= w || p.y() >= h || seen[(size_t)p.y() * w + p.x()]) continue;
        seen[(size_t)p.y() * w + p.x()] = true;
        QRgb pixel = image.pixel(p);
        if (!IsPaper(pixel)) continue;
        image.setPixel(p, WithoutPaper(pixel));
        todo.insert(todo.end(), {p + QPoint(1, 0), p - QPoint(1, 0), p + QPoint(0, 1), p - QPoint(0, 1)});
    }
    return image;
}

QRect OpaqueBounds(const QImage& image) {
    QRect bounds;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            if (qAlpha(image.pixel(x, y)) != 0) bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace

QImage MakeLoggerIcon(const QImage& picture, int size) {
    QImage icon(size, size, QImage::Format_ARGB32);
    icon.fill(Qt::transparent);
    if (picture.isNull() || size <= 0) return icon;
    QImage cleared = ClearBackground(picture);
    QRect bounds = OpaqueBounds(cleared);
    if (bounds.isEmpty()) return icon;
    QImage logger = cleared.copy(bounds).scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&icon);
    painter.drawImage((size - logger.width()) / 2, (size - logger.height()) / 2, logger);
    return icon;
}
