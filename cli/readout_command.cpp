// readout: the whole logger memory into a .lov or CSV file, with a progress
// bar on a terminal and Ctrl-C that stops the readout but keeps and saves
// what was read.
#include "cli/cli.h"

#include "link/readout.h"
#include "model/store.h"

#include <cstdio>

namespace {

enum : int { BarWidth = 24 };

struct BarState {
    bool draw;      // standard error is a terminal
    bool drawn;     // the bar line stands on the terminal
    unsigned total; // records the logger announced
};
BarState barState;

// Called where the readout dialog shows its figures: every 8 samples and at
// the end.
void TakeFigures(void*, ReadoutStage stage, const ReadoutFigures& f) {
    if (stage == ReadoutStarting) return;
    barState.total = f.total;
    if (!barState.draw) return;
    unsigned filled = f.percent * BarWidth / 100;
    std::string bar(filled, '#');
    bar += std::string(BarWidth - filled, '-');
    std::fprintf(stderr, "\r[%s] %3u%%  %u/%u Datensätze  %u Aufzeichnungen  %.3f s", bar.c_str(), f.percent,
                 f.samples, f.total, f.recordings, (double)(float)f.seconds);
    std::fflush(stderr);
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
    std::wstring problem;
    if (!OutputWritable(path, &problem)) {
        PrintErr(problem);
        return ExitFile;
    }
    barState = BarState{IsTerminal(stderr), false, 0};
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
