// The platform of the build without Qt: a program without a screen
// (zeb-cli on Windows, and the test programs that need no window). Message
// boxes are answered with their default button and handed to the sink or
// printed on standard error, as zeb-cli reports them; file dialogs count as
// cancelled unless a test queued an answer; no window or dialog can be made.
#include "platform/platform.h"
#include "platform/scripted_ui.h"
#include "platform/serial.h"
#include "platform/testing.h"

#include <cstdio>
#include <cstring>
#include <string>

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

// A name given without an extension gets the one of the chosen file type.
std::wstring WithExtension(const std::wstring& path, const FileDialogSpec* spec, int filterIndex) {
    std::wstring ext = FileTypeExtension(spec, filterIndex);
    if (ext.empty() || path.empty()) return path;
    size_t name = path.find_last_of(L"/\\");
    if (path.find(L'.', name == std::wstring::npos ? 0 : name + 1) != std::wstring::npos) return path;
    return path + L"." + ext;
}

bool AskFileName(const FileDialogSpec* spec, wchar_t* name, int capacity) {
    RememberFileDialog(spec);
    std::wstring path;
    int filterIndex = 0;
    if (HasMessageBoxSink() || !name || capacity <= 0 || !TakeFileDialogAnswer(&path, &filterIndex)) return false;
    path = WithExtension(path, spec, filterIndex);
    if (path.empty() || (int)path.size() >= capacity) return false;
    std::wcscpy(name, path.c_str());
    return true;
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

void PlatformShutdown() {}

int ShowMessageBox(HWindow owner, const wchar_t* text, const wchar_t* caption, uint32_t style) {
    int answer = 0;
    if (TakeScriptedBoxAnswer(owner, caption, text, style, &answer)) return answer;
    PrintBox(caption ? caption : L"", text ? text : L"");
    return DefaultBoxAnswer(style);
}

void ErrorBeep() { CountErrorBeep(); }

bool AskSaveFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, name, capacity);
}

bool AskOpenFileName(HWindow, const FileDialogSpec* spec, wchar_t* name, int capacity) {
    return AskFileName(spec, name, capacity);
}

// ---------------------------------------------------------------------------
// Windows and dialogs: none can be made here, so no handle ever names one.
// The core's code around dialogs still links; asked to run a dialog it hears
// that the dialog cannot be made, and work on a window does nothing.

Rect GetWindowRect(HWindow) { return Rect{0, 0, 0, 0}; }
Rect GetClientRect(HWindow) { return Rect{0, 0, 0, 0}; }
void MoveWindow(HWindow, int, int, int, int, bool) {}
void InvalidateRect(HWindow, const Rect*, bool) {}
void InvalidateWindow(HWindow, bool) {}
void RedrawControlNow(HWindow, int) {}

intptr_t RunDialog(const DialogTemplate*, HWindow, WindowProc, intptr_t) { return -1; }
void EndDialog(HWindow, intptr_t) {}
bool SaveDialogPicture(const DialogTemplate*, WindowProc, intptr_t, const char*, int) { return false; }
intptr_t SendMessageTo(HWindow, MessageKind, uintptr_t, intptr_t) { return 0; }
void MakeDialogFullScreen(HWindow) {}
HWindow ParentOf(HWindow) { return nullptr; }
HWindow TopmostWindow() { return nullptr; }
HWindow MainWindow() { return nullptr; }

bool HasControl(HWindow, int) { return false; }
void SetControlText(HWindow, int, const wchar_t*) {}
int GetControlText(HWindow, int, wchar_t* buffer, int capacity) {
    if (buffer && capacity > 0) buffer[0] = L'\0';
    return 0;
}
void ShowControl(HWindow, int, bool) {}
bool IsControlVisible(HWindow, int) { return false; }
void EnableControl(HWindow, int, bool) {}
void SetCheck(HWindow, int, bool) {}
bool GetCheck(HWindow, int) { return false; }
void ListReset(HWindow, int) {}
void ListAdd(HWindow, int, const wchar_t*) {}
void ListSelect(HWindow, int, int) {}
int ListSelection(HWindow, int) { return -1; }
int ListCount(HWindow, int) { return 0; }
int ListItemText(HWindow dialog, int id, int, wchar_t* buffer, int capacity) {
    return GetControlText(dialog, id, buffer, capacity);
}
void TabDeleteAll(HWindow, int) {}
void TabInsert(HWindow, int, int, const wchar_t*) {}
void TabSelect(HWindow, int, int) {}
void SelectTab(HWindow, int, int) {}
int TabSelection(HWindow, int) { return -1; }
int TabCount(HWindow, int) { return 0; }
int TabText(HWindow dialog, int id, int, wchar_t* buffer, int capacity) {
    return GetControlText(dialog, id, buffer, capacity);
}
void ProgressSetPos(HWindow, int, int) {}
int ProgressPos(HWindow, int) { return 0; }
void BarSetRange(HWindow, int, int, int, bool) {}
void BarSetPos(HWindow, int, int, bool) {}
int BarPos(HWindow, int) { return 0; }
void BarRange(HWindow, int, int* min, int* max) {
    if (min) *min = 0;
    if (max) *max = 0;
}
void TrackSetTickFrequency(HWindow, int, int) {}

void StartTimer(HWindow, int, int) {}
void StopTimer(HWindow, int) {}
bool TimerRunning(HWindow, int) { return false; }

HWindow OpenDialogForTest(const DialogTemplate*, HWindow, WindowProc, intptr_t) { return nullptr; }
bool DialogHasEnded(HWindow, intptr_t*) { return false; }
void CloseTestDialog(HWindow) {}
void SetModalScript(ModalScript, void*) {}
