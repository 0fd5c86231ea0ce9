// readout: the whole logger memory into a .lov or CSV file, with a progress
// bar on a terminal and Ctrl-C that stops the readout but keeps and saves
// what was read.
#include "cli/cli.h"

#include "link/readout.h"
#include "model/store.h"

#include <cstdio>

namespace {

enum : int { BarWidth = 24 };

struct ReadoutFigures {
    unsigned samples;     // samples read so far
    unsigned recordings;  // recordings found so far
    float seconds;        // total recording time so far
    unsigned total;       // records the logger announced
    bool barDrawn;        // the bar line stands on the terminal
};

ReadoutFigures figures;
bool drawBar;

// Called where the readout dialog repaints its figures: every 8 samples and
// at the end.
void TakeFigures(unsigned samples, unsigned recordings, float seconds, unsigned total) {
    figures = ReadoutFigures{samples, recordings, seconds, total, figures.barDrawn};
    if (!drawBar) return;
    unsigned percent = total == 0 ? 100 : samples * 100u / total;
    if (percent > 100) percent = 100;
    unsigned filled = percent * BarWidth / 100;
    std::string bar(filled, '#');
    bar += std::string(BarWidth - filled, '-');
    std::fprintf(stderr, "\r[%s] %3u%%  %u/%u Datensätze  %u Aufzeichnungen  %.3f s", bar.c_str(), percent, samples,
                 total, recordings, (double)seconds);
    std::fflush(stderr);
    figures.barDrawn = true;
}

bool StopRequested() { return InterruptRequested(); }

// True when the readout ended before the logger's memory was read to its end.
bool Incomplete(ReadoutEnd end) {
    if (end == ReadoutComplete) return false;
    if (end == ReadoutLineSilent && sampleStore.sampleCount >= figures.total) return false;
    // A readout cut short by silence is told by the readout's own box.
    if (end == ReadoutSendFailed) PrintErr(LastStatusText());
    if (end == ReadoutCancelled) PrintErr(L"Einlesen abgebrochen (Strg-C).");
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
    drawBar = IsTerminal(stderr);
    figures = ReadoutFigures{0, 0, 0.0f, 0, false};
    SetReadoutProgressHook(TakeFigures);
    SetReadoutCancelHook(StopRequested);
    CatchInterrupt();
    ReadoutEnd end = ReadOutMemory(nullptr);
    SetReadoutProgressHook(nullptr);
    SetReadoutCancelHook(nullptr);
    if (figures.barDrawn) std::fputs("\n", stderr);
    ReportMessageBoxes();
    if (end == ReadoutNotStarted) return LoggerFailed();
    bool incomplete = Incomplete(end);
    int code = SaveReadout(path);
    if (code != ExitDone) return code;
    if (end == ReadoutCancelled) ExitByInterrupt();
    return incomplete ? ExitLogger : ExitDone;
}
