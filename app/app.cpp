// Start-up and end of ZEB, the main window that shows the logger's picture,
// the menu command table, the graying of the items that need samples, and the
// About dialog.
#include "app/app.h"

#include "files/files.h"
#include "link/commands.h"
#include "link/dialogs.h"
#include "link/serial_link.h"
#include "model/stats.h"
#include "model/store.h"
#include "platform/system.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "views/views.h"

#include <cstdio>
#include <string>

MainWindowState mainWindowState;

namespace {

enum : int { PhotoBitmap = 1010, PhotoWidth = 165, PhotoHeight = 227 };

// The commands that open a dialog: its template and procedure.
struct DialogCommand {
    int command;
    int templateId;
    WindowProc proc;
};

const DialogCommand dialogCommands[] = {
    {CmdAbout, AboutDialogId, AboutDialogProc},
    {CmdGeneralOptions, GeneralOptionsId, GeneralOptionsProc},
    {CmdGraphOptions, MenuOptionsId, DisplayOptionsProc},
    {CmdSetup, SetupDialogId, SetupDialogProc},
    {CmdLive, LiveDialogId, LiveDialogProc},
    {CmdReadout, ReadoutDialogId, ReadoutDialogProc},
    {CmdMinMax, MinMaxDialogId, MinMaxDialogProc},
    {CmdDetails, DetailsDialogId, DetailsDialogProc},
    {CmdGraph, GraphDialogId, GraphDialogProc},
};

// The items that have nothing to work on while no sample is held.
const int sampleCommands[] = {CmdSave, CmdMinMax, CmdDetails, CmdGraph};

// The photo is centred in the client area of the first paint and stays
// there, also when the window later changes size.
void PaintPhoto(HWindow window, DrawContext* dc) {
    if (!mainWindowState.photoPlaced) {
        Rect client = GetClientRect(window);
        mainWindowState.photoX = (client.right - client.left - PhotoWidth) / 2;
        mainWindowState.photoY = (client.bottom - client.top - PhotoHeight) / 2;
        mainWindowState.photoPlaced = true;
    }
    HBitmap photo = LoadBitmapResource(PhotoBitmap);
    if (!photo) return;
    DrawBitmap(dc, photo, mainWindowState.photoX, mainWindowState.photoY, PhotoWidth, PhotoHeight, 0, 0);
    DestroyBitmap(photo);
}

// Menu commands under way: a file handed over meanwhile waits for the
// outermost to end, so that no dialog sees its recordings change.
int commandsRunning;
std::string waitingFile;  // the latest handed over while a command ran

void OpenWaitingFile() {
    while (commandsRunning == 0 && !waitingFile.empty() && mainWindowState.window) {
        std::wstring name = WideOf(waitingFile);
        waitingFile.clear();
        commandsRunning++;
        // The next "Öffnen" starts in the file's folder, as after choosing it there.
        RememberFolderOf(name.c_str());
        ReadLovFileNamed(name.c_str(), mainWindowState.window);
        commandsRunning--;
    }
}

// The main window ends above the menu bar.
void FitAboveMenuBar(HWindow window) {
    int menuHeight = MenuBarHeightOf(window);
    if (menuHeight == 0) return;
    Rect r = GetWindowRect(window);
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top - menuHeight, false);
}

}  // namespace

HWindow OpenMainWindow() {
    HWindow window = CreateMainWindow(L"ZEB", MainWindowProc);
    if (!window) return nullptr;
    mainWindowState.window = window;
    if (mainWindowState.menuBarMade) FitAboveMenuBar(window);
    ShowMainWindow(window);
    RedrawControlNow(window, 0);
    return window;
}

int AppMain(int argc, char** argv) {
    int code = RunPlatformHelper(argc, argv);
    if (code >= 0) return code;
    code = CheckProgramCommandLine(argc, argv);
    if (code >= 0) return code;
    if (!ReadProgramOptions(argc, argv) || !PlatformInit(argc, argv)) return 2;
    // The running instance has a folder of its own: the name goes from the root.
    std::string file = AbsolutePath(startFile);
    if (file.size() > MaxHandedFileName) {
        std::fprintf(stderr, "zeb: der Dateiname ist zu lang: %s\n", startFile.c_str());
        PlatformShutdown();
        return 2;
    }
    if (ActivateRunningInstance(file)) return 0;
    if (scriptedRun.active) PrepareScriptedRun();
    code = 1;
    if (OpenMainWindow()) {
        ListenForOtherInstances(OpenFileByName);
        CreateStore(3);
        LoadSettings();
        ApplyProgramPorts();
        if (!file.empty()) OpenFileByName(file);
        if (scriptedRun.active) RunScriptedSteps();
        code = RunMessageLoop();
        // However the window was closed, the port goes back as it was found:
        // a terminal left in exclusive use refuses every later program of the
        // user until the device goes.
        ClosePort();
    }
    // The windows go, and the single-instance endpoint with them.
    PlatformShutdown();
    return code;
}

intptr_t MainWindowProc(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgCreate:
        mainWindowState.window = window;
        mainWindowState.menuBarMade = CreateMenuBar(window, MainMenuTemplate());
        return mainWindowState.menuBarMade ? 0 : -1;
    case MsgPaint:
        PaintPhoto(window, (DrawContext*)lParam);
        return 0;
    case MsgCommand:
        DispatchMenuCommand(window, LowWord(wParam));
        return 0;
    case MsgInitMenuPopup:
        if (lParam != 1) UpdateMenuItems((HMenu)wParam);
        return 0;
    case MsgDestroy:
        DestroyMenuBar(window);
        mainWindowState.menuBarMade = false;
        QuitLoop(0);
        return 0;
    default:
        // Activation and input panel changes need nothing here: the platform
        // keeps the window's place on the device screen itself.
        return 0;
    }
}

void OpenFileByName(const std::string& systemName) {
    waitingFile = systemName;
    OpenWaitingFile();
}

namespace {
void RunMenuCommand(HWindow window, int id);
}  // namespace

void DispatchMenuCommand(HWindow window, int id) {
    commandsRunning++;
    RunMenuCommand(window, id);
    commandsRunning--;
    OpenWaitingFile();
}

namespace {

void RunMenuCommand(HWindow window, int id) {
    for (const DialogCommand& d : dialogCommands) {
        if (d.command == id) {
            RunModalDialog(d.templateId, window, d.proc, 0);
            return;
        }
    }
    switch (id) {
    case CmdOpen: ReadLovFile(window); break;
    case CmdSave: SaveRecordings(window); break;
    case CmdStart: SendCommandLetter(window, LetterStart); break;
    case CmdStop: SendCommandLetter(window, LetterStop); break;
    case CmdOptionsSaved: ClosePort(); break;
    case CmdEnd:
        ClosePort();
        QuitLoop(0);
        break;
    default: break;
    }
}

}  // namespace

void UpdateMenuItems(HMenu menu) {
    bool haveSamples = sampleStore.sampleCount != 0;
    for (int id : sampleCommands) EnableMenuItem(menu, id, haveSamples);
}

intptr_t AboutDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t) {
    if (message == MsgCommand && (wParam == 1 || wParam == 2)) {
        EndDialog(dialog, 1);
        return 1;
    }
    return 0;
}
