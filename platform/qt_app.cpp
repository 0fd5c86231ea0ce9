// Start of the platform: options, the QApplication and the shipped font, the
// device screen with its task bar strip, the input rule that keeps windows
// under a modal dialog inactive, the message loop and the scripted run.
#include "platform/qt_internal.h"
#include "platform/serial.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The device screen: one top-level widget holding the task bar strip, the main
// window, the menu bar and every dialog.
class DeviceScreenWidget : public QWidget {
public:
    DeviceScreenWidget() : QWidget(nullptr) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        HWindow top = TopmostWindow();
        if (!top) return;
        if (!top->isMain) {
            Deliver(top, MsgClose, 0, 0);
            return;
        }
        Deliver(top, MsgClose, 0, 0);
        if (platform.mainWindow == top) DestroyPlatformWindow(top);
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && platform.mainWindow) {
            Deliver(platform.mainWindow, MsgActivate, isActiveWindow() ? 1 : 0, 0);
        }
        QWidget::changeEvent(event);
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
        if (!platform.screen || target->window() != platform.screen) return false;
        HWindow top = TopmostWindow();
        if (!top || top->isMain) return false;
        if (top->frame == target || top->frame->isAncestorOf(target)) return false;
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

void Usage(const char* problem) {
    fprintf(stderr, "zeb: %s\n", problem);
    fprintf(stderr, "usage: zeb [--scale N] [--port COMn:=DEVICE]\n"
                    "       zeb --snapshot OUT.png [--scale N] [--port COMn:=DEVICE] [--file PATH]...\n"
                    "           [--steps \"ID ID ...\"] [--dump]\n");
}

bool ParseSteps(const char* text, std::vector<int>* steps) {
    const char* p = text;
    while (*p) {
        while (*p == ' ' || *p == '\t' || *p == ',') p++;
        if (!*p) break;
        char* end = nullptr;
        long id = strtol(p, &end, 10);
        if (end == p || id < -32768 || id > 65535) return false;
        steps->push_back((int)id);
        p = end;
    }
    return true;
}

// "COM1:=/dev/pts/7": the name keeps its colon.
bool ApplyPortOption(const char* text) {
    const char* sep = strstr(text, ":=");
    if (!sep || sep == text || !sep[2]) return false;
    std::string name(text, (size_t)(sep - text + 1));
    std::wstring wide(name.begin(), name.end());
    SerialOverridePort(wide.c_str(), sep + 2);
    return true;
}

struct Options {
    ScriptedRun run;
    bool scaleGiven;
    bool scriptOnly;  // --steps, --file or --dump given
    std::vector<const char*> ports;
};

// Reads the platform's options and takes them out of argv.
bool ParseOptions(int& argc, char** argv, Options* o) {
    int out = 1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool takesValue = a == "--scale" || a == "--port" || a == "--snapshot" || a == "--file" || a == "--steps";
        if (takesValue && i + 1 >= argc) {
            Usage((a + " needs a value").c_str());
            return false;
        }
        if (a == "--scale") {
            char* end = nullptr;
            long n = strtol(argv[++i], &end, 10);
            if (*end || n < 1 || n > 8) {
                Usage("--scale takes a whole number from 1 to 8");
                return false;
            }
            o->run.scale = (int)n;
            o->scaleGiven = true;
        } else if (a == "--port") {
            o->ports.push_back(argv[++i]);
        } else if (a == "--snapshot") {
            o->run.active = true;
            o->run.snapshotPath = argv[++i];
        } else if (a == "--file") {
            QString path = QString::fromLocal8Bit(argv[++i]);
            o->run.files.push_back(path.toStdWString());
            o->scriptOnly = true;
        } else if (a == "--steps") {
            if (!ParseSteps(argv[++i], &o->run.steps)) {
                Usage("--steps takes numbers separated by blanks");
                return false;
            }
            o->scriptOnly = true;
        } else if (a == "--dump") {
            o->run.dump = true;
            o->scriptOnly = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return true;
}

bool ValidateOptions(Options* o) {
    if (o->scriptOnly && !o->run.active) {
        Usage("--steps, --file and --dump belong to a scripted run with --snapshot");
        return false;
    }
    for (const char* port : o->ports) {
        if (!ApplyPortOption(port)) {
            Usage("--port takes COMn:=DEVICE, e.g. COM1:=/dev/ttyUSB0");
            return false;
        }
    }
    if (!o->scaleGiven) o->run.scale = o->run.active ? 1 : 2;
    return true;
}

// The whole device is scaled by a whole factor on the desktop; the screen's
// own factor is switched off so that one logical pixel is exactly N pixels.
void ChooseDisplay(const ScriptedRun& run) {
    if (run.active) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return;
    }
    const char* qpa = getenv("QT_QPA_PLATFORM");
    if (qpa && strcmp(qpa, "offscreen") == 0) return;
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_SCALE_FACTOR", std::to_string(run.scale).c_str(), 1);
}

void LoadFont() {
    int id = QFontDatabase::addApplicationFont(":/LiberationSans-Regular.ttf");
    // The task bar's caption is bold; without its own face it would be
    // taken from whatever the system has, or be an emboldened regular.
    QFontDatabase::addApplicationFont(":/LiberationSans-Bold.ttf");
    QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    platform.fontFamily = families.isEmpty() ? QString("Liberation Sans") : families.first();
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

void Finish(int code) {
    StoreSync();
    PlatformShutdown();
    fflush(stdout);
    fflush(stderr);
    std::exit(code);
}

// One step of a scripted run, given to the active window as the user would:
// a menu command through its popup, or a tap on a dialog's control.
void DeliverStep(int id) {
    HWindow top = TopmostWindow();
    if (!top) return;
    if (top->isMain) {
        HMenu menu = FindMenuOfItem(top, id);
        if (menu) {
            Deliver(top, MsgInitMenuPopup, (uintptr_t)menu, 0);
            if (!IsMenuItemEnabled(menu, id)) {
                fprintf(stderr, "zeb: step %d: the menu item is grayed\n", id);
                return;
            }
        }
        Deliver(top, MsgCommand, MakeWParam((uint32_t)id, NotifyClicked), 0);
        return;
    }
    Control* c = FindControl(top, id);
    bool tappable = c && (c->kind == CtlPushButton || c->kind == CtlCheckBox ||
                          (c->kind == CtlStatic && (c->style & StyleNotify)));
    if (!tappable) {
        Deliver(top, MsgCommand, MakeWParam((uint32_t)id, NotifyClicked), 0);
        return;
    }
    if (!c->widget->isEnabled()) fprintf(stderr, "zeb: step %d: the control is disabled\n", id);
    TapControlWidget(top, c);
}

}  // namespace

// ---------------------------------------------------------------------------

bool PlatformInit(int& argc, char** argv) {
    if (platform.app) return true;
    Options options{};
    if (!ParseOptions(argc, argv, &options) || !ValidateOptions(&options)) return false;
    platform.run = options.run;
    ChooseDisplay(platform.run);
    platform.app = new QApplication(argc, argv);
    // QApplication takes the user's locale for the C library too; on a German
    // system every number the core prints would get a decimal comma, and the
    // CSV's own choice of decimal sign would be overruled.
    std::setlocale(LC_NUMERIC, "C");
    platform.app->setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new DeviceStyle());
    QApplication::setPalette(QApplication::style()->standardPalette());
    LoadFont();
    QApplication::setFont(DialogFont(8));
    platform.inputFilter = new ModalInputFilter();
    platform.app->installEventFilter(platform.inputFilter);
    if (platform.run.active) {
        ScriptMessageBoxes(true);
        ScriptFileDialogs(true);
        for (const std::wstring& f : platform.run.files) QueueFileDialogAnswer(f);
    }
    return true;
}

// The windows and the application go in order: the procedures hear nothing
// more, the widgets go before the records their signals refer to, and the
// application last, which also hands back what the font library holds.
void PlatformShutdown() {
    if (!platform.app) return;
    std::vector<HWindow> windows = platform.dialogs;
    if (platform.mainWindow) windows.push_back(platform.mainWindow);
    for (HWindow w : windows) w->destroyed = true;
    StopListening();
    delete platform.screen;
    platform.screen = nullptr;
    platform.taskBar = nullptr;
    for (HWindow w : windows) {
        for (PlatformMenu* m : w->menus) delete m;
        delete w;
    }
    platform.dialogs.clear();
    platform.mainWindow = nullptr;
    delete platform.inputFilter;
    platform.inputFilter = nullptr;
    delete platform.app;
    platform.app = nullptr;
}

const ScriptedRun& GetScriptedRun() { return platform.run; }

QWidget* DeviceScreen() {
    if (platform.screen) return platform.screen;
    QWidget* screen = new DeviceScreenWidget();
    screen->setFixedSize(DeviceWidth, DeviceHeight);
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
    if (screen->isMinimized()) screen->showNormal();
    screen->show();
    if (QGuiApplication::platformName() == "offscreen") return;  // no desktop to raise it on
    screen->raise();
    screen->activateWindow();
}

// Stacking inside the device: main window, menu bar, dialogs in the order
// they opened, and the task bar strip over all.
void RaiseDeviceLayers() {
    if (platform.mainWindow) {
        platform.mainWindow->frame->lower();
        if (platform.mainWindow->menuBar) platform.mainWindow->menuBar->raise();
    }
    for (HWindow d : platform.dialogs) d->frame->raise();
    if (platform.taskBar) platform.taskBar->raise();
}

void UpdateTaskBar() {
    if (!platform.taskBar) return;
    HWindow top = TopmostWindow();
    QString caption;
    for (auto it = platform.dialogs.rbegin(); it != platform.dialogs.rend() && caption.isEmpty(); ++it) {
        if (!(*it)->ended) caption = QString::fromStdWString((*it)->title);
    }
    if (caption.isEmpty() && platform.mainWindow) caption = QString::fromStdWString(platform.mainWindow->title);
    platform.caption->setText(caption);
    platform.done->setVisible(top && !top->isMain && top->fullScreen);
}

int RunMessageLoop() {
    if (platform.run.active) {
        platform.stepsStarted = true;
        RunScriptSteps(nullptr);
        FinishScriptedRun();
    }
    if (platform.quitRequested) return platform.quitCode;
    return platform.app->exec();
}

void QuitLoop(int code) {
    platform.quitRequested = true;
    platform.quitCode = code;
    QCoreApplication::exit(code);
}

// Gives the steps in order, each to the then active window. Inside a dialog's
// RunDialog the steps stop once that dialog has ended: the rest belongs to the
// window below, after the step that opened the dialog has run to its end.
void RunScriptSteps(HWindow dialog) {
    std::vector<int>& steps = platform.run.steps;
    while (platform.nextStep < steps.size() && !(dialog && dialog->ended)) {
        DeliverStep(steps[platform.nextStep++]);
    }
}

void FinishScriptedRun() {
    QCoreApplication::sendPostedEvents();
    if (platform.run.dump) {
        for (const std::wstring& line : DumpControls(TopmostWindow())) {
            QByteArray text = QString::fromStdWString(line).toUtf8();
            fwrite(text.constData(), 1, (size_t)text.size(), stdout);
            fputc('\n', stdout);
        }
    }
    if (!SaveDeviceScreenPng(platform.run.snapshotPath.c_str(), platform.run.scale)) {
        fprintf(stderr, "zeb: cannot write %s\n", platform.run.snapshotPath.c_str());
        Finish(1);
    }
    Finish(0);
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
    QImage image = RenderWidget(DeviceScreen(), scale);
    image.setDevicePixelRatio(1);
    return image.save(QString::fromLocal8Bit(path), "PNG");
}
