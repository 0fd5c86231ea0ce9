// While the link blocks, the Qt side of the rules in platform/blocked_stretch.cpp:
// it serves Qt's events (expose, move, the desktop's liveness ping) with user
// input dropped, a way out of a dialog turned into a stop request, and the
// busy cursor as Qt's override cursor.
#include "platform/blocked_wait.h"
#include "platform/qt/internal.h"

#include <QApplication>
#include <QPushButton>
#include <QWindow>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// The user's ways out of a dialog: Escape, or a press on the Done button.
bool IsWayOut(QObject* object, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        QKeyEvent* key = static_cast<QKeyEvent*>(event);
        return key->key() == Qt::Key_Escape && !key->isAutoRepeat();
    }
    if (event->type() != QEvent::MouseButtonPress || !platform.done) return false;
    QMouseEvent* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return false;
    if (object == platform.done) return true;
    // A press from the window system reaches the top-level window first, and
    // is dropped there before Qt hands it to the button under it.
    QWidget* top = platform.done->window();
    if (object != top->windowHandle()) return false;
    QWidget* under = top->childAt(mouse->position().toPoint());
    return under && (under == platform.done || platform.done->isAncestorOf(under));
}

// Drops user input that arrives while a wait serves the window system; a way
// out becomes a stop request when the operation accepts one.
class BlockedInputFilter : public QObject {
public:
    explicit BlockedInputFilter(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!InBlockedWait() || !IsUserInput(event->type())) return false;
        if (IsWayOut(object, event)) RequestBlockedWaitStop();
        return true;
    }
};

// Posted when a stretch begins; the first event loop that delivers it outside
// a wait runs once the link operation has returned.
class StretchEnd : public QObject {
public:
    explicit StretchEnd(QObject* parent) : QObject(parent) {}
    static QEvent::Type Type() {
        static const int type = QEvent::registerEventType();
        return (QEvent::Type)type;
    }
    void Post() { QCoreApplication::postEvent(this, new QEvent(Type())); }

protected:
    bool event(QEvent* e) override {
        if (e->type() != Type()) return QObject::event(e);
        StretchEndArrived();
        return true;
    }
};
QPointer<StretchEnd> stretchEnd;

}  // namespace

void InstallBlockedWaitHook() {
    stretchEnd = new StretchEnd(platform.app);
    platform.app->installEventFilter(new BlockedInputFilter(platform.app));
    InstallBlockedStretches();
}

bool CanServeWhileBlocked() { return stretchEnd && platform.screen; }

void PostStretchEnd() { stretchEnd->Post(); }

void ServeWindowSystem() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SetBusyCursor(bool shown) {
    if (shown) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool MessageBoxOpen() { return QApplication::activeModalWidget() != nullptr; }

void RetryCloseAfter(int ms) { QTimer::singleShot(ms, stretchEnd.data(), CarryOutPendingClose); }

void RepaintIfDirty(HWindow window) {
    if (!window->dirty.isEmpty()) window->client->update();
}
