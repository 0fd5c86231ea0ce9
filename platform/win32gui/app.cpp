// Start of the Win32 platform that shows windows: the run zeb's options
// ask for, the shipped font, the device screen with its task bar strip, the
// message loop with the input rule that keeps windows under a modal dialog
// inactive.
#include "platform/blocked_wait.h"
#include "platform/instance_system.h"
#include "platform/win32gui/gui.h"

#include <objbase.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

PlatformState win;

namespace {

enum : int { FontRegular = 3001, FontBold = 3002, IconLogger = 1 };
const wchar_t* const StageClass = L"ZEBStage";
const wchar_t* const ScreenClass = L"ZEBScreen";
const wchar_t* const InstanceProp = L"ZEBInstance";  // on the stage: see InstanceTag
enum : UINT { DoneButtonId = 1, HandedFileMessage = WM_APP + 2 };
// A file's name that a second start hands over comes as WM_COPYDATA with
// this mark: its bytes are the name in UTF-8, NUL-free.
enum : ULONG_PTR { HandedFileMark = 0x5A454246 };

HandedFileProc handedFileProc = nullptr;
std::vector<std::string> handedFiles;  // taken, to be opened from the loop

// The data lives only as long as the call, and the sender waits for it:
// the name is kept and opened once the loop comes round.
bool TakeHandedFile(HWND hwnd, const COPYDATASTRUCT* data) {
    if (!data || data->dwData != HandedFileMark || data->cbData == 0 || data->cbData > MaxHandedFileName ||
        !data->lpData) {
        return false;
    }
    std::string name((const char*)data->lpData, data->cbData);
    if (name.find('\0') != std::string::npos) return false;
    handedFiles.push_back(name);
    PostMessageW(hwnd, HandedFileMessage, 0, 0);
    return true;
}

void OpenHandedFiles() {
    std::vector<std::string> files;
    files.swap(handedFiles);
    for (const std::string& name : files) {
        if (handedFileProc) handedFileProc(name);
    }
}

// A console program would have a console; zeb.exe is a window program, so
// its help and errors go to the console it was started from, if any.
void AttachParentConsole() {
    static bool attached = false;
    if (attached) return;
    attached = true;
    if (GetStdHandle(STD_ERROR_HANDLE) && GetFileType(GetStdHandle(STD_ERROR_HANDLE)) != FILE_TYPE_UNKNOWN) return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        freopen("CONOUT$", "w", stdout);
        freopen("CONOUT$", "w", stderr);
    }
}

// The command line as Windows gave it, in UTF-8 whatever the code page: the
// C run-time's argv would have lost what the code page cannot say.
std::vector<std::string> WideArguments() {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide && i < count; i++) args.push_back(Utf8FromWide(wide[i]));
    if (wide) LocalFree(wide);
    return args;
}

enum : DWORD { StageStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN };

// The primary screen for the program's scale rule, in its own pixels (the
// program is DPI aware): the frame a window of the stage's style adds is
// asked of the system rather than assumed.
ScreenArea MeasureScreen() {
    ScreenArea area{};
    area.width = GetSystemMetrics(SM_CXSCREEN);
    area.height = GetSystemMetrics(SM_CYSCREEN);
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        area.availableWidth = work.right - work.left;
        area.availableHeight = work.bottom - work.top;
    }
    if (!win.fullScreen) {
        RECT frame{0, 0, 0, 0};
        AdjustWindowRectEx(&frame, StageStyle, FALSE, 0);
        area.frameWidth = frame.right - frame.left;
        area.frameHeight = frame.bottom - frame.top;
    }
    return area;
}

// Without --scale the program's rule chooses by the screen; a scripted run
// draws at 1.
double DefaultScale() {
    if (win.run.active) return 1;
    return win.scaleRule ? win.scaleRule(MeasureScreen(), win.fullScreen) : 2;
}

std::wstring fontFace = L"Liberation Sans";

void LoadFonts() {
    for (int id : {FontRegular, FontBold}) {
        const void* data = nullptr;
        DWORD size = 0;
        DWORD count = 0;
        if (LoadResourceBytes(id, &data, &size)) AddFontMemResourceEx((void*)data, size, nullptr, &count);
    }
}

LRESULT CALLBACK StageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        UserClosesDevice();
        return 0;
    case WM_ACTIVATE:
        if (openWindows.mainWindow) Deliver(openWindows.mainWindow, MsgActivate, LOWORD(wParam) != WA_INACTIVE ? 1 : 0, 0);
        break;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect((HDC)wParam, &r, (HBRUSH)GetStockObject(win.fullScreen ? BLACK_BRUSH : WHITE_BRUSH));
        return 1;
    }
    case WM_SIZE:
        if (win.screen) {
            RECT r;
            GetClientRect(hwnd, &r);
            int w = Scaled(DeviceWidth), h = Scaled(DeviceHeight);
            SetWindowPos(win.screen, nullptr, (r.right - w) / 2 > 0 ? (r.right - w) / 2 : 0,
                         (r.bottom - h) / 2 > 0 ? (r.bottom - h) / 2 : 0, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_SETCURSOR:
        if (ShowBusyCursor()) return TRUE;
        break;
    case WM_COPYDATA:
        return TakeHandedFile(hwnd, (const COPYDATASTRUCT*)lParam) ? TRUE : FALSE;
    case HandedFileMessage:
        OpenHandedFiles();
        return 0;
    case WM_MEASUREITEM:
        if (MeasureMenuItem((MEASUREITEMSTRUCT*)lParam)) return TRUE;
        break;
    case WM_DRAWITEM:
        if (DrawMenuItem((const DRAWITEMSTRUCT*)lParam)) return TRUE;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The device screen: the task bar strip at the top is painted here, with the
// caption and the Done button as its children.
LRESULT CALLBACK ScreenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: {
        HDC dc = (HDC)wParam;
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
        RECT bar{0, 0, r.right, Scaled(TaskBarHeight)};
        HBRUSH blue = CreateSolidBrush(ToColorRef(TaskBarColor));
        FillRect(dc, &bar, blue);
        DeleteObject(blue);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
        if ((HWND)lParam == win.caption) {
            SetTextColor((HDC)wParam, RGB(255, 255, 255));
            SetBkColor((HDC)wParam, ToColorRef(TaskBarColor));
            static HBRUSH blue = CreateSolidBrush(ToColorRef(TaskBarColor));
            return (LRESULT)blue;
        }
        break;
    case WM_COMMAND:
        if ((HWND)lParam == win.done && HIWORD(wParam) == BN_CLICKED) {
            HWindow top = TopmostWindow();
            if (top && !top->isMain && top->fullScreen) Deliver(top, MsgCommand, MakeWParam(1, NotifyClicked), 0);
            return 0;
        }
        break;
    case WM_DRAWITEM: {
        DRAWITEMSTRUCT* item = (DRAWITEMSTRUCT*)lParam;
        if (item->hwndItem != win.done) break;
        bool pressed = (item->itemState & ODS_SELECTED) != 0;
        HBRUSH fill = CreateSolidBrush(pressed ? RGB(0x0A, 0x2A, 0x6A) : RGB(0x1E, 0x5A, 0xB4));
        HPEN white = ::CreatePen(PS_SOLID, std::max(1, (int)std::lround(win.scale)), RGB(255, 255, 255));
        HGDIOBJ oldBrush = SelectObject(item->hDC, fill);
        HGDIOBJ oldPen = SelectObject(item->hDC, white);
        RECT r = item->rcItem;
        RoundRect(item->hDC, r.left, r.top, r.right, r.bottom, Scaled(6), Scaled(6));
        SelectObject(item->hDC, oldBrush);
        SelectObject(item->hDC, oldPen);
        DeleteObject(fill);
        DeleteObject(white);
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, RGB(255, 255, 255));
        HGDIOBJ oldFont = SelectObject(item->hDC, win.captionFont);
        DrawTextW(item->hDC, L"OK", 2, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        SelectObject(item->hDC, oldFont);
        return TRUE;
    }
    case WM_SETCURSOR:
        if (ShowBusyCursor()) return TRUE;
        break;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void MakeDeviceScreen() {
    if (win.stage) return;
    HICON icon = LoadIconW(win.instance, MAKEINTRESOURCEW(IconLogger));
    RegisterPlainClass(StageClass, StageProc, icon);
    RegisterPlainClass(ScreenClass, ScreenProc, nullptr);
    RegisterWindowClasses();

    int w = Scaled(DeviceWidth), h = Scaled(DeviceHeight);
    DWORD style = StageStyle;
    RECT frame{0, 0, w, h};
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
    if (win.fullScreen) {
        style = WS_POPUP | WS_CLIPCHILDREN;
        HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
        MONITORINFO info{};
    info.cbSize = sizeof info;
        GetMonitorInfoW(monitor, &info);
        frame = info.rcMonitor;
        x = frame.left;
        y = frame.top;
    } else {
        AdjustWindowRectEx(&frame, style, FALSE, 0);
    }
    win.stage = CreateWindowExW(0, StageClass, L"ZEB", style, x, y, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, win.instance, nullptr);
    win.screen = CreateWindowExW(0, ScreenClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, w, h, win.stage,
                                 nullptr, win.instance, nullptr);
    SendMessageW(win.stage, WM_SIZE, 0, 0);
    win.captionFont = MakeFont(ScaledLength(13), true);
    win.caption = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS,
                                  Scaled(6), Scaled(2), ScaledSpan(6, DeviceWidth - 6 - 3 - 34 - 6), ScaledSpan(2, 22),
                                  win.screen, nullptr, win.instance, nullptr);
    SendMessageW(win.caption, WM_SETFONT, (WPARAM)win.captionFont, FALSE);
    win.done = CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW, Scaled(DeviceWidth - 3 - 34), Scaled(2),
                               ScaledSpan(DeviceWidth - 3 - 34, 34), ScaledSpan(2, 22), win.screen,
                               (HMENU)(UINT_PTR)DoneButtonId, win.instance, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------

std::wstring WideFromUtf8(const std::string& text) {
    int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0);
    std::wstring wide((size_t)n, L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), (int)text.size(), &wide[0], n);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    std::string utf8((size_t)n, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), &utf8[0], n, nullptr, nullptr);
    return utf8;
}

bool LoadResourceBytes(int id, const void** data, DWORD* size) {
    HRSRC found = FindResourceW(win.instance ? win.instance : GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id),
                                MAKEINTRESOURCEW(10) /* RT_RCDATA */);
    if (!found) return false;
    HGLOBAL loaded = LoadResource(GetModuleHandleW(nullptr), found);
    if (!loaded) return false;
    *data = LockResource(loaded);
    *size = SizeofResource(GetModuleHandleW(nullptr), found);
    return *data != nullptr;
}

const wchar_t* FontFace() { return fontFace.c_str(); }

HFONT MakeFont(int emPixels, bool bold) {
    return CreateFontW(-std::max(emPixels, 1), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, NONANTIALIASED_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, FontFace());
}

// Before zeb reads its options: a window program's help and errors go to
// the console it was started from, and argv becomes the command line as
// Windows gave it, in UTF-8 whatever the code page (the C run-time's argv
// would have lost what the code page cannot say). zeb.exe has no helper.
int RunPlatformHelper(int argc, char** argv) {
    AttachParentConsole();
    static std::vector<std::string> args;
    args = WideArguments();
    if ((int)args.size() == argc) {
        for (int i = 0; i < argc; i++) argv[i] = &args[(size_t)i][0];
    }
    return -1;
}

// A scripted run draws at the scale asked (1 by zeb's rule); on the screen
// without a scale the device is shown by the screen's size (DefaultScale).
void SetProgramRun(const ProgramRun& run) {
    win.run = ScriptedRun{run.scripted};
    win.scale = run.scale;
    win.scaleRule = run.scaleRule;
    win.fullScreen = run.fullScreen;
}

void MarkInstanceWindow();

bool PlatformInit(int&, char**) {
    if (win.started) return true;
    if (win.scale <= 0) win.scale = DefaultScale();
    win.instance = GetModuleHandleW(nullptr);
    win.started = true;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES |
                                                       ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    LoadFonts();
    InstallBlockedWaitHook();
    MakeDeviceScreen();
    if (!win.stage || !win.screen) {
        // Under Wine without an X server, or in a session without a desktop.
        fprintf(stderr, "zeb: kein Bildschirm erreichbar: das Fenster ließ sich nicht anlegen (Fehler %lu)\n",
                (unsigned long)GetLastError());
        fflush(stderr);
        return false;
    }
    MarkInstanceWindow();
    return true;
}

void PlatformShutdown() {
    if (!win.started) return;
    std::vector<HWindow> windows = openWindows.dialogs;
    if (openWindows.mainWindow) windows.push_back(openWindows.mainWindow);
    for (HWindow w : windows) w->destroyed = true;
    if (win.stage) RemovePropW(win.stage, InstanceProp);
    if (win.stage) DestroyWindow(win.stage);
    win.stage = win.screen = win.caption = win.done = nullptr;
    // The main window's popups go with its menu bar, once.
    for (HWindow w : windows) DestroyPlatformWindow(w);
    openWindows.dialogs.clear();
    openWindows.mainWindow = nullptr;
    if (win.captionFont) DeleteObject(win.captionFont);
    win.captionFont = nullptr;
    win.started = false;
}

void ShowDeviceScreen() {
    if (!win.stage || win.run.active) return;
    if (IsIconic(win.stage)) ShowWindow(win.stage, SW_RESTORE);
    if (!IsWindowVisible(win.stage)) {
        ShowWindow(win.stage, SW_SHOW);
        UpdateWindow(win.stage);
    }
    SetForegroundWindow(win.stage);
}

void UpdateTaskBar() {
    if (!win.caption) return;
    HWindow top = TopmostWindow();
    std::wstring caption;
    for (auto it = openWindows.dialogs.rbegin(); it != openWindows.dialogs.rend() && caption.empty(); ++it) {
        if (!(*it)->ended) caption = (*it)->title;
    }
    if (caption.empty() && openWindows.mainWindow) caption = openWindows.mainWindow->title;
    SetWindowTextW(win.caption, caption.c_str());
    ShowWindow(win.done, top && !top->isMain && top->fullScreen ? SW_SHOW : SW_HIDE);
}

// One message of a loop: input for windows under a modal dialog, and the
// keys a dialog turns into commands, are dealt with here.
static void DispatchOne(MSG* msg) {
    bool input = (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) ||
                 (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST);
    if (input && !TakesInput(msg->hwnd)) return;
    if (msg->message == WM_MOUSEWHEEL && HandleWheel(msg)) return;
    if (msg->message == WM_KEYDOWN && HandleDialogKey(msg)) return;
    HWindow top = TopmostWindow();
    if (top && !top->isMain && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB &&
        IsDialogMessageW(top->client, msg)) {
        return;
    }
    TranslateMessage(msg);
    DispatchMessageW(msg);
}

// The quit request seen by an inner loop is kept for the program's end and,
// where a loop around this one must see it too, posted again for that loop.
static void TakeQuit(int code, bool passOn) {
    openWindows.quitRequested = true;
    openWindows.quitCode = code;
    if (passOn) PostQuitMessage(code);
}

// Runs until the dialog has ended (or for the main loop, until QuitLoop).
static void RunLoopUntil(HWindow dialog) {
    MSG msg;
    while (!(dialog && dialog->ended) && !openWindows.quitRequested) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            TakeQuit((int)msg.wParam, dialog != nullptr);
            break;
        }
        if (got < 0) break;
        DispatchOne(&msg);
    }
}

void RunLoopUntilEnded(HWindow dialog) { RunLoopUntil(dialog); }

// What the loop has to do now (paints, ticks that are due, what was posted),
// without waiting for more. A timer that comes due again while this is
// served has ticked already: each ticks once, as after any busy spell.
void ProcessPendingEvents() {
    std::vector<std::pair<HWND, WPARAM>> ticked;
    MSG msg;
    while (!openWindows.quitRequested && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            TakeQuit((int)msg.wParam, true);  // left for the loop that runs the program
            break;
        }
        if (msg.message == WM_TIMER) {
            std::pair<HWND, WPARAM> timer{msg.hwnd, msg.wParam};
            if (std::find(ticked.begin(), ticked.end(), timer) != ticked.end()) continue;
            ticked.push_back(timer);
        }
        DispatchOne(&msg);
    }
}

int RunLoopFor(HWindow window, int ticks, int ms) {
    if (!window || (ticks <= 0 && ms <= 0)) return 0;
    const uint64_t first = window->timerTicks;
    const uint64_t end = MonotonicMs() + (uint64_t)std::max(ms, 0);
    auto ticking = [window]() {
        return std::any_of(window->timers.begin(), window->timers.end(), [](const auto& t) { return t.second; });
    };
    for (;;) {
        if (LoopForDone(window, first, ticks, ticking())) break;
        uint64_t now = MonotonicMs();
        if (ms > 0 && now >= end) break;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Timer ticks count as input here: the wait ends when one is due.
            MsgWaitForMultipleObjectsEx(0, nullptr, ms > 0 ? (DWORD)(end - now) : INFINITE, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT) {
            TakeQuit((int)msg.wParam, true);  // for the loop of the dialog around the wait
            break;
        }
        DispatchOne(&msg);
    }
    return (int)(window->timerTicks - first);
}

int RunMessageLoop() {
    if (!openWindows.quitRequested) RunLoopUntil(nullptr);
    return openWindows.quitCode;
}

void QuitLoop(int code) {
    openWindows.quitRequested = true;
    openWindows.quitCode = code;
    PostQuitMessage(code);
}

// ---------------------------------------------------------------------------
// Single instance: a mutex in the user's session names the first run; a
// second start brings the first one's device screen to the front. A run
// with its own settings file (ZEB_SETTINGS) is a world of its own.

namespace {
HANDLE instanceMutex = nullptr;

std::wstring InstanceName() {
    std::wstring name = L"Local\\ZEB-instance";
    std::string settings = InstanceSettingsKey();
    if (!settings.empty()) {
        uint32_t hash = 2166136261u;
        for (char c : settings) hash = (hash ^ (uint32_t)(unsigned char)c) * 16777619u;
        wchar_t suffix[16];
        swprintf(suffix, 16, L"-%08x", hash);
        name += suffix;
    }
    return name;
}
// The device screen carries the name's hash, so that a second start finds
// the window of its own world, not any window of the class.
uintptr_t InstanceTag() {
    uint32_t hash = 2166136261u;
    for (wchar_t c : InstanceName()) hash = (hash ^ (uint32_t)c) * 16777619u;
    return (uintptr_t)hash | 1;  // never 0, which GetPropW gives for none
}
}  // namespace

void MarkInstanceWindow() {
    if (win.stage) SetPropW(win.stage, InstanceProp, (HANDLE)InstanceTag());
}

bool ActivateRunningInstance(const std::string& file) {
    if (win.run.active) return false;
    instanceMutex = CreateMutexW(nullptr, TRUE, InstanceName().c_str());
    if (!instanceMutex || GetLastError() != ERROR_ALREADY_EXISTS) return false;
    CloseHandle(instanceMutex);
    instanceMutex = nullptr;
    // The first run's window: the one of our class whose process holds
    // the name. The started program is in the foreground, so it may hand
    // the foreground on.
    for (int tries = 0; tries < 50; tries++) {
        HWND other = nullptr;
        while ((other = FindWindowExW(nullptr, other, L"ZEBStage", nullptr)) != nullptr) {
            DWORD pid = 0;
            GetWindowThreadProcessId(other, &pid);
            if (pid == GetCurrentProcessId() || (uintptr_t)GetPropW(other, InstanceProp) != InstanceTag()) continue;
            if (IsIconic(other)) ShowWindowAsync(other, SW_RESTORE);
            SetForegroundWindow(other);
            if (!file.empty() && file.size() <= MaxHandedFileName) {
                COPYDATASTRUCT data{HandedFileMark, (DWORD)file.size(), (void*)file.data()};
                DWORD_PTR taken = 0;
                SendMessageTimeoutW(other, WM_COPYDATA, 0, (LPARAM)&data, SMTO_ABORTIFHUNG, 5000, &taken);
            }
            return true;
        }
        Sleep(100);  // the first run is still starting
    }
    return true;
}

void ListenForOtherInstances(HandedFileProc openFile) { handedFileProc = openFile; }
