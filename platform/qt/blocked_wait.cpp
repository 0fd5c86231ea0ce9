// While the link blocks, the window stays alive and honest: it paints and
// answers the window system (expose, move, the desktop's liveness ping) and
// shows the busy cursor, but takes no input. Clicks and keys given meanwhile
// are dropped, not replayed once the link is done; no timer tick or other
// message reaches a procedure in the middle of a link operation (a tick that
// falls due comes once when it is done); a request to close is remembered
// and carried out when the link is done. An operation that accepts a stop
// (the readout) gets Escape, the Done button and the close request as a stop
// request instead.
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

enum : int { ServeEveryMs = 20, BusyCursorAfterMs = 100, CloseRetryMs = 50 };

// The link's waits since control last came back to an event loop.
struct BlockedStretch {
    bool active;
    uint64_t startMs;
    uint64_t servedMs;  // window-system events were last served then
    bool served;        // they were served at least once
    bool cursorShown;
};
BlockedStretch stretch;
int serving = 0;            // depth of event processing inside a wait
bool closePending = false;  // a close request came while the link blocked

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
        if (serving == 0 || !IsUserInput(event->type())) return false;
        if (BlockedWaitStopAccepted() && IsWayOut(object, event)) RequestBlockedWaitStop();
        return true;
    }
};

void FinishStretch();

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
        if (serving > 0) Post();
        else FinishStretch();
        return true;
    }
};
QPointer<StretchEnd> stretchEnd;

void Serve() {
    serving++;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    serving--;
}

// A close request waits for the link, and for a message box the link's
// operation may have opened at its end.
void CarryOutClose() {
    if (!closePending || stretch.active || !stretchEnd) return;
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(CloseRetryMs, stretchEnd.data(), CarryOutClose);
        return;
    }
    closePending = false;
    CloseTopmostWindow();
}

void FinishStretch() {
    if (!stretch.active) return;
    // Input given during the last slice of the wait is still queued; it
    // belongs to the wait and goes the same way.
    if (stretch.served) Serve();
    stretch.active = false;
    if (stretch.cursorShown) QApplication::restoreOverrideCursor();
    // What was invalidated meanwhile is painted by its procedure now.
    std::vector<HWindow> windows = platform.dialogs;
    if (platform.mainWindow) windows.push_back(platform.mainWindow);
    for (HWindow w : windows) {
        if (!w->dirty.isEmpty()) w->client->update();
    }
    // A window that is to close hears no more ticks.
    if (!closePending) DeliverHeldTimerTicks();
    CarryOutClose();
}

void OnBlockedWait() {
    if (!stretchEnd || !platform.screen || serving > 0) return;
    uint64_t now = MonotonicMs();
    if (!stretch.active) {
        stretch = BlockedStretch{true, now, now, false, false};
        stretchEnd->Post();
        return;
    }
    if (now - stretch.servedMs < ServeEveryMs) return;
    // A short exchange (a live poll) shows no cursor, so it does not flicker.
    if (!stretch.cursorShown && now - stretch.startMs >= BusyCursorAfterMs) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        stretch.cursorShown = true;
    }
    Serve();
    stretch.served = true;
    stretch.servedMs = MonotonicMs();
}

}  // namespace

void InstallBlockedWaitHook() {
    stretch = BlockedStretch{};
    closePending = false;
    stretchEnd = new StretchEnd(platform.app);
    platform.app->installEventFilter(new BlockedInputFilter(platform.app));
    SetBlockedWaitHook(OnBlockedWait);
}

bool InBlockedWait() { return serving > 0; }

void RememberCloseRequest() { closePending = true; }
