// The application spine on real Qt widgets (offscreen): the main window and
// its photo, the menu graying, the command table, the dialog frame, the About
// dialog, saved options closing the port, "Ende", and a second start of the
// real program finding the first.
#include "app/app.h"
#include "files/files.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/serial.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// One main window for the whole program, as in the application.
HWindow Main() {
    static HWindow window = [] {
        CreateStore(3);
        return OpenMainWindow();
    }();
    return window;
}

std::string TestDir() {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    return dir ? dir : "/tmp";
}

// ---------------------------------------------------------------------------
// The device's scale on a screen

TEST(DeviceScale, LargestThatFitsTheScreen) {
    // Screens in their own pixels; a window frame of 8 x 40 around the device.
    struct Case {
        int width, height, freeWidth, freeHeight;
        double given;
        bool fullScreen;
        double scale;
    };
    const Case cases[] = {
        {1920, 1080, 1920, 1050, 0, false, 2},    // a desktop: 480 x 640 and its frame fit
        {1280, 1024, 1280, 994, 0, false, 2},
        {1024, 768, 1024, 738, 0, false, 2},      // 680 rows with the frame, below a panel
        {1024, 768, 1024, 640, 0, false, 1.75},   // a tall panel leaves 640: 560 + 40 fit
        {800, 600, 800, 600, 0, false, 1.75},     // 560 + 40 = 600 just fits
        {800, 600, 800, 570, 0, false, 1.5},
        {800, 480, 800, 480, 0, false, 1.25},     // the small touch display: 400 + 40
        {640, 360, 640, 360, 0, false, 1},        // nothing larger fits; 1 all the same
        {0, 0, 0, 0, 0, false, 2},                // a screen that tells nothing
        {800, 480, 800, 480, 0, true, 1.5},       // 360 x 480 fills the height
        {1920, 1080, 1920, 1050, 0, true, 3.25},  // the whole screen, quarter steps: 1040 rows
        {1280, 1024, 1280, 994, 0, true, 3.0},
        {1024, 768, 1024, 738, 0, true, 2.25},
        {800, 600, 800, 600, 0, true, 1.75},
        {320, 240, 320, 240, 0, true, 1},         // smaller than the device: never below 1
        {8000, 8000, 8000, 8000, 0, true, 8},     // and never above 8
        {800, 480, 800, 480, 3, false, 3},        // a given scale is taken as it is
        {1920, 1080, 1920, 1050, 1.5, true, 1.5},
    };
    for (const Case& c : cases) {
        ScreenArea screen{c.width, c.height, c.freeWidth, c.freeHeight, c.fullScreen ? 0 : 8, c.fullScreen ? 0 : 40};
        EXPECT_EQ(ChooseDeviceScale(screen, c.given, c.fullScreen), c.scale)
            << c.width << "x" << c.height << " free " << c.freeWidth << "x" << c.freeHeight << (c.fullScreen ? " full" : "")
            << " given " << c.given;
    }
    ScreenArea small{800, 480, 800, 480, 8, 40};
    EXPECT_EQ(DeviceScaleForScreen(small, false), 1.25);
}

// ---------------------------------------------------------------------------
// Main window

TEST(MainWindow, PhotoCentredAtTheFirstPaintAndFixedAfter) {
    HWindow window = Main();
    ASSERT_NE(window, nullptr);
    // The window ends above the menu bar: 320 - 26 (task bar) - 26 (menu bar).
    Rect client = GetClientRect(window);
    ASSERT_EQ(client.right - client.left, 240);
    ASSERT_EQ(client.bottom - client.top, 268);

    QImage photo(QString(ZEB_SOURCE_DIR) + "/resources/logger.png");
    ASSERT_EQ(photo.width(), 166);
    ASSERT_EQ(photo.height(), 238);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = PaintClientPixels(window, &width, &height);
    ASSERT_EQ(width, 240);
    ASSERT_EQ(height, 268);
    ASSERT_TRUE(mainWindowState.photoPlaced);
    EXPECT_EQ(mainWindowState.photoX, 37);  // (240 - 165) / 2
    EXPECT_EQ(mainWindowState.photoY, 20);  // (268 - 227) / 2
    auto at = [&](int x, int y) { return pixels[(size_t)y * width + x]; };
    int wrong = 0;
    for (int y = 0; y < 227; y++) {
        for (int x = 0; x < 165; x++) wrong += at(37 + x, 20 + y) != (photo.pixel(x, y) & 0xFFFFFFu);
    }
    EXPECT_EQ(wrong, 0);
    // Only the 165 x 227 region is drawn; the rest is the white background.
    EXPECT_EQ(at(37 + 165, 20 + 100), 0xFFFFFFu);
    EXPECT_EQ(at(37 + 80, 20 + 227), 0xFFFFFFu);
    EXPECT_EQ(at(0, 0), 0xFFFFFFu);

    // A later change of size leaves the photo where it is.
    MoveWindow(window, 0, 26, 240, 200, false);
    PaintClientPixels(window, &width, &height);
    EXPECT_EQ(mainWindowState.photoX, 37);
    EXPECT_EQ(mainWindowState.photoY, 20);
    MoveWindow(window, 0, 26, 240, 268, false);
}

TEST(MainWindow, NarrowFirstPaintPlacesThePhotoLeftOfTheEdge) {
    HWindow window = Main();
    MainWindowState kept = mainWindowState;
    mainWindowState.photoPlaced = false;
    MoveWindow(window, 0, 26, 160, 220, false);
    PaintClientPixels(window, nullptr, nullptr);
    EXPECT_EQ(mainWindowState.photoX, -2);  // -5 / 2 truncated toward zero
    EXPECT_EQ(mainWindowState.photoY, -3);  // -7 / 2
    MoveWindow(window, 0, 26, 240, 268, false);
    mainWindowState = kept;
}

// ---------------------------------------------------------------------------
// Menu

bool Enabled(int id) {
    return IsMenuItemEnabled(FindMenuOfItem(Main(), id), id);
}

TEST(Menu, EveryItemWithItsText) {
    const MenuTemplate* menu = MainMenuTemplate();
    ASSERT_EQ(menu->id, 1040);
    ASSERT_EQ(menu->popupCount, 3);
    std::wstring all;
    for (int p = 0; p < menu->popupCount; p++) {
        all += std::wstring(menu->popups[p].title) + L":";
        for (int i = 0; i < menu->popups[p].itemCount; i++) {
            const MenuItemTemplate& item = menu->popups[p].items[i];
            all += item.id ? std::to_wstring(item.id) + L" " + item.text + L"," : L"-,";
        }
        all += L"|";
    }
    EXPECT_EQ(all,
              L"Datei:1100 \u00d6ffnen,1110 Speichern,-,1120 \u00dcber,1130 Ende,|"
              L"Diverses:1170 UniLog Setup,1180 UniLog Live,-,1190 UniLog Start,1200 UniLog Stop,-,"
              L"1140 ZEB allg. Optionen,1150 ZEB Graph Optionen,|"
              L"Aufzeichnung:1210 Einlesen,1220 MinMax,1230 Details,1240 Graph,|");
}

TEST(Menu, ItemsNeedingSamplesAreGrayedWhenThePopupOpens) {
    HWindow window = Main();
    const int popupOf[][2] = {{1110, 0}, {1220, 2}, {1230, 2}, {1240, 2}};
    const int alwaysOn[] = {1100, 1120, 1130, 1170, 1180, 1190, 1200, 1140, 1150, 1210};

    sampleStore.sampleCount = 0;
    for (int p = 0; p < 3; p++) OpenMenuPopup(window, p);
    for (auto& item : popupOf) EXPECT_FALSE(Enabled(item[0])) << item[0];
    for (int id : alwaysOn) EXPECT_TRUE(Enabled(id)) << id;

    sampleStore.sampleCount = 1;
    OpenMenuPopup(window, 2);
    EXPECT_TRUE(Enabled(1220));
    EXPECT_TRUE(Enabled(1240));
    // The rule reaches only the popup that opens: "Speichern" waits for its own.
    EXPECT_FALSE(Enabled(1110));
    OpenMenuPopup(window, 0);
    EXPECT_TRUE(Enabled(1110));
    for (int id : alwaysOn) EXPECT_TRUE(Enabled(id)) << id;

    sampleStore.sampleCount = 0;
    OpenMenuPopup(window, 0);
    OpenMenuPopup(window, 2);
    for (auto& item : popupOf) EXPECT_FALSE(Enabled(item[0])) << item[0];
    // The system menu is not ours to gray.
    sampleStore.sampleCount = 1;
    SendMessageTo(window, MsgInitMenuPopup, (uintptr_t)FindMenuOfItem(window, 1110), 1);
    EXPECT_FALSE(Enabled(1110));
    sampleStore.sampleCount = 0;
}

TEST(Menu, CommandsOutsideTheTableDoNothing) {
    HWindow window = Main();
    ClearRecordedMessageBoxes();
    for (int id : {1040, 1041, 1042, 1160, 9999}) {
        SendMessageTo(window, MsgCommand, MakeWParam((uint32_t)id, 0), 0);
        EXPECT_EQ(TopmostWindow(), window) << id;
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// Records which dialog a menu command opened and closes it with Done.
struct Opened {
    std::vector<int> templates;
};
void CloseWithDone(HWindow dialog, int templateId, void* context) {
    static_cast<Opened*>(context)->templates.push_back(templateId);
    SendMessageTo(dialog, MsgCommand, 1, 0);
    if (!DialogHasEnded(dialog, nullptr)) SendMessageTo(dialog, MsgClose, 0, 0);
}

TEST(Menu, DialogCommandsOpenTheirTemplates) {
    HWindow window = Main();
    Opened opened;
    SetModalScript(CloseWithDone, &opened);
    // The dialogs that need no logger and no samples to open.
    for (int id : {1120, 1140}) SendMessageTo(window, MsgCommand, MakeWParam((uint32_t)id, 0), 0);
    SetModalScript(nullptr, nullptr);
    EXPECT_EQ(opened.templates, (std::vector<int>{AboutDialogId, GeneralOptionsId}));
    EXPECT_EQ(TopmostWindow(), window);
}

// ---------------------------------------------------------------------------
// Dialog frame and About

intptr_t FullScreenOnlyProc(HWindow dialog, MessageKind message, uintptr_t, intptr_t) {
    if (message == MsgInitDialog) MakeDialogFullScreen(dialog);
    return message == MsgInitDialog;
}
intptr_t FramedProc(HWindow dialog, MessageKind message, uintptr_t, intptr_t) {
    if (message == MsgInitDialog) InitDialogFrame(dialog);
    return message == MsgInitDialog;
}

TEST(DialogFrame, TwentySixPixelsTallerThanFullScreen) {
    HWindow plain = OpenDialogForTest(&generalOptionsTemplate, Main(), FullScreenOnlyProc, 0);
    Rect full = GetWindowRect(plain);
    CloseTestDialog(plain);
    HWindow framed = OpenDialogForTest(&generalOptionsTemplate, Main(), FramedProc, 0);
    Rect r = GetWindowRect(framed);
    CloseTestDialog(framed);
    EXPECT_EQ(r.left, full.left);
    EXPECT_EQ(r.top, full.top);
    EXPECT_EQ(r.right - r.left, full.right - full.left);
    EXPECT_EQ(r.bottom - r.top, full.bottom - full.top + 26);
    // On the device: below the task bar, down over the menu bar to the bottom.
    EXPECT_EQ(r.top, 26);
    EXPECT_EQ(r.bottom, 320);
}

TEST(About, ClosesWithOneOnOkAndOnCancelOnly) {
    for (uintptr_t command : {(uintptr_t)1, (uintptr_t)2}) {
        HWindow dialog = OpenDialogForTest(&aboutDialogTemplate, Main(), AboutDialogProc, 0);
        EXPECT_EQ(SendMessageTo(dialog, MsgCommand, MakeWParam(5, 0), 0), 0);
        EXPECT_EQ(SendMessageTo(dialog, MsgCommand, MakeWParam(1, 1), 0), 0);  // not the whole parameter 1
        EXPECT_EQ(SendMessageTo(dialog, MsgClose, 0, 0), 0);
        EXPECT_FALSE(DialogHasEnded(dialog, nullptr));
        EXPECT_EQ(SendMessageTo(dialog, MsgCommand, command, 0), 1);
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result));
        EXPECT_EQ(result, 1);
        CloseTestDialog(dialog);
    }
}

void TapOk(HWindow dialog, int, void*) { TapControl(dialog, 1); }

TEST(About, EscapeAndTheCloseButtonEndItAsOkDoes) {
    for (bool escape : {true, false}) {
        HWindow dialog = OpenDialogForTest(&aboutDialogTemplate, Main(), AboutDialogProc, 0);
        if (escape) PressKey(dialog, KeyEscape);
        else ClickCloseButton();
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result)) << escape;
        EXPECT_EQ(result, 1);
        CloseTestDialog(dialog);
    }
    EXPECT_EQ(TopmostWindow(), Main());
}

TEST(About, RunsModallyFromItsTemplateAndShowsItsTexts) {
    HWindow dialog = OpenDialogForTest(&aboutDialogTemplate, Main(), AboutDialogProc, 0);
    std::wstring shown;
    for (const std::wstring& line : DumpControls(dialog)) shown += line + L"\n";
    CloseTestDialog(dialog);
    EXPECT_EQ(shown,
              L"-1\tKonfigurieren des UniLog und\n-1\tvisualisieren geloggter Daten\n"
              L"-1\tEin Werkzeug f\u00fcr Modellbauer\n-1\tNutzung ohne Gew\u00e4hr\n"
              L"-1\tVersion 1.0 (22.07.2007)\n1\tOK\n");
    SetModalScript(TapOk, nullptr);
    EXPECT_EQ(RunModalDialog(AboutDialogId, Main(), AboutDialogProc, 0), 1);
    SetModalScript(nullptr, nullptr);
    EXPECT_EQ(RunModalDialog(2001, Main(), AboutDialogProc, 0), -1);  // no such template
}

// ---------------------------------------------------------------------------
// A file named on the command line or handed over by a second start

std::vector<std::wstring> boxesShown;
void KeepBox(const wchar_t* caption, const wchar_t* text, uint32_t) { boxesShown.push_back(std::wstring(caption) + L": " + text); }

// Writes a file of `count` samples and empties the store again.
std::string LovOf(const std::string& name, int count) {
    std::string path = TestDir() + "/" + name;
    StartStore();
    AppendRecording(1, count, [](int i, RecordValues& v) { v.current = (int16_t)i; });
    EXPECT_TRUE(WriteLovFile(std::wstring(path.begin(), path.end()).c_str(), nullptr));
    StartStore();
    return path;
}

struct HandOverDuringDialog {
    std::string file;
    int samplesWhileOpen = -1;
};

// A file comes while the About dialog is open.
void HandOverAndClose(HWindow dialog, int, void* context) {
    HandOverDuringDialog* h = static_cast<HandOverDuringDialog*>(context);
    OpenFileByName(h->file);
    h->samplesWhileOpen = sampleStore.sampleCount;
    TapControl(dialog, 1);
}

TEST(OpenByName, OpensAsOeffnenAndWaitsForTheDialogOpenAtTheTime) {
    Main();
    SetMessageBoxSink(KeepBox);
    std::string flight = LovOf("flight.lov", 40);
    OpenFileByName(flight);
    EXPECT_EQ(sampleStore.sampleCount, 40);
    EXPECT_TRUE(boxesShown.empty());

    // A file that "Öffnen" refuses gets its box, and the store keeps what it had.
    std::string damaged = TestDir() + "/damaged.lov";
    std::ofstream(damaged) << "kein LogView";
    for (const std::string& refused : {damaged, TestDir() + "/missing.lov"}) {
        boxesShown.clear();
        OpenFileByName(refused);
        EXPECT_EQ(sampleStore.sampleCount, 40) << refused;
        EXPECT_EQ(boxesShown, std::vector<std::wstring>{L"Fehler: Daten konnte nicht\ngelesen werden !"}) << refused;
    }

    // The dialog's recordings do not change under it: the file opens once it ends.
    HandOverDuringDialog during{LovOf("later.lov", 7)};
    SetModalScript(HandOverAndClose, &during);
    DispatchMenuCommand(Main(), CmdAbout);
    SetModalScript(nullptr, nullptr);
    EXPECT_EQ(during.samplesWhileOpen, 0);
    EXPECT_EQ(sampleStore.sampleCount, 7);
    SetMessageBoxSink(nullptr);
}

// ---------------------------------------------------------------------------
// General options (the dialog itself: tests/test_options_dialog.cpp)

// A pseudo-terminal whose far end the serial port opens, so that a test can
// see whether the program closes the port.
struct PseudoTerminal {
    int master = -1;
    std::string device;
    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) device = ptsname(master);
    }
    ~PseudoTerminal() {
        if (master >= 0) close(master);
    }
};

// Saved options may name another port: the main window closes the open one,
// so the next command opens the new one; leaving the dialog keeps it.
TEST(GeneralOptions, SavingClosesThePortAndDoneKeepsIt) {
    const std::string saved = std::getenv("ZEB_SETTINGS") ? std::getenv("ZEB_SETTINGS") : "";
    const std::string path = TestDir() + "/general-options.ini";
    setenv("ZEB_SETTINGS", path.c_str(), 1);
    for (int save : {0, 1}) {
        PseudoTerminal pty;
        ASSERT_FALSE(pty.device.empty());
        SerialOpenError error;
        serialPort.handle = SerialOpen(std::wstring(pty.device.begin(), pty.device.end()).c_str(), &error);
        ASSERT_NE(serialPort.handle, nullptr);
        HWindow dialog = OpenDialogForTest(&generalOptionsTemplate, Main(), GeneralOptionsProc, 0);
        ASSERT_NE(dialog, nullptr);
        SelectListEntry(dialog, OptionsComPort, 2);
        TapControl(dialog, OptionsConfirm);
        EXPECT_NE(serialPort.handle, nullptr);  // list and check box commands change nothing yet
        if (save) TapControl(dialog, OptionsSave);
        else SendMessageTo(dialog, MsgCommand, 1, 0);
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result) && result == 0) << save;
        if (save) EXPECT_EQ(serialPort.handle, nullptr);
        else EXPECT_NE(serialPort.handle, nullptr);
        CloseTestDialog(dialog);
        ClosePort();
    }
    unlink(path.c_str());
    setenv("ZEB_SETTINGS", saved.c_str(), 1);
    LoadSettings();
}

// ---------------------------------------------------------------------------
// "Ende" and a second start

TEST(End, EndClosesThePortAndEndsTheLoopWithZero) {
    // In a child process: the quit request ends this program's loop for good.
    EXPECT_EXIT(
        {
            PseudoTerminal pty;
            SerialOpenError error;
            serialPort.handle = SerialOpen(std::wstring(pty.device.begin(), pty.device.end()).c_str(), &error);
            if (!serialPort.handle) std::_Exit(3);
            SendMessageTo(Main(), MsgCommand, MakeWParam(CmdEnd, 0), 0);
            if (serialPort.handle) std::_Exit(4);
            // "Ende" with the port already closed only quits.
            SendMessageTo(Main(), MsgCommand, MakeWParam(CmdEnd, 0), 0);
            std::_Exit(RunMessageLoop());
        },
        ::testing::ExitedWithCode(0), "");
}

// Starts the real program with its own settings file, runtime and temp folder;
// without `runtimeFolder` the session has no runtime folder. `settings`, when
// given, is ZEB_SETTINGS as this start spells it, from the home as the
// current folder ("": none, so the default file below the home).
pid_t StartZeb(const std::string& home, bool runtimeFolder = true, const char* settings = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        if (runtimeFolder) setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        else unsetenv("XDG_RUNTIME_DIR");
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
        setenv("TMPDIR", home.c_str(), 1);
        if (!settings) setenv("ZEB_SETTINGS", (home + "/settings.ini").c_str(), 1);
        else if (*settings) setenv("ZEB_SETTINGS", settings, 1);
        else unsetenv("ZEB_SETTINGS");
        if (settings && chdir(home.c_str()) != 0) _exit(126);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1);
        dup2(null, 2);
        execl(ZEB_APP_PATH, "zeb", (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// Waits up to `ms` for the child; returns its exit code, or -1 if it still runs.
int WaitFor(pid_t pid, int ms) {
    for (int waited = 0; waited <= ms; waited += 20) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The sockets in a folder: the endpoints of running instances.
int SocketsIn(const std::string& dir) {
    int count = 0;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            struct stat st;
            if (lstat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) count++;
        }
        closedir(d);
    }
    return count;
}

bool HasListeningSocket(const std::string& dir) { return SocketsIn(dir) > 0; }

// Ends a ZEB as the desktop does at logout.
void EndZeb(pid_t pid) {
    kill(pid, SIGTERM);
    if (WaitFor(pid, 3000) == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
}

std::string NewHome(const std::string& name) {
    std::string home = TestDir() + "/" + name;
    mkdir(home.c_str(), 0700);
    return home;
}

// How long a start may take before the test gives up on it. Generous, since
// on a loaded machine or under emulation Qt alone takes seconds to start;
// a start that hangs is still caught.
constexpr int StartBoundMs = 60000;

void WaitForSocket(const std::string& home) {
    for (int i = 0; i < StartBoundMs / 20 && !HasListeningSocket(home); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// What ZEB appends to its endpoint's name for a run with the settings file of
// this home (StartZeb's ZEB_SETTINGS).
std::string EndpointSuffix(const std::string& home) {
    return "-" + QCryptographicHash::hash(QByteArray((home + "/settings.ini").c_str()), QCryptographicHash::Sha1).toHex().left(12).toStdString();
}

// Holds the start lock of the ZEBs of a home (runtime folder = home) once a
// start has let go of it; -1 when none does within the start bound.
int TakeStartLock(const std::string& home) {
    std::string path = home + "/zeb" + EndpointSuffix(home) + ".lock";
    for (int i = 0; i < StartBoundMs / 20; i++) {
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Starts a ZEB in the home and returns how it ended (-1: still running at
// the start bound, then it is killed).
int ExitCodeOfAStart(const std::string& home, bool runtimeFolder = true) {
    pid_t pid = StartZeb(home, runtimeFolder);
    int code = WaitFor(pid, StartBoundMs);
    if (code == -1) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
    return code;
}

TEST(SecondStart, FindsTheFirstAndEndsWithZero) {
    std::string home = TestDir() + "/second-start";
    mkdir(home.c_str(), 0700);
    pid_t first = StartZeb(home);
    ASSERT_GT(first, 0);
    WaitForSocket(home);
    ASSERT_TRUE(HasListeningSocket(home)) << "the first ZEB did not start listening";
    ASSERT_EQ(WaitFor(first, 0), -1);

    auto start = std::chrono::steady_clock::now();
    pid_t second = StartZeb(home);
    int code = WaitFor(second, StartBoundMs);
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    if (code == -1) kill(second, SIGKILL), waitpid(second, nullptr, 0);
    EXPECT_EQ(code, 0) << "after " << took << " ms";
    EXPECT_EQ(WaitFor(first, 0), -1) << "the first ZEB must keep running";
    // Neither start wrote settings.
    EXPECT_FALSE(std::ifstream(home + "/settings.ini").good());

    kill(first, SIGTERM);
    if (WaitFor(first, 3000) == -1) kill(first, SIGKILL), waitpid(first, nullptr, 0);
}

TEST(SecondStart, OfTwoStartsAtOnceOneStaysAndItsExitTakesTheEndpointAlong) {
    std::string home = NewHome("two-at-once");
    for (int round = 0; round < 3; round++) {
        SCOPED_TRACE(round);
        pid_t a = StartZeb(home), b = StartZeb(home);
        int codeA = -1, codeB = -1;
        for (int i = 0; i < 500 && codeA == -1 && codeB == -1; i++) {
            codeA = WaitFor(a, 0);
            if (codeA == -1) codeB = WaitFor(b, 0);
        }
        // The start that comes second finds the first one and ends.
        EXPECT_TRUE(codeA == 0 || codeB == 0) << codeA << " " << codeB;
        if (codeA == -1) codeA = WaitFor(a, 1000);
        if (codeB == -1) codeB = WaitFor(b, 1000);
        EXPECT_EQ((codeA == -1) + (codeB == -1), 1) << "exactly one ZEB stays";
        EXPECT_EQ(SocketsIn(home), 1);
        if (codeA == -1) EndZeb(a);
        if (codeB == -1) EndZeb(b);
        EXPECT_EQ(SocketsIn(home), 0);
    }
}

// Starts the first ZEB of a home and waits until its start is through: it
// listens and has let go of the start lock, which the caller then holds.
// (Stopped before, slow under emulation, it would be a start that hangs.)
void StartFirst(const std::string& home, pid_t* first, int* lock) {
    *first = StartZeb(home);
    WaitForSocket(home);
    bool listening = SocketsIn(home) == 1;
    *lock = listening ? TakeStartLock(home) : -1;
    if (*lock < 0) EndZeb(*first);  // it would outlive the test
    ASSERT_TRUE(listening) << "the first ZEB did not start listening";
    ASSERT_GE(*lock, 0) << "the first ZEB keeps the start lock";
}

TEST(SecondStart, ABusyFirstKeepsItsEndpoint) {
    std::string home = NewHome("busy-first");
    pid_t first = -1;
    int lock = -1;
    ASSERT_NO_FATAL_FAILURE(StartFirst(home, &first, &lock));
    close(lock);
    // Stopped, the first takes no call, as while the link blocks it.
    kill(first, SIGSTOP);
    EXPECT_EQ(ExitCodeOfAStart(home), 0);
    kill(first, SIGCONT);
    EXPECT_EQ(SocketsIn(home), 1);
    // Awake again, it is still the one every start finds.
    EXPECT_EQ(ExitCodeOfAStart(home), 0);
    EXPECT_EQ(WaitFor(first, 0), -1);
    EndZeb(first);
}

TEST(SecondStart, AStartThatCannotGetTheLockStillFindsTheFirst) {
    // Another start holds the lock and hangs; the running ZEB is still the
    // one a start hands over to, once the lock's wait is over.
    std::string home = NewHome("locked-start");
    pid_t first = -1;
    int lock = -1;
    ASSERT_NO_FATAL_FAILURE(StartFirst(home, &first, &lock));
    EXPECT_EQ(ExitCodeOfAStart(home), 0);
    close(lock);
    EXPECT_EQ(SocketsIn(home), 1);
    EXPECT_EQ(WaitFor(first, 0), -1);
    EndZeb(first);
}

// A ZEB started twice with one settings file, named another way the second
// time, is one ZEB: the second start hands over to the first.
TEST(SecondStart, OneSettingsFileNamedTwoWaysIsOneWorld) {
    const struct {
        const char* name;
        std::string first, second;  // ZEB_SETTINGS, from the home
    } cases[] = {
        {"relative, with and without ./", "settings.ini", "./settings.ini"},
        {"absolute and through ..", TestDir() + "/spelled-dots/settings.ini", "sub/../settings.ini"},
        {"the file and a link to it", "settings.ini", "link.ini"},
        {"the default file and ZEB_SETTINGS naming it", "", TestDir() + "/spelled-default/.config/ZEB.conf"},
    };
    const char* const homes[] = {"spelled-relative", "spelled-dots", "spelled-link", "spelled-default"};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(std::system(("rm -rf '" + TestDir() + "/" + homes[i] + "'").c_str()), 0);
        std::string home = NewHome(homes[i]);
        mkdir((home + "/sub").c_str(), 0700);
        ASSERT_EQ(symlink("settings.ini", (home + "/link.ini").c_str()), 0);
        pid_t first = StartZeb(home, true, cases[i].first.c_str());
        WaitForSocket(home);
        if (!HasListeningSocket(home)) EndZeb(first);
        ASSERT_TRUE(HasListeningSocket(home)) << "the first ZEB did not start listening";
        pid_t second = StartZeb(home, true, cases[i].second.c_str());
        int code = WaitFor(second, StartBoundMs);
        if (code == -1) EndZeb(second);
        EXPECT_EQ(code, 0) << "two ZEBs on one settings file";
        EXPECT_EQ(SocketsIn(home), 1);
        EndZeb(first);
    }
}

// Where the session has no runtime folder, ZEB's folder for its endpoint in
// the temp folder may have been made first by another user. ZEB does not
// trust it, and its endpoint lives below the user's own home instead, so a
// second start still finds the first.
TEST(SecondStart, WithoutARuntimeFolderNobodyElseSwitchesTheCheckOff) {
    const struct {
        const char* name;
        bool needsRoot;
        void (*spoil)(const std::string& folder);
    } cases[] = {
        {"open to all", false, [](const std::string& f) { mkdir(f.c_str(), 0700), chmod(f.c_str(), 0777); }},
        {"another user's", true, [](const std::string& f) {
             mkdir(f.c_str(), 0700);
             EXPECT_EQ(chown(f.c_str(), 4242, 4242), 0);  // a user nobody has
         }},
    };
    char host[65] = "";
    gethostname(host, sizeof host - 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && geteuid() != 0) continue;  // only root can give a folder away
        std::string name = std::string("taken-tmp-") + (c.needsRoot ? "other" : "open");
        ASSERT_EQ(std::system(("rm -rf '" + TestDir() + "/" + name + "'").c_str()), 0);
        std::string home = NewHome(name);
        c.spoil(home + "/zeb-" + std::to_string(getuid()));  // the home is the temp folder too
        std::string own = home + "/.cache/zeb-" + std::string(host).substr(0, 32);
        pid_t first = StartZeb(home, false);
        WaitForSocket(own);
        if (!HasListeningSocket(own)) EndZeb(first);
        ASSERT_TRUE(HasListeningSocket(own)) << "the first ZEB did not start listening";
        struct stat st;
        ASSERT_EQ(lstat(own.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(ExitCodeOfAStart(home, false), 0) << "the second start did not find the first";
        EndZeb(first);
    }
}

// A socket that takes calls and never answers: what another user could put
// where a ZEB looks for the running one.
int ListenAt(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, (sockaddr*)&address, sizeof address), 0) << path;
    EXPECT_EQ(listen(fd, 8), 0);
    return fd;
}

TEST(SecondStart, AnEndpointOfAnotherUserIsNotTrusted) {
    // Without a runtime folder ZEB keeps its endpoint in a folder of its own
    // in the temp folder. Here that folder was made by someone else, who
    // listens in it and at the name all users once shared there.
    struct Case {
        const char* name;
        void (*spoil)(const std::string& folder, const std::string& home);
    };
    const Case cases[] = {
        {"open-to-all", [](const std::string& f, const std::string&) { mkdir(f.c_str(), 0700), chmod(f.c_str(), 0777); }},
        {"a-link", [](const std::string& f, const std::string& home) {
             mkdir((home + "/elsewhere").c_str(), 0700);
             EXPECT_EQ(symlink((home + "/elsewhere").c_str(), f.c_str()), 0);
         }},
        {"another-owner", [](const std::string& f, const std::string&) {
             mkdir(f.c_str(), 0700);
             if (chown(f.c_str(), getuid() + 1, (gid_t)-1) != 0) chmod(f.c_str(), 0770);  // not root: a group folder
         }},
    };
    std::vector<pid_t> starts;
    std::vector<int> listeners;
    for (const Case& c : cases) {
        std::string name = std::string("foreign-") + c.name;
        ASSERT_EQ(std::system(("rm -rf '" + TestDir() + "/" + name + "'").c_str()), 0);  // a run before (--gtest_repeat)
        std::string home = NewHome(name);
        std::string folder = home + "/zeb-" + std::to_string(getuid());
        c.spoil(folder, home);
        std::string suffix = EndpointSuffix(home);
        listeners.push_back(ListenAt(folder + "/zeb" + suffix));
        listeners.push_back(ListenAt(folder + suffix));
        starts.push_back(StartZeb(home, false));
    }
    // Each ZEB starts on its own rather than hand over to a stranger.
    for (size_t i = 0; i < starts.size(); i++) {
        EXPECT_EQ(WaitFor(starts[i], i == 0 ? 2500 : 0), -1) << cases[i].name;
        EndZeb(starts[i]);
    }
    for (int fd : listeners) close(fd);
}

}  // namespace
