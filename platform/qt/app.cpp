// Start of the platform: the QApplication and the shipped font, the
// device screen with its task bar strip, the input rule that keeps windows
// under a modal dialog inactive, the message loop and the device's pictures.
#include "platform/blocked_wait.h"
#include "platform/qt/icon.h"
#include "platform/qt/internal.h"
#include "platform/serial.h"
#include "platform/system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLibraryInfo>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTranslator>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The device screen: one top-level widget holding the task bar strip, the main
// window, the menu bar and every dialog.
class DeviceScreenWidget : public QWidget {
public:
    DeviceScreenWidget() : QWidget(nullptr) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (platform.externalDialog) return;
        UserClosesDevice();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && openWindows.mainWindow) {
            Deliver(openWindows.mainWindow, MsgActivate, isActiveWindow() ? 1 : 0, 0);
        }
        QWidget::changeEvent(event);
    }
};

// --fullscreen: a black full screen with the device screen in its middle. A
// close request (a key of the window manager) goes to the device screen.
class StageWidget : public QWidget {
public:
    StageWidget() : QWidget(nullptr) {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::black);
        setPalette(pal);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            child->move((width() - child->width()) / 2, (height() - child->height()) / 2);
        }
        QWidget::resizeEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        QCloseEvent forwarded;
        if (platform.screen) QCoreApplication::sendEvent(platform.screen, &forwarded);
    }
};

// Input for the device screen reaches only the topmost dialog (and the task
// bar's Done button when that dialog has one): windows below stay inactive
// without being drawn grayed.
class ModalInputFilter : public QObject {
protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!IsInputEvent(event->type()) || !object->isWidgetType()) return false;
        QWidget* target = static_cast<QWidget*>(object);
        if (!platform.screen || (target != platform.screen && !platform.screen->isAncestorOf(target))) return false;
        if (platform.externalDialog) return true;
        HWindow top = TopmostWindow();
        if (!top || top->isMain) return false;
        if (top->frame == target || top->frame->isAncestorOf(target)) return HandleScrollInput(top, target, event);
        if (top->fullScreen && (target == platform.done)) return false;
        return true;
    }

private:
    static bool IsInputEvent(QEvent::Type type) {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// Fusion with a narrower drop-down arrow: the lists of the templates are
// narrow, and their entries should not hide behind the arrow.
class DeviceStyle : public QProxyStyle {
public:
    DeviceStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField)) {
            return QProxyStyle::subControlRect(control, option, part, widget);
        }
        const QRect& r = option->rect;
        const int arrow = 14;
        QRect result = part == SC_ComboBoxArrow ? QRect(r.right() - arrow + 1, r.top(), arrow, r.height())
                                                : QRect(r.left() + 3, r.top() + 1, r.width() - arrow - 4, r.height() - 2);
        return visualRect(option->direction, r, result);
    }
};

// A tool without windows draws offscreen unless the user says otherwise, and
// Qt's own warnings (a missing runtime folder and the like) would be noise in
// a script's error output; a user who wants them sets the rules himself.
void DrawQuietlyOffscreen() {
    SetEnvironment("QT_QPA_PLATFORM", "offscreen", false);
    SetEnvironment("QT_LOGGING_RULES", "*.warning=false", false);
}

// The whole device is scaled by the run's factor on the desktop (a fraction
// too: Qt renders text and controls at that size); the screen's own factor is
// switched off so that one logical pixel is exactly that many pixels.
void ChooseDisplay(const ScriptedRun& run) {
    if (run.active) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    const char* qpa = getenv("QT_QPA_PLATFORM");
    if (qpa && strcmp(qpa, "offscreen") == 0) return;
    if (platform.userScaleEnvironment.empty()) {
        for (const char* name : {"QT_ENABLE_HIGHDPI_SCALING", "QT_SCALE_FACTOR"}) {
            const char* value = getenv(name);
            platform.userScaleEnvironment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    char factor[32];
    std::snprintf(factor, sizeof factor, "%g", platform.screenScale);
    setenv("QT_SCALE_FACTOR", factor, 1);
}

bool IsSet(const char* name) {
    const char* value = getenv(name);
    return value && *value;
}

// Whether the platform Qt is going to try has a display to talk to: xcb
// needs DISPLAY, wayland WAYLAND_DISPLAY; of a list ("wayland;xcb") any one
// will do; others (offscreen, eglfs, linuxfb, vnc) bring their own screen.
bool DisplayNamed() {
    const char* qpa = getenv("QT_QPA_PLATFORM");
    if (!qpa || !*qpa) return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    for (const QString& entry : QString::fromLocal8Bit(qpa).split(';', Qt::SkipEmptyParts)) {
        QString name = entry.section(':', 0, 0).trimmed();
        if (name.startsWith("xcb")) {
            if (IsSet("DISPLAY")) return true;
        } else if (name.startsWith("wayland")) {
            if (IsSet("WAYLAND_DISPLAY")) return true;
        } else {
            return true;
        }
    }
    return false;
}

void SayNoDisplay() {
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    fprintf(stderr,
            "zeb: kein Bildschirm erreichbar (DISPLAY=%s, WAYLAND_DISPLAY=%s): ZEB am Desktop oder über "
            "ssh -X starten; ein Bild ohne Bildschirm gibt zeb --snapshot BILD.png\n",
            x ? x : "", wayland ? wayland : "");
}

// While Qt connects to the display it would abort on failure, after a few
// warnings of its own; ZEB says it in one line instead. The warnings of a
// start that succeeds are passed on afterwards.
struct HeldMessage {
    QtMsgType type;
    std::string category, file, function;
    int line;
    QString text;
};
QtMessageHandler qtHandler = nullptr;
std::vector<HeldMessage> heldMessages;

void HoldStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        SayNoDisplay();
        fflush(stderr);
        std::_Exit(2);
    }
    heldMessages.push_back(HeldMessage{type, context.category ? context.category : "", context.file ? context.file : "",
                                       context.function ? context.function : "", context.line, text});
}

void PassHeldMessages() {
    for (const HeldMessage& m : heldMessages) {
        QMessageLogContext context(m.file.c_str(), m.line, m.function.c_str(), m.category.c_str());
        qtHandler(m.type, context, m.text);
    }
    heldMessages.clear();
}

QApplication* ConnectToDisplay(int& argc, char** argv) {
    qtHandler = qInstallMessageHandler(HoldStartMessage);
    QApplication* app = new QApplication(argc, argv);
    qInstallMessageHandler(qtHandler);
    PassHeldMessages();
    return app;
}

// What a window manager's frame adds to a window: its title bar and edges.
// Qt learns it only once a window is shown, after the scale is fixed, so a
// frame of the usual size is assumed.
enum : int { AssumedFrameWidth = 8, AssumedFrameHeight = 40 };

// The primary screen in its own pixels; Qt gives it in the started factor's.
ScreenArea MeasureScreen() {
    ScreenArea area{};
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return area;
    qreal ratio = screen->devicePixelRatio();
    QRect whole = screen->geometry(), free = screen->availableGeometry();
    area.width = qRound(whole.width() * ratio);
    area.height = qRound(whole.height() * ratio);
    area.availableWidth = qRound(free.width() * ratio);
    area.availableHeight = qRound(free.height() * ratio);
    area.frameWidth = platform.fullScreen ? 0 : AssumedFrameWidth;
    area.frameHeight = platform.fullScreen ? 0 : AssumedFrameHeight;
    return area;
}

// Without --scale the program's rule chooses by the screen. The factor is
// fixed when the application starts, so another scale than the one tried
// first (2) means starting once more.
QApplication* StartApplication(int& argc, char** argv, bool scaleGiven) {
    QApplication* app = ConnectToDisplay(argc, argv);
    if (scaleGiven || platform.run.active || QGuiApplication::platformName() == "offscreen") return app;
    double scale = platform.scaleRule ? platform.scaleRule(MeasureScreen(), platform.fullScreen) : 2;
    if (scale == platform.screenScale) return app;
    delete app;
    platform.screenScale = scale;
    ChooseDisplay(platform.run);
    return ConnectToDisplay(argc, argv);
}

}  // namespace

// Qt's translations come with Qt (Debian: qt6-translations-l10n); a copy
// built in stands in where they are not installed.
void LoadQtTranslations() {
    QTranslator* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load("qtbase_de", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        translator->load(":/translations/qtbase_de.qm")) {
        QCoreApplication::installTranslator(translator);
    }
}

namespace {

void LoadFont() {
    int id = QFontDatabase::addApplicationFont(":/LiberationSans-Regular.ttf");
    // The task bar's caption is bold; without its own face it would be
    // taken from whatever the system has, or be an emboldened regular.
    QFontDatabase::addApplicationFont(":/LiberationSans-Bold.ttf");
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    platform.fontFamily = families.isEmpty() ? QString("Liberation Sans") : families.first();
}

// The desktop shows the logger on the window, in the task switcher and the
// panel; the desktop file name ties the window to its menu entry.
void SetWindowIcon() {
    QApplication::setWindowIcon(QIcon(QPixmap::fromImage(MakeLoggerIcon(QImage(":/logger.png"), 256))));
    QGuiApplication::setDesktopFileName(ZEB_APP_ID);
}

QWidget* MakeTaskBar(QWidget* screen) {
    QWidget* bar = new QWidget(screen);
    bar->setGeometry(0, 0, DeviceWidth, TaskBarHeight);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0x10, 0x3C, 0x8C));
    pal.setColor(QPalette::WindowText, Qt::white);
    bar->setPalette(pal);
    QHBoxLayout* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 3, 2);
    platform.caption = new QLabel(bar);
    QFont font = DialogFont(10);
    font.setBold(true);
    platform.caption->setFont(font);
    platform.done = new QPushButton("OK", bar);
    platform.done->setFont(font);
    platform.done->setFixedSize(34, 22);
    platform.done->setFocusPolicy(Qt::NoFocus);
    platform.done->setStyleSheet("QPushButton { color: white; background: #1E5AB4; border: 1px solid white;"
                                 " border-radius: 3px; } QPushButton:pressed { background: #0A2A6A; }");
    platform.done->hide();
    layout->addWidget(platform.caption, 1);
    layout->addWidget(platform.done);
    QObject::connect(platform.done, &QPushButton::clicked, []() {
        HWindow top = TopmostWindow();
        if (top && !top->isMain && top->fullScreen) Deliver(top, MsgCommand, MakeWParam(1, NotifyClicked), 0);
    });
    return bar;
}

}  // namespace

// ---------------------------------------------------------------------------

int RunPlatformHelper(int argc, char** argv) {
    return getenv("ZEB_FILE_DIALOG") ? RunFileDialogProcess(argc, argv) : -1;
}

// A scripted run draws at the scale asked; on the screen without a scale the
// device is tried at 2 (see StartApplication).
void SetProgramRun(const ProgramRun& run) {
    platform.run = ScriptedRun{run.scripted, run.scale > 0 ? (int)run.scale : 2, run.noWindows};
    platform.scaleGiven = run.scale > 0;
    platform.screenScale = run.scale > 0 ? run.scale : 2;
    platform.scaleRule = run.scaleRule;
    platform.fullScreen = run.fullScreen;
}

bool PlatformInit(int& argc, char** argv) {
    if (platform.app) return true;
    if (platform.run.scale <= 0) platform.run.scale = 2;
    if (platform.run.noWindows) DrawQuietlyOffscreen();
    if (platform.screenScale <= 0) platform.screenScale = platform.run.scale;
    if (!platform.run.active && !DisplayNamed()) {
        SayNoDisplay();
        return false;
    }
    ChooseDisplay(platform.run);
    platform.app = StartApplication(argc, argv, platform.scaleGiven);
    // QApplication takes the user's locale for the C library too; on a German
    // system every number the core prints would get a decimal comma, and the
    // CSV's own choice of decimal sign would be overruled.
    std::setlocale(LC_NUMERIC, "C");
    platform.app->setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new DeviceStyle());
    QApplication::setPalette(QApplication::style()->standardPalette());
    LoadQtTranslations();
    LoadFont();
    QApplication::setFont(DialogFont(8));
    SetWindowIcon();
    platform.inputFilter = new ModalInputFilter();
    platform.app->installEventFilter(platform.inputFilter);
    InstallBlockedWaitHook();
    return true;
}

// The windows and the application go in order: the procedures hear nothing
// more, the widgets go before the records their signals refer to, and the
// application last, which also hands back what the font library holds.
void PlatformShutdown() {
    if (!platform.app) return;
    std::vector<HWindow> windows = openWindows.dialogs;
    if (openWindows.mainWindow) windows.push_back(openWindows.mainWindow);
    for (HWindow w : windows) w->destroyed = true;
    StopListening();
    delete (platform.screen ? platform.screen->window() : nullptr);  // the stage of --fullscreen with it
    platform.screen = nullptr;
    platform.taskBar = nullptr;
    for (HWindow w : windows) {
        for (PlatformMenu* m : w->menus) delete m;
        delete w;
    }
    openWindows.dialogs.clear();
    openWindows.mainWindow = nullptr;
    delete platform.inputFilter;
    platform.inputFilter = nullptr;
    delete platform.app;
    platform.app = nullptr;
}

QWidget* DeviceScreen() {
    if (platform.screen) return platform.screen;
    QWidget* screen = new DeviceScreenWidget();
    screen->setFixedSize(DeviceWidth, DeviceHeight);
    if (platform.fullScreen) screen->setParent(new StageWidget());
    screen->setWindowTitle("ZEB");
    screen->setAutoFillBackground(true);
    QPalette pal = screen->palette();
    pal.setColor(QPalette::Window, Qt::white);
    screen->setPalette(pal);
    platform.screen = screen;
    platform.taskBar = MakeTaskBar(screen);
    return screen;
}

void ShowDeviceScreenOnTop() {
    QWidget* screen = DeviceScreen();
    QWidget* window = screen->window();
    screen->show();
    if (platform.fullScreen) {
        window->showFullScreen();
    } else {
        if (window->isMinimized()) window->showNormal();
        window->show();
    }
    if (QGuiApplication::platformName() == "offscreen") return;  // no desktop to raise it on
    window->raise();
    window->activateWindow();
}

// Stacking inside the device: main window, menu bar, dialogs in the order
// they opened, and the task bar strip over all.
void RaiseDeviceLayers() {
    if (openWindows.mainWindow) {
        openWindows.mainWindow->frame->lower();
        if (openWindows.mainWindow->menuBar) openWindows.mainWindow->menuBar->raise();
    }
    for (HWindow d : openWindows.dialogs) d->frame->raise();
    if (platform.taskBar) platform.taskBar->raise();
}

void UpdateTaskBar() {
    if (!platform.taskBar) return;
    HWindow top = TopmostWindow();
    QString caption;
    for (auto it = openWindows.dialogs.rbegin(); it != openWindows.dialogs.rend() && caption.isEmpty(); ++it) {
        if (!(*it)->ended) caption = QString::fromStdWString((*it)->title);
    }
    if (caption.isEmpty() && openWindows.mainWindow) caption = QString::fromStdWString(openWindows.mainWindow->title);
    platform.caption->setText(caption);
    platform.done->setVisible(top && !top->isMain && top->fullScreen);
}

int RunMessageLoop() {
    if (openWindows.quitRequested) return openWindows.quitCode;
    return platform.app->exec();
}

void QuitLoop(int code) {
    openWindows.quitRequested = true;
    openWindows.quitCode = code;
    QCoreApplication::exit(code);
}

// ---------------------------------------------------------------------------
// Pictures of the device

static QImage RenderWidget(QWidget* widget, int scale) {
    QImage image(widget->size() * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::vector<uint32_t> RenderWindowPixels(HWindow window, int* width, int* height) {
    QImage image = RenderWidget(window ? window->frame : DeviceScreen(), 1);
    if (width) *width = image.width();
    if (height) *height = image.height();
    std::vector<uint32_t> pixels;
    pixels.reserve((size_t)image.width() * image.height());
    for (int y = 0; y < image.height(); y++) {
        const QRgb* line = (const QRgb*)image.constScanLine(y);
        for (int x = 0; x < image.width(); x++) pixels.push_back(line[x] & 0xFFFFFFu);
    }
    return pixels;
}

bool SaveDeviceScreenPng(const char* path, int scale) {
    if (!path || scale < 1) return false;
    QCoreApplication::sendPostedEvents();  // what the loop would have laid out before showing it
    QImage image = RenderWidget(DeviceScreen(), scale);
    image.setDevicePixelRatio(1);
    return image.save(QString::fromLocal8Bit(path), "PNG");
}
