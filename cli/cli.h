// zeb-cli: the logger and the recording files from a terminal and from
// scripts. The commands call the same link, store, file and view operations
// as the dialogs; this header joins the few files of the tool.
#pragma once

#include "link/commands.h"
#include "platform/platform.h"
#include "platform/system.h"

#include <cstdio>
#include <string>
#include <vector>

// Exit codes; scripts rely on them.
enum ExitCode {
    ExitDone = 0,    // done
    ExitLogger = 1,  // the logger could not be reached, answered wrongly, or a readout stayed incomplete
    ExitUsage = 2,   // bad command line
    ExitFile = 3     // a file could not be read or written
};

// Option bits of the commands that take options of their own.
enum CommandOption : unsigned {
    OptYes = 1, OptCount = 2, OptRecording = 4, OptScale = 8, OptCsvFormat = 16,
    OptFrom = 32, OptTo = 64, OptSize = 128, OptAsDialog = 256, OptAnalyse = 512, OptCursors = 1024
};

// The picture of zeb-cli plot, in pixels.
enum : long { DefaultPlotWidth = 800, DefaultPlotHeight = 450, MinPlotWidth = 100, MinPlotHeight = 80, MaxPlotSide = 4000 };

struct CliOptions {
    std::string port;               // --port: "COMn:", "COMn:=DEVICE" or a device path; empty: settings
    long timeoutMs;                 // --timeout, -1: from the settings
    long tries;                     // --tries, -1: from the settings
    std::string settingsFile;       // --settings, empty: the usual store
    int germanCsv;                  // --csv-format: 1 de, 0 en, -1 from the settings
    bool yes;                       // --yes: no question before changing the logger
    long count;                     // --count, -1: until Ctrl-C
    long recording;                 // --recording, 1-based; 0: the last
    long scale;                     // --scale of the picture
    double fromSeconds;             // plot and stats --from, -1: the recording's start
    double toSeconds;               // plot and stats --to, -1: its end
    long width, height;             // plot --size
    bool asDialog;                  // plot --as-dialog: the whole graph dialog
    bool analyse;                   // plot --analyse: the analysis picture
    double cursorA, cursorB;        // plot --cursors A,B in seconds; -1: not set
    unsigned given;                 // CommandOption bits given on the command line
    bool help;                      // --help
    bool version;                   // --version
    std::string command;            // the command word
    std::vector<std::string> args;  // its arguments
};

// ---------------------------------------------------------------------------
// Output (cli/output.cpp)

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
void PrintOut(const std::wstring& line);  // a line on standard output
void PrintErr(const std::wstring& line);  // a line on standard error
// Status line texts of the link, as the dialogs would show them, and the
// message boxes of the core, kept until they are reported.
void InstallSinks();
const std::wstring& LastStatusText();
// Prints the message boxes shown since the last call, one line each, and
// forgets them; returns how many there were.
int ReportMessageBoxes();
// The logger failed: its status text on standard error; returns ExitLogger.
int LoggerFailed();
// "1 Datensatz", "2 Datensätze"; "1 Aufzeichnung", "2 Aufzeichnungen".
std::wstring RecordsText(unsigned count);
std::wstring RecordingsText(unsigned count);
// Cuts the blanks at both ends ("%8lu" pads its numbers).
std::wstring Trimmed(const std::wstring& text);
// Pads to `width` characters (wide characters, so umlauts count once).
std::wstring PadRight(const std::wstring& text, size_t width);
std::wstring PadLeft(const std::wstring& text, size_t width);

// Ctrl-C: the first one asks the running readout or live loop to stop, or
// ends the handshake's tries (the operation then fails as after its last
// try, and LoggerFailed ends the program as interrupted); a second one ends
// the program at once.
void CatchInterrupt();
bool InterruptRequested();
// The logger has answered: the link's waits no longer watch for Ctrl-C, and
// run as they would without it (the loops ask InterruptRequested).
void LoggerReached();
// `code`, or the end of an interrupted program when Ctrl-C came while the
// operation could no longer stop (after what it printed).
int EndUnlessInterrupted(int code);
// Ends the program as the interrupt would have (after what had to be saved).
[[noreturn]] void ExitByInterrupt();

// ---------------------------------------------------------------------------
// Logger settings as KEY=VALUE (cli/setting_keys.cpp)

enum : int { SettingKeyCount = 7 };
extern const char* const settingKeyNames[SettingKeyCount];
std::wstring FormatSettingValue(const LoggerSettings& s, int key);
// Applies "KEY=VALUE" arguments to `s`. On a bad key or value returns false
// with the reason in `problem`; `s` is then undefined.
bool ApplySettingArguments(const std::vector<std::string>& args, LoggerSettings& s, std::wstring* problem);

// ---------------------------------------------------------------------------
// Commands (cli/logger_commands.cpp, cli/file_commands.cpp)

int RunStatus(const CliOptions& o);
int RunSet(const CliOptions& o);
int RunClear(const CliOptions& o);
int RunStart(const CliOptions& o);
int RunStop(const CliOptions& o);
int RunReadout(const CliOptions& o);
int RunLive(const CliOptions& o);
int RunConvert(const CliOptions& o);
int RunInfo(const CliOptions& o);
int RunPlot(const CliOptions& o);
int RunStats(const CliOptions& o);

// Shared by the commands that read or write files.
// Reads the .lov file into the store; its messages on standard error.
bool ReadInput(const std::string& path);
// 0 when the store has the recording --recording names (0: the last), else
// the exit code after the message.
int CheckRecordingOption(const CliOptions& o);
// 0 when the name of a recording file to write says its kind (.lov, .csv,
// .txt); else says why on standard error and returns ExitUsage.
int CheckRecordingFileName(const std::string& command, const std::string& path);
bool OutputWritable(const std::string& path, std::wstring* problem);
// Writes the store to a .lov or CSV file as "Speichern" does, by the name.
int SaveStore(const std::string& path);
// "N Datensätze in R Aufzeichnungen gespeichert: PATH" on standard output.
void PrintSaved(const std::string& path);
