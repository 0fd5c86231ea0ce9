// The keyboard and the mouse wheel on a dialog's scroll bars: a table or a
// plot that scrolls answers the keys and the wheel with the very messages its
// bars send, so the procedure cannot tell them apart. Also the test seams that
// give key, wheel and close events to the widgets.
#include "platform/qt/internal.h"
#include "platform/scroll_input.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QTabBar>
#include <QWheelEvent>

namespace {

Qt::Key QtKey(TestKey key);

// The key as the bars know it; false for keys that work no bar.
bool BarKey(int qtKey, TestKey* key) {
    for (TestKey k : {KeyUp, KeyDown, KeyLeft, KeyRight, KeyPageUp, KeyPageDown, KeyHome, KeyEnd}) {
        if (QtKey(k) == qtKey) {
            *key = k;
            return true;
        }
    }
    return false;
}

bool HandleKey(HWindow dialog, QKeyEvent* event) {
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    TestKey key = KeyEscape;
    return BarKey(event->key(), &key) && DialogKey(dialog, key);
}

// Bars, track bars, lists and the tab strip keep the wheel to themselves.
bool KeepsItsWheel(QWidget* target) {
    return qobject_cast<QAbstractSlider*>(target) || qobject_cast<QComboBox*>(target) ||
           qobject_cast<QTabBar*>(target);
}

// One line per whole notch; a touchpad's small steps add up to notches. A
// sideways turn, or Shift, works the other bar.
bool HandleWheel(HWindow dialog, QWidget* target, QWheelEvent* event) {
    if (KeepsItsWheel(target)) return false;
    QPoint delta = event->angleDelta();
    bool other = (event->modifiers() & Qt::ShiftModifier) || (delta.y() == 0 && delta.x() != 0);
    event->accept();
    StepBarByWheel(dialog, other ? dialog->otherBar : dialog->keyBar, &dialog->wheelRest,
                   delta.y() != 0 ? delta.y() : delta.x(), ScrollBarByUser);
    return true;
}

Qt::Key QtKey(TestKey key) {
    switch (key) {
    case KeyEscape: return Qt::Key_Escape;
    case KeyReturn: return Qt::Key_Return;
    case KeyUp: return Qt::Key_Up;
    case KeyDown: return Qt::Key_Down;
    case KeyLeft: return Qt::Key_Left;
    case KeyRight: return Qt::Key_Right;
    case KeyPageUp: return Qt::Key_PageUp;
    case KeyPageDown: return Qt::Key_PageDown;
    case KeyHome: return Qt::Key_Home;
    default: return Qt::Key_End;
    }
}

}  // namespace

// Called for input on its way to the topmost dialog; true when it was used here.
bool HandleScrollInput(HWindow dialog, QWidget* target, QEvent* event) {
    if (dialog->keyBar == 0 || dialog->ended) return false;
    if (event->type() == QEvent::KeyPress) return HandleKey(dialog, static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::Wheel) return HandleWheel(dialog, target, static_cast<QWheelEvent*>(event));
    return false;
}

// ---------------------------------------------------------------------------
// Test seams

void PressKey(HWindow window, TestKey key) {
    if (!window) return;
    QWidget* target = window->frame->focusWidget();
    if (!target || !(target == window->frame || window->frame->isAncestorOf(target))) target = window->frame;
    QKeyEvent press(QEvent::KeyPress, QtKey(key), Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, QtKey(key), Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Goes to the widget under the point, where the desktop's event arrives first.
void TurnWheel(HWindow window, int x, int y, int eighths, bool shift) {
    if (!window) return;
    QPoint at(x, y);
    QWidget* target = window->client->childAt(at);
    if (!target) target = window->client;
    QPointF local = target->mapFrom(window->client, at);
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, eighths), Qt::NoButton,
                      shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void ClickCloseButton() {
    QCloseEvent event;
    QApplication::sendEvent(DeviceScreen(), &event);
}
