// The menu bar at the foot of the device screen: drop-down buttons whose
// popups come from the menu template. The main window hears MsgInitMenuPopup
// before a popup opens and gets the chosen item as a command.
#include "platform/qt/internal.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

namespace {

void SendMenuCommandLater(int id) {
    // Queued, so that the popup has closed and its own loop has ended before
    // the command runs (it may open a modal dialog).
    QMetaObject::invokeMethod(
        qApp, [id]() {
            if (openWindows.mainWindow) Deliver(openWindows.mainWindow, MsgCommand, MakeWParam((uint32_t)id, 0), 0);
        },
        Qt::QueuedConnection);
}

PlatformMenu* MakePopup(HWindow window, const MenuPopupTemplate& tpl, QWidget* parent) {
    PlatformMenu* menu = new PlatformMenu();
    menu->owner = window;
    menu->menu = new QMenu(parent);
    for (int i = 0; i < tpl.itemCount; i++) {
        const MenuItemTemplate& item = tpl.items[i];
        if (item.id == 0 || !item.text) {
            menu->menu->addSeparator();
            continue;
        }
        QAction* action = menu->menu->addAction(FromWide(item.text));
        int id = item.id;
        QObject::connect(action, &QAction::triggered, [id]() { SendMenuCommandLater(id); });
        menu->items.push_back({id, true});
        menu->actions.push_back({id, action});
    }
    QObject::connect(menu->menu, &QMenu::aboutToShow, [window, menu]() {
        Deliver(window, MsgInitMenuPopup, (uintptr_t)menu, 0);
    });
    return menu;
}

// A menu bar button of the handheld: flat, and framed only while its popup
// is open. The popup takes the release of the press that opened it and every
// move of the pointer while it is open, so neither the pressed state nor the
// hover frame Qt would draw could be trusted once the popup has closed; and
// on a touch screen the pointer stays where the finger last was.
class MenuButton : public QToolButton {
public:
    explicit MenuButton(QWidget* parent) : QToolButton(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        option.state &= ~QStyle::State_MouseOver;
        p.drawComplexControl(QStyle::CC_ToolButton, option);
    }
};

QToolButton* MakeMenuButton(const QString& title, QMenu* popup, QWidget* bar, int x) {
    QToolButton* button = new MenuButton(bar);
    button->setText(title);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet("QToolButton { padding: 0px 6px; }");
    int width = button->fontMetrics().horizontalAdvance(title) + 14;
    button->setGeometry(x, 2, width, MenuBarHeight - 4);
    // The popup opens upwards from the bar, as on the handheld.
    QObject::connect(button, &QToolButton::pressed, [button, popup]() {
        QPoint top = button->mapToGlobal(QPoint(0, 0));
        popup->popup(top - QPoint(0, popup->sizeHint().height()));
    });
    QObject::connect(popup, &QMenu::aboutToShow, [button]() { button->setDown(true); });
    QObject::connect(popup, &QMenu::aboutToHide, [button]() { button->setDown(false); });
    return button;
}

}  // namespace

bool CreateMenuBar(HWindow window, const MenuTemplate* menu) {
    if (!window || !window->isMain || !menu || window->menuBar) return false;
    QWidget* bar = new QWidget(DeviceScreen());
    bar->setGeometry(0, DeviceHeight - MenuBarHeight, DeviceWidth, MenuBarHeight);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0xDC, 0xDC, 0xDC));
    bar->setPalette(pal);
    bar->setFont(DialogFont(8));
    int x = 2;
    for (int i = 0; i < menu->popupCount; i++) {
        PlatformMenu* popup = MakePopup(window, menu->popups[i], bar);
        window->menus.push_back(popup);
        QToolButton* button = MakeMenuButton(FromWide(menu->popups[i].title), popup->menu, bar, x);
        x += button->width() + 2;
    }
    window->menuBar = bar;
    bar->show();
    RaiseDeviceLayers();
    return true;
}

void DestroyMenuBar(HWindow window) {
    if (!window || !window->menuBar) return;
    delete window->menuBar;  // deletes the popups with it
    window->menuBar = nullptr;
    for (PlatformMenu* m : window->menus) delete m;
    window->menus.clear();
}

void ShowMenuItemEnabled(HMenu menu, int id, bool enabled) {
    for (auto& action : menu->actions) {
        if (action.first == id) action.second->setEnabled(enabled);
    }
}

MenuRecord* RecordOf(HMenu menu) { return menu; }

int MenuBarHeightOf(HWindow window) { return window && window->menuBar ? MenuBarHeight : 0; }
