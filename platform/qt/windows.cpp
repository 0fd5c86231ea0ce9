// Windows and dialogs inside the device screen: creation from templates, the
// modal loop, geometry, invalidation and the paint pipeline that lets a
// procedure paint its client area into an image in logical pixels, and timers.
#include "platform/qt/internal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

PlatformState platform;

namespace {

// The outer widget of a window: draws the thin frame of popup dialogs and hands
// Enter and Escape to the dialog.
class FrameWidget : public QWidget {
public:
    FrameWidget(HWindow window, QWidget* parent) : QWidget(parent), window(window) {
        setFocusPolicy(Qt::ClickFocus);  // keys reach a dialog even without a focusable control
    }
    HWindow window;

protected:
    void paintEvent(QPaintEvent*) override {
        if (window->border == 0) return;
        QPainter p(this);
        FrameRect(p, rect(), QColor(0, 0, 0));
    }
    void keyPressEvent(QKeyEvent* event) override {
        int key = event->key();
        bool way = key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
        if (!way || !DialogKey(window, key == Qt::Key_Escape ? KeyEscape : KeyReturn)) QWidget::keyPressEvent(event);
    }
};

QRect ClientQRect(HWindow window) { return QRect(QPoint(0, 0), window->client->size()); }

Rect ToRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

void GiveDefaultFocus(HWindow dialog) {
    for (const Control& c : dialog->controls) {
        QWidget* w = c.widget;
        if (!w->isHidden() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    dialog->frame->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared helpers

QColor ToQColor(Color color) { return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF); }

Color FromQColor(const QColor& color) { return MakeColor(color.red(), color.green(), color.blue()); }

QString FromWide(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }

int CopyToWide(const QString& text, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    std::wstring w = text.toStdWString();
    int n = std::min((int)w.size(), capacity - 1);
    std::copy(w.begin(), w.begin() + n, buffer);
    buffer[n] = 0;
    return n;
}

// "MS Shell Dlg" of point size 8 is 11 pixels, 10 is 13: the size at 96 dpi.
QFont DialogFont(int size) {
    QFont font(platform.fontFamily);
    font.setPixelSize(qRound((size > 0 ? size : 8) * 4 / 3.0));
    return font;
}

// ---------------------------------------------------------------------------
// The dialog manager's hooks

bool CanOpenWindows() { return true; }

HWindow NewPlatformWindow(const WindowRecord& record) {
    HWindow window = new PlatformWindow();
    static_cast<WindowRecord&>(*window) = record;
    window->frame = new FrameWidget(window, DeviceScreen());
    window->client = new ClientWidget(window, window->frame);
    window->frame->hide();
    window->frame->setFont(DialogFont(record.tpl ? record.tpl->fontSize : 8));
    // A dialog shows on the device screen, which a scripted run never shows
    // otherwise.
    if (record.tpl) DeviceScreen()->show();
    return window;
}

void ShowOpenWindows() {
    RaiseDeviceLayers();
    UpdateTaskBar();
}

void ShowDialogWindow(HWindow dialog, bool focusFirst) {
    dialog->frame->show();
    RaiseDeviceLayers();
    if (focusFirst) {
        GiveDefaultFocus(dialog);
    } else {
        dialog->frame->setFocus(Qt::OtherFocusReason);
    }
}

void PaintNow(HWindow dialog) {
    DeviceScreen()->repaint();
    PaintDirtyPart(dialog);
}

void RunLoopUntilEnded(HWindow dialog) {
    while (!dialog->ended && !openWindows.quitRequested) {
        QEventLoop loop;
        dialog->loop = &loop;
        loop.exec();
        dialog->loop = nullptr;
    }
}

void FocusWindow(HWindow window) { window->frame->setFocus(Qt::OtherFocusReason); }

void StopTimersOf(HWindow window) {
    for (auto& t : window->timers) t.second->stop();
}

void HideEndedDialog(HWindow dialog) {
    dialog->frame->hide();
    if (dialog->loop) dialog->loop->exit(0);
    UpdateTaskBar();
}

void FreePlatformWindow(HWindow window) {
    if (window->loop) window->loop->exit(0);
    delete window->frame;
    delete window;
    UpdateTaskBar();
}

// ---------------------------------------------------------------------------
// Paint pipeline

ClientWidget::ClientWidget(HWindow window, QWidget* parent) : QWidget(parent), window(window) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// On a screen the canvas has the screen's pixels, so that the text the
// procedure draws is rendered at the scaled size; logical pixels of lines and
// pictures become blocks of them.
void ClientWidget::resizeEvent(QResizeEvent*) {
    qreal ratio = devicePixelRatioF();
    QSize pixels = (QSizeF(size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (window->canvas.size() == pixels && window->canvas.devicePixelRatio() == ratio) return;
    window->canvas = QImage(pixels, QImage::Format_RGB32);
    window->canvas.setDevicePixelRatio(ratio);
    window->canvas.fill(ToQColor(window->isMain ? WindowBackground : DialogBackground));
    window->dirty = QRegion(rect());
    window->erase = QRegion(rect());
}

void ClientWidget::paintEvent(QPaintEvent* event) {
    // While the link blocks, the window shows what was painted last; the
    // procedure paints the rest when the link is done.
    if (!InBlockedWait()) PaintDirtyPart(window);
    QPainter p(this);
    qreal ratio = window->canvas.devicePixelRatio();
    if (ratio == 1) {
        p.drawImage(event->rect(), window->canvas, event->rect());
    } else {
        QRectF part(event->rect());
        p.drawImage(part, window->canvas, QRectF(part.topLeft() * ratio, part.size() * ratio));
    }
}

// Lets the procedure paint what was invalidated, clipped to that part, after
// clearing to the background where erasing was asked for.
void PaintDirtyPart(HWindow window) {
    if (window->dirty.isEmpty()) return;
    QRect logical(QPoint(0, 0), window->canvas.deviceIndependentSize().toSize());
    QRect bounds = window->dirty.boundingRect() & logical;
    QRegion erase = window->erase;
    window->dirty = QRegion();
    window->erase = QRegion();
    if (!erase.isEmpty()) {
        QPainter p(&window->canvas);
        p.setClipRegion(erase);
        p.fillRect(window->canvas.rect(), ToQColor(window->isMain ? WindowBackground : DialogBackground));
    }
    if (bounds.isEmpty() || window->ended || window->destroyed) return;
    DrawContext dc{};
    dc.image = &window->canvas;
    dc.ratio = window->canvas.devicePixelRatio();
    dc.paintClip = Rect{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1};
    dc.textColor = 0x000000;
    dc.backColor = 0xFFFFFF;
    dc.align = AlignLeft;
    HFont font = CreateFontOfHeight(13, L"MS Shell Dlg");
    UseFont(&dc, font);
    DestroyFont(font);
    Deliver(window, MsgPaint, 0, (intptr_t)&dc);
}

// ---------------------------------------------------------------------------
// Main window

void ShowMainWindow(HWindow window) {
    if (!window) return;
    window->frame->show();
    RaiseDeviceLayers();
    UpdateTaskBar();
    ShowDeviceScreenOnTop();
    window->client->update();
}

// ---------------------------------------------------------------------------
// Geometry and redraw

Rect GetWindowRect(HWindow window) {
    if (!window) return Rect{0, 0, 0, 0};
    return ToRect(window->frame->geometry());
}

void MoveWindow(HWindow window, int x, int y, int width, int height, bool repaint) {
    if (!window) return;
    width = std::max(width, 0);
    height = std::max(height, 0);
    int b = window->border;
    window->frame->setGeometry(x, y, width, height);
    window->client->setGeometry(b, b, std::max(width - 2 * b, 0), std::max(height - 2 * b, 0));
    if (repaint) window->frame->update();
}

Rect GetClientRect(HWindow window) {
    if (!window) return Rect{0, 0, 0, 0};
    return ToRect(ClientQRect(window));
}

void InvalidateRect(HWindow window, const Rect* rect, bool erase) {
    if (!window) return;
    QRect client = ClientQRect(window);
    QRect r = rect ? QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top) : client;
    window->invalidated.push_back(rect ? *rect : ToRect(client));
    r &= client;
    if (r.isEmpty()) return;
    window->dirty += r;
    if (erase) window->erase += r;
    window->client->update(r);
    AskStaticColors(window, ToRect(r));
}

void InvalidateWindow(HWindow window, bool frame) {
    if (!window) return;
    InvalidateRect(window, nullptr, true);
    if (frame) window->frame->update();
}

void RedrawControlNow(HWindow dialog, int id) {
    if (!dialog) return;
    if (id == 0) {
        dialog->client->repaint();
        return;
    }
    Control* c = FindControl(dialog, id);
    if (c) c->widget->repaint();
}

void BringToFront(HWindow window) {
    if (window) window->frame->raise();
    RaiseDeviceLayers();
    ShowDeviceScreenOnTop();
}

// ---------------------------------------------------------------------------
// Modal dialogs

void MakeDialogFullScreen(HWindow dialog) {
    if (!dialog || dialog->isMain) return;
    dialog->border = 0;
    dialog->fullScreen = true;
    MoveWindow(dialog, 0, TaskBarHeight, DeviceWidth, DeviceHeight - TaskBarHeight - MenuBarHeight, false);
    dialog->frame->update();
    UpdateTaskBar();
}

// ---------------------------------------------------------------------------
// Timers: a QTimer never queues missed ticks, so a tick that came due while
// the loop was busy arrives once; one that falls due while the link blocks
// is held for the end of the wait.

void StartTimer(HWindow window, int id, int periodMs) {
    if (!window || window->destroyed) return;
    QTimer*& timer = window->timers[id];
    if (!timer) {
        timer = new QTimer(window->frame);
        QObject::connect(timer, &QTimer::timeout, [window, id]() {
            if (window->ended) return;
            if (InBlockedWait()) {
                HoldTimerTick(window, id);
                return;
            }
            window->timerTicks++;
            Deliver(window, MsgTimer, (uintptr_t)id, 0);
        });
    }
    timer->start(std::max(periodMs, 1));
}

void StopTimer(HWindow window, int id) {
    if (!window) return;
    auto it = window->timers.find(id);
    if (it != window->timers.end()) it->second->stop();
}

bool TimerRunning(HWindow window, int id) {
    if (!window) return false;
    auto it = window->timers.find(id);
    return it != window->timers.end() && it->second->isActive();
}

void ProcessPendingEvents() { QCoreApplication::processEvents(); }

int RunLoopFor(HWindow window, int ticks, int ms) {
    if (!window || (ticks <= 0 && ms <= 0)) return 0;
    const uint64_t first = window->timerTicks;
    QElapsedTimer clock;
    clock.start();
    // Wakes the wait now and then to look at the clock.
    QTimer watch;
    watch.start(5);
    auto ticking = [window]() {
        return std::any_of(window->timers.begin(), window->timers.end(), [](const auto& t) { return t.second->isActive(); });
    };
    for (;;) {
        if (LoopForDone(window, first, ticks, ticking())) break;
        if (ms > 0 && clock.elapsed() >= ms) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return (int)(window->timerTicks - first);
}

// ---------------------------------------------------------------------------
// The records as the code that every backend shares reads them

WindowRecord* RecordOf(HWindow window) { return window; }

std::vector<uint32_t> PaintClientPixels(HWindow window, int* width, int* height) {
    std::vector<uint32_t> pixels;
    if (!window) return pixels;
    QRect all = ClientQRect(window);
    if (window->canvas.size() != all.size() || window->canvas.devicePixelRatio() != 1) {
        window->canvas = QImage(all.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    }
    window->dirty = QRegion(all);
    window->erase = QRegion(all);
    PaintDirtyPart(window);
    const QImage& img = window->canvas;
    if (width) *width = img.width();
    if (height) *height = img.height();
    pixels.reserve((size_t)img.width() * img.height());
    for (int y = 0; y < img.height(); y++) {
        const QRgb* line = (const QRgb*)img.constScanLine(y);
        for (int x = 0; x < img.width(); x++) pixels.push_back(line[x] & 0xFFFFFFu);
    }
    return pixels;
}
