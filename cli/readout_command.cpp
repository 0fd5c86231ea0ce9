// readout: the whole logger memory into a .lov or CSV file, with a progress
// bar on a terminal and Ctrl-C that stops the readout but keeps and saves
// what was read.
#include "cli/cli.h"

#include "link/readout.h"
#include "model/store.h"

#include <cstdio>
#include <cwchar>

namespace {

// The line stays within 79 columns, so that a console of 80 rewrites it in
// place rather than wrapping every update onto a new line; the bar gives way
// to the figures, which a full memory at the slowest rate still fits.
enum : int { BarWidth = 14 };
enum : size_t { LineColumns = 79 };

struct BarState {
    bool draw;          // standard error is a terminal
    bool drawn;         // the bar line stands on the terminal
    unsigned total;     // records the logger announced
    size_t shownWidth;  // characters of the line last drawn
    FiguresPace pace;   // a console redrawn as often as the figures come slows the readout
};
BarState barState;

std::wstring ProgressLine(const ReadoutFigures& f) {
    unsigned filled = f.percent * BarWidth / 100;
    wchar_t percent[16], seconds[48];
    std::swprintf(percent, 16, L"] %3u%%  ", f.percent);
    std::swprintf(seconds, 48, L"  %.3f s", (double)(float)f.seconds);
    std::wstring line = L"[" + std::wstring(filled, L'#') + std::wstring(BarWidth - filled, L'-') + percent +
                        std::to_wstring(f.samples) + L"/" + RecordsText(f.total) + L"  " +
                        RecordingsText(f.recordings) + seconds;
    if (line.size() > LineColumns) line.resize(LineColumns);
    return line;
}

// Called where the readout dialog shows its figures: every 8 samples and at
// the end.
void TakeFigures(void*, ReadoutStage stage, const ReadoutFigures& f) {
    if (stage == ReadoutStarting) {
        // The logger has answered: from here Ctrl-C stops between records.
        LoggerReached();
        return;
    }
    barState.total = f.total;
    if (!barState.draw || !FiguresDue(barState.pace, stage)) return;
    std::wstring line = ProgressLine(f);
    size_t width = line.size();
    // What a longer line before left standing is blanked.
    if (width < barState.shownWidth) line += std::wstring(barState.shownWidth - width, L' ');
    barState.shownWidth = width;
    WriteAtOnce(stderr, "\r" + Utf8(line));
    barState.drawn = true;
}

bool StopRequested(void*) { return InterruptRequested(); }

// True when the readout ended before the logger's memory was read to its end.
bool Incomplete(ReadoutEnd end) {
    if (end == ReadoutComplete) return false;
    if (end == ReadoutLineSilent && sampleStore.sampleCount >= barState.total) return false;
    // A readout cut short by silence or Ctrl-C is told by the readout's own box.
    if (end == ReadoutSendFailed) PrintErr(LastStatusText());
    return true;
}

int SaveReadout(const std::string& path) {
    if (sampleStore.sampleCount == 0) {
        // An empty file would replace one that may hold flights.
        PrintOut(L"Keine Datensätze gelesen; keine Datei geschrieben.");
        return ExitDone;
    }
    int code = SaveStore(path);
    if (code == ExitDone) PrintSaved(path);
    return code;
}

}  // namespace

int RunReadout(const CliOptions& o) {
    const std::string& path = o.args[0];
    if (int code = CheckRecordingFileName("readout", path)) return code;
    std::wstring problem;
    if (!OutputWritable(path, &problem)) {
        PrintErr(problem);
        return ExitFile;
    }
    barState = BarState{IsTerminal(stderr), false, 0, 0, FiguresPace{0}};
    CatchInterrupt();
    ReadoutEnd end = ReadOutMemory(nullptr, ReadoutWatch{TakeFigures, StopRequested, nullptr});
    if (barState.drawn) std::fputs("\n", stderr);
    ReportMessageBoxes();
    if (end == ReadoutNotStarted) return LoggerFailed();
    bool incomplete = Incomplete(end);
    int code = SaveReadout(path);
    if (code != ExitDone) return code;
    if (end == ReadoutCancelled) ExitByInterrupt();
    return incomplete ? ExitLogger : ExitDone;
}
