// The commands that talk to the UniLog: status, set, clear, start, stop and
// live. Each runs the link operation the dialogs run and turns its status
// text into output and an exit code.
#include "cli/cli.h"

#include "link/dialogs.h"
#include "link/serial_link.h"
#include "model/format.h"
#include "model/store.h"

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <string>

namespace {

// The link writes its texts to a status line; any id but 0 reaches the sink.
enum : int { StatusLine = 1 };
enum : int { LivePeriodMs = 200 };

void PrintSettings(const LoggerSettings& s) {
    for (int k = 0; k < SettingKeyCount; k++) {
        PrintOut(Wide(settingKeyNames[k]) + L"=" + FormatSettingValue(s, k));
    }
}

bool SameSettings(const LoggerSettings& a, const LoggerSettings& b) {
    return a.storageRate == b.storageRate && a.bladeCount == b.bladeCount && a.autoCurrent == b.autoCurrent &&
           a.rxStart == b.rxStart && a.autoTime == b.autoTime && a.currentSensor == b.currentSensor &&
           a.a1Mode == b.a1Mode;
}

void PrintChanges(const LoggerSettings& from, const LoggerSettings& to) {
    for (int k = 0; k < SettingKeyCount; k++) {
        std::wstring before = FormatSettingValue(from, k), after = FormatSettingValue(to, k);
        if (before != after) PrintErr(L"  " + Wide(settingKeyNames[k]) + L": " + before + L" -> " + after);
    }
}

// The outcome of a write or clear is the status text: success on standard
// output, anything else as a failure of the logger.
int Outcome(bool acknowledged) {
    if (!acknowledged) return LoggerFailed();
    PrintOut(LastStatusText());
    return ExitDone;
}

int SendLetter(uint8_t letter) {
    // The menu's command says only that it failed; the handshake before it
    // says why, as the dialogs' status lines do.
    CatchInterrupt();
    if (!ConnectLogger(nullptr, StatusLine)) return LoggerFailed();
    SendCommandLetter(nullptr, letter);
    if (ReportMessageBoxes() > 0) return EndUnlessInterrupted(ExitLogger);
    return EndUnlessInterrupted(ExitDone);
}

// A change of the logger without --yes needs somebody to ask.
bool MayChangeLogger(const CliOptions& o) {
    if (o.yes || IsTerminal(stdin)) return true;
    PrintErr(L"zeb-cli: " + Wide(o.command) + L" ändert den UniLog; ohne Terminal für die Rückfrage ist --yes nötig");
    return false;
}

// The dialogs' safety question, answered on the terminal; anything but yes is no.
bool ConfirmOnTerminal(const std::wstring& question) {
    if (!IsTerminal(stdin)) return false;
    std::fputs(Utf8(question + L" [j/N] ").c_str(), stderr);
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer)) {
        if (InterruptRequested()) ExitByInterrupt();
        return false;
    }
    return answer == "j" || answer == "J" || answer == "ja" || answer == "Ja" || answer == "y" || answer == "yes";
}

}  // namespace

int RunStatus(const CliOptions&) {
    CatchInterrupt();
    if (!QueryStatus(nullptr, StatusLine)) return LoggerFailed();
    LoggerSettings s = SettingsFromStatusReply();
    PrintOut(LastStatusText());
    PrintSettings(s);
    return EndUnlessInterrupted(ExitDone);
}

int RunSet(const CliOptions& o) {
    LoggerSettings check = {};
    std::wstring problem;
    if (!ApplySettingArguments(o.args, check, &problem)) {
        PrintErr(L"zeb-cli: " + problem);
        return ExitUsage;
    }
    if (!MayChangeLogger(o)) return ExitUsage;
    CatchInterrupt();
    if (!QueryStatus(nullptr, StatusLine)) return LoggerFailed();
    LoggerSettings current = SettingsFromStatusReply();
    LoggerSettings wanted = current;
    ApplySettingArguments(o.args, wanted, &problem);
    if (SameSettings(current, wanted)) {
        PrintOut(L"Einstellungen unverändert.");
        return EndUnlessInterrupted(ExitDone);
    }
    if (!o.yes) {
        PrintChanges(current, wanted);
        if (!ConfirmOnTerminal(L"Sollen die Einstellungen wirklich geändert werden?")) {
            PrintErr(L"Nichts geändert.");
            return ExitDone;
        }
    }
    return EndUnlessInterrupted(Outcome(SendSettings(nullptr, StatusLine, wanted)));
}

int RunClear(const CliOptions& o) {
    if (!MayChangeLogger(o)) return ExitUsage;
    if (!o.yes && !ConfirmOnTerminal(L"Soll der Speicher wirklich gelöscht werden?")) {
        PrintErr(L"Nichts gelöscht.");
        return ExitDone;
    }
    CatchInterrupt();
    return EndUnlessInterrupted(Outcome(SendClearMemory(nullptr, StatusLine)));
}

int RunStart(const CliOptions&) { return SendLetter(LetterStart); }
int RunStop(const CliOptions&) { return SendLetter(LetterStop); }

// ---------------------------------------------------------------------------
// live

namespace {

struct LiveRun {
    bool headerShown;      // a header line has been printed
    uint8_t headerFlags;   // the sensor flags the header was printed for
    unsigned long polls;   // polls so far
    unsigned long failed;  // polls without a valid live record
};

void PrintHeader(LiveRun& run, const Sample& s) {
    uint8_t flags = SampleSensorFlags(s);
    if (run.headerShown && run.headerFlags == flags) return;
    std::wstring line;
    for (int k = 0; k < ChannelCount; k++) {
        line += std::wstring(ChannelLabel(k, LabelLive, SampleAnalog1Mode(s), flags)) + (k + 1 < ChannelCount ? L"\t" : L"");
    }
    PrintOut(line);
    run.headerShown = true;
    run.headerFlags = flags;
}

void PrintLiveLine(LiveRun& run, bool valid) {
    const Sample& spare = sampleStore.samples[sampleStore.sampleCount];
    if (valid || !run.headerShown) PrintHeader(run, spare);
    std::wstring line;
    for (int k = 0; k < ChannelCount; k++) {
        line += (valid ? Trimmed(ChannelValueText(spare, k).text) : std::wstring(L"-")) + (k + 1 < ChannelCount ? L"\t" : L"");
    }
    PrintOut(line);
}

// Ticks do not pile up: a poll that took longer than the period is followed
// by the next one at once, then the rhythm goes on from there.
void WaitForTick(uint64_t* due) {
    uint64_t now = MonotonicMs();
    if (*due > now) SleepMs((unsigned)(*due - now));
    else *due = now;
    *due += LivePeriodMs;
}

}  // namespace

int RunLive(const CliOptions& o) {
    CatchInterrupt();
    if (!ConnectLogger(nullptr, StatusLine)) return LoggerFailed();
    LoggerReached();
    LiveRun run = {false, 0, 0, 0};
    uint64_t due = MonotonicMs();
    while ((o.count < 0 || run.polls < (unsigned long)o.count) && !InterruptRequested()) {
        WaitForTick(&due);
        if (InterruptRequested()) break;
        run.polls++;
        bool valid = PollLiveSample(nullptr);
        if (!valid) run.failed++;
        PrintLiveLine(run, valid);
    }
    wchar_t summary[64];
    unsigned long percent = run.polls ? run.failed * 100u / run.polls : 0;
    std::swprintf(summary, 64, L"%lu Abfragen (%lu%% Fehler)", run.polls, percent);
    PrintErr(summary);
    return run.polls > 0 && run.failed == run.polls ? ExitLogger : ExitDone;
}
