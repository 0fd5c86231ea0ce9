// What zeb-cli says: lines in UTF-8 on standard output and error, the link's
// status texts and the message boxes the core would have shown, and the
// Ctrl-C of a running loop.
#include "cli/cli.h"

#include "link/serial_link.h"
#include "platform/blocked_wait.h"
#include "platform/serial.h"
#include "settings/settings.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

// A message box of the core: what the user would have read in it.
struct HeldBox {
    std::wstring caption;
    std::wstring text;
};

std::wstring lastStatus;
std::vector<HeldBox> heldBoxes;
volatile sig_atomic_t interruptRequested = 0;

void CaptureStatus(HWindow, int, const wchar_t* text) {
    lastStatus = text ? text : L"";
}

void HoldBox(const wchar_t* caption, const wchar_t* text, uint32_t) { heldBoxes.push_back(HeldBox{caption, text}); }

void OnInterrupt(int) { interruptRequested = 1; }

// The handshake's tries accept a stop while they wait, as the dialogs' ways
// out give it; Ctrl-C is this program's way out. The signal only sets a
// flag: the stop is asked for here, between the slices of the wait.
void PassInterruptOn() {
    if (interruptRequested && BlockedWaitStopAccepted()) RequestBlockedWaitStop();
}

// A console wraps a line at its 80th column; a box's text goes to further
// lines, broken between words and set under the text, rather than there.
enum : size_t { BoxColumns = 79 };

void PrintBox(const HeldBox& box) {
    std::wstring text = box.text;
    // The boxes break their lines for a narrow screen; here they read as one.
    for (size_t i = 0; i < text.size(); i++) {
        if (text[i] == L'\n') text[i] = L' ';
    }
    std::wstring lead = box.caption + L": ";
    std::wstring line = lead;
    size_t from = 0;
    while (from <= text.size()) {
        size_t end = text.find(L' ', from);
        if (end == std::wstring::npos) end = text.size();
        std::wstring word = text.substr(from, end - from);
        if (line.size() > lead.size() && line.size() + 1 + word.size() > BoxColumns) {
            PrintErr(line);
            line = std::wstring(lead.size(), L' ');
        } else if (line.size() > lead.size()) {
            line += L' ';
        }
        line += word;
        from = end + 1;
    }
    PrintErr(line);
}

}  // namespace

std::string Utf8(const std::wstring& text) {
    std::vector<char> buffer(text.size() * 4 + 1);
    WideToUtf8(text.c_str(), buffer.data(), (int)buffer.size());
    return buffer.data();
}

std::wstring Wide(const std::string& utf8) {
    std::vector<wchar_t> buffer(utf8.size() + 1);
    Utf8ToWide(utf8.c_str(), buffer.data(), (int)buffer.size());
    return buffer.data();
}

void PrintOut(const std::wstring& line) {
    std::fputs((Utf8(line) + "\n").c_str(), stdout);
    // Scripts that read a live run line by line see each line at once.
    std::fflush(stdout);
}

void PrintErr(const std::wstring& line) {
    std::fflush(stdout);
    std::fputs((Utf8(line) + "\n").c_str(), stderr);
}

void InstallSinks() {
    SetStatusSink(CaptureStatus);
    SetMessageBoxSink(HoldBox);
}

const std::wstring& LastStatusText() { return lastStatus; }

int ReportMessageBoxes() {
    int count = (int)heldBoxes.size();
    for (const HeldBox& box : heldBoxes) PrintBox(box);
    heldBoxes.clear();
    return count;
}

int LoggerFailed() {
    PrintErr(lastStatus.empty() ? std::wstring(L"Keine Verbindung zum UniLog.") : lastStatus);
    // The open fails mostly on the wrong device or missing rights; naming
    // the device spares the user the search.
    if (IsPortFailure(LastLinkFailure())) {
        char path[512];
        if (SerialDevicePath(appSettings.comPort, path, sizeof path)) {
            PrintErr(std::wstring(L"Schnittstelle ") + appSettings.comPort + L" = " + Wide(path));
        }
    }
    // Ctrl-C ended the tries: the operation failed as after its last one,
    // and the program ends as interrupted.
    if (InterruptRequested()) ExitByInterrupt();
    return ExitLogger;
}

std::wstring RecordsText(unsigned count) {
    return std::to_wstring(count) + (count == 1 ? L" Datensatz" : L" Datensätze");
}

std::wstring RecordingsText(unsigned count) {
    return std::to_wstring(count) + (count == 1 ? L" Aufzeichnung" : L" Aufzeichnungen");
}

std::wstring Trimmed(const std::wstring& text) {
    size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return L"";
    size_t last = text.find_last_not_of(L' ');
    return text.substr(first, last - first + 1);
}

std::wstring PadRight(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : text + std::wstring(width - text.size(), L' ');
}

std::wstring PadLeft(const std::wstring& text, size_t width) {
    return text.size() >= width ? text : std::wstring(width - text.size(), L' ') + text;
}

void CatchInterrupt() {
    interruptRequested = 0;
    CatchSignal(OnInterrupt);
    SetBlockedWaitHook(PassInterruptOn);
}

void LoggerReached() { SetBlockedWaitHook(nullptr); }

int EndUnlessInterrupted(int code) {
    if (InterruptRequested()) ExitByInterrupt();
    return code;
}

bool InterruptRequested() { return interruptRequested != 0; }

void ExitByInterrupt() {
    ClosePort();
    std::fflush(stdout);
    std::fflush(stderr);
    ExitAsInterrupted();
}
