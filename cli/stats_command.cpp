// zeb-cli stats: the table of a span of one recording, as the analysis
// window shows it, tab-separated for scripts.
#include "cli/cli.h"

#include "model/span.h"
#include "model/store.h"
#include "views/analysis.h"

// A negative --from or --to counts as not given: their order is checked only when both are set.
int RunStats(const CliOptions& o) {
    if (o.fromSeconds >= 0 && o.toSeconds >= 0 && o.fromSeconds > o.toSeconds) {
        PrintErr(L"zeb-cli: stats: --from darf nicht nach --to liegen");
        return ExitUsage;
    }
    if (!ReadInput(o.args[0])) return ExitFile;
    if (int code = CheckRecordingOption(o)) return code;
    // Recording 0 selects the last recording; other numbers are 1-based, so --recording 3 reads
    // index 2.
    uint8_t r = (uint8_t)(o.recording == 0 ? recordingIndex.recordingCount - 1 : o.recording - 1);
    uint32_t a = 0, b = 0;
    SpanFigures figures;
    if (RecordingSampleCount(r) == 0) {
        PrintErr(L"zeb-cli: stats: die Aufzeichnung ist leer");
        return ExitFile;
    }
    // SamplesWithin fills a and b with the span's sample bounds; when no sample lies within the
    // times, this is a usage error.
    if (!SamplesWithin(r, o.fromSeconds, o.toSeconds, &a, &b)) {
        PrintErr(L"zeb-cli: stats: " + NoSampleWithinText(r));
        return ExitUsage;
    }
    ComputeSpanFigures(r, a, b, &figures);
    for (const std::wstring& line : SpanTableLines(figures)) PrintOut(line);
    return ExitDone;
}
