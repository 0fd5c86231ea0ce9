// The headless backend's start and end, message boxes and file dialogs: a
// program without a screen (zeb-cli, and the test programs of the build
// without Qt). Message boxes take the answers given in advance, else their
// default button, and are handed to the sink or printed on standard error, as
// zeb-cli reports them; a box that nothing answers in advance is printed and
// has the safe answer, as nobody is there to press Yes. File dialogs take the
// queued answers and otherwise count as cancelled, as nobody is there to
// choose.
#include "platform/headless/headless.h"
#include "platform/scripted_ui.h"
#include "platform/system.h"
#include "platform/serial.h"
#include "platform/testing.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void PrintBox(const wchar_t* caption, const wchar_t* text) {
    std::wstring line = std::wstring(L"MessageBox: ") + caption + L": " + text;
    for (wchar_t& c : line) {
        if (c == L'\n') c = L' ';
    }
    std::string utf8(line.size() * 4 + 1, '\0');
    WideToUtf8(line.c_str(), &utf8[0], (int)utf8.size());
    std::fprintf(stderr, "%s\n", utf8.c_str());
}

}  // namespace

// The only platform option there is without a screen: --port COMn:=DEVICE.
bool PlatformInit(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        const char* value = nullptr;
        if (std::strcmp(a, "--port") == 0 && i + 1 < argc) value = argv[++i];
        else if (std::strncmp(a, "--port=", 7) == 0) value = a + 7;
        if (!value) {
            argv[kept++] = argv[i];
            continue;
        }
        const char* sep = std::strstr(value, ":=");
        if (!sep || sep == value || !sep[2]) {
            std::fprintf(stderr, "--port braucht COMn:=GERÄT\n");
            return false;
        }
        wchar_t name[16];
        std::string port(value, (size_t)(sep - value + 1));
        Utf8ToWide(port.c_str(), name, 16);
        SerialOverridePort(name, sep + 2);
    }
    argc = kept;
    argv[argc] = nullptr;
    return true;
}

// The windows go without a word to their procedures.
void PlatformShutdown() {
    std::vector<HWindow> windows = openWindows.dialogs;
    if (openWindows.mainWindow) windows.push_back(openWindows.mainWindow);
    for (HWindow w : windows) {
        w->destroyed = true;
        DestroyPlatformWindow(w);
    }
    openWindows.quitRequested = false;
}

// Without a screen every run is the same: there is nothing to scale or to
// show full screen, and no helper process of the backend's own.
void SetProgramRun(const ProgramRun&) {}
int RunPlatformHelper(int, char**) { return -1; }

// There is no screen to bring to the front, and no endpoint to hold: each run
// goes on without the check.
bool ActivateRunningInstance(const std::string&) { return false; }
void ListenForOtherInstances(HandedFileProc) {}

int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    int answer = 0;
    if (TakeScriptedBoxAnswer(owner, caption, text, style, &answer)) return answer;
    PrintBox(caption ? caption : L"", text ? text : L"");
    // Nobody is there to press Yes, unless a test stands in for the user.
    BoxExit how = BoxExitOtherwise;
    TakeBoxExit(&how);
    return AnswerOfBoxLeft(style, how == BoxExitYes);
}

void ErrorBeep() { CountErrorBeep(); }

std::wstring DefaultFileDialogFolder() { return WideOf(CurrentFolder()); }

// Without a screen the queued answer is the user's; none is a cancel.
bool ShowFileDialog(FileDialogSpec*, bool, const std::wstring&, std::wstring* path, int* filterIndex) {
    return TakeFileDialogAnswer(path, filterIndex);
}
