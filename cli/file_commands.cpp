// The commands on recording files: convert, info and plot, and the saving
// that readout shares. They read with the .lov reader of "Öffnen", write with
// the writers of "Speichern" and show what the Min/Max and Graph dialogs show.
#include "cli/cli.h"

#include "files/files.h"
#include "model/stats.h"
#include "model/store.h"
#include "model/span.h"
#include "views/analysis.h"
#include "views/analysis_view.h"
#include "views/views.h"

#include <cctype>
#include <cwchar>

namespace {

enum : int { LabelWidth = 22, ValueWidth = 10 };

// The extension of a path, in lower case ("" when it has none).
std::string Extension(const std::string& path) {
    // The dot counts only after the last slash or backslash. So "data.v2/flight" has no extension,
    // "A.LOV" gives "lov", and "flight." gives "".
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    std::string ext = path.substr(dot + 1);
    for (char& c : ext) c = (char)std::tolower((unsigned char)c);
    return ext;
}

// What zeb-cli writes by the name: .lov a LogView file, .csv and .txt CSV (in
// any case); any other name is refused rather than guessed.
enum RecordingFileKind { RecordingFileNone, RecordingFileLov, RecordingFileCsv };

// Only the extension decides, so "x.CSV" and "x.txt" are both written as CSV.
RecordingFileKind RecordingFileKindOf(const std::string& path) {
    std::string ext = Extension(path);
    if (ext == "lov") return RecordingFileLov;
    if (ext == "csv" || ext == "txt") return RecordingFileCsv;
    return RecordingFileNone;
}

// Two blanks, the label padded to 22 columns, then each value trimmed and padded on the left to 10
// columns. A second value column appears only when b is non-empty, as in the Minimum/Maximum
// header.
std::wstring Row(const std::wstring& label, const std::wstring& a, const std::wstring& b = L"") {
    std::wstring line = L"  " + PadRight(label, LabelWidth) + PadLeft(Trimmed(a), ValueWidth);
    if (!b.empty()) line += L" " + PadLeft(Trimmed(b), ValueWidth);
    return line;
}

// The figures and minima and maxima exactly as the Min/Max dialog shows them
// for recording r.
void PrintRecording(uint8_t r) {
    // The title numbers recordings from 1 (index r + 1) and adds the number RecordingNumber gives
    // for r. An unlabeled Row then serves as the column header for the channel rows.
    RecordingFigures figures = RecordingFiguresText(r);
    MinMaxRow rows[ChannelCount];
    MinMaxRows(r, rows);
    wchar_t title[64];
    std::swprintf(title, 64, L"Aufzeichnung %u (Aufz.Nr %u)", r + 1u, RecordingNumber(r));
    PrintOut(L"");
    PrintOut(title);
    PrintOut(Row(L"Datensätze", figures.samples.text));
    PrintOut(Row(L"Dauer (s)", figures.seconds.text));
    PrintOut(Row(L"Kapazität (mAh)", figures.capacity.text));
    PrintOut(Row(L"", L"Minimum", L"Maximum"));
    for (const MinMaxRow& row : rows) PrintOut(Row(row.label, row.minimum.text, row.maximum.text));
}

}  // namespace

// The reader's message boxes are printed first, so the closing "Datei:" line names the file after
// its reasons.
bool ReadInput(const std::string& path) {
    std::wstring name = Wide(path);
    bool ok = ReadLovFileNamed(name.c_str(), nullptr);
    ReportMessageBoxes();
    if (!ok) PrintErr(L"Datei: " + name);
    return ok;
}

// Expects the input path in args[0]. A --recording of 0 (the last) always passes once the file has
// a recording. A negative value becomes huge in the unsigned cast and is refused with ExitUsage.
int CheckRecordingOption(const CliOptions& o) {
    unsigned count = recordingIndex.recordingCount;
    if (count == 0) {
        PrintErr(L"Die Datei enthält keine Aufzeichnung: " + Wide(o.args[0]));
        return ExitFile;
    }
    if ((unsigned long)o.recording > count) {
        PrintErr(L"zeb-cli: --recording " + std::to_wstring(o.recording) + L": die Datei enthält " +
                 RecordingsText(count));
        return ExitUsage;
    }
    return 0;
}

// Callers run this before reading anything, so a bad output name fails at once.
int CheckRecordingFileName(const std::string& command, const std::string& path) {
    if (RecordingFileKindOf(path) != RecordingFileNone) return 0;
    PrintErr(L"zeb-cli: " + Wide(command) + L": AUS muss auf .lov, .csv oder .txt enden: " + Wide(path));
    return ExitUsage;
}

// Counts are taken from the store as it stands after the save.
void PrintSaved(const std::string& path) {
    PrintOut(RecordsText(sampleStore.sampleCount) + L" in " + RecordingsText(recordingIndex.recordingCount) +
             L" gespeichert: " + Wide(path));
}

// SaveStore and OutputWritable both start with this text and append the path.
const wchar_t* const ForeignLinkProblem =
    L"Datei wird nicht geschrieben, sie ist ein Verweis eines anderen Benutzers in einem Verzeichnis für alle: ";

// Checks run in order: a foreign link anywhere on the path, then an existing path that is a folder
// or read-only, then, for a missing file, a folder that is missing or not writable. On true,
// problem is left untouched.
bool OutputWritable(const std::string& path, std::wstring* problem) {
    PathKind kind = KindOfPath(path);
    if (ForeignLinkOnTheWay(path)) {
        *problem = ForeignLinkProblem;
    } else if (kind != PathMissing) {
        if (kind == PathFolder) *problem = L"Datei kann nicht geschrieben werden, es ist ein Verzeichnis: ";
        else if (!MayWrite(path)) *problem = L"Datei kann nicht geschrieben werden, sie ist schreibgeschützt: ";
        else return true;
    } else {
        // A file that does not exist yet only needs a writable existing folder to be created in.
        std::string dir = FolderOf(path);
        if (KindOfPath(dir) == PathFolder && MayWrite(dir)) return true;
        *problem = L"Datei kann nicht geschrieben werden, ihr Verzeichnis fehlt oder ist schreibgeschützt: ";
    }
    *problem += Wide(path);
    return false;
}

// Anything not named .lov goes to the CSV writer, so callers must have checked the name with
// CheckRecordingFileName first.
int SaveStore(const std::string& path) {
    std::wstring name = Wide(path);
    bool ok = RecordingFileKindOf(path) == RecordingFileLov ? WriteLovFile(name.c_str(), nullptr)
                                                            : WriteCsvFile(name.c_str(), nullptr);
    ReportMessageBoxes();
    if (ok) return ExitDone;
    // The foreign-link check is repeated here to explain a failed write. Any other failure gets
    // just the file name after the writer's own messages.
    PrintErr(ForeignLinkOnTheWay(path) ? ForeignLinkProblem + name : L"Datei: " + name);
    return ExitFile;
}

// args[0] is the .lov input and args[1] the output. The output name is checked before the input is
// read.
int RunConvert(const CliOptions& o) {
    if (int code = CheckRecordingFileName("convert", o.args[1])) return code;
    if (!ReadInput(o.args[0])) return ExitFile;
    int code = SaveStore(o.args[1]);
    if (code == ExitDone) PrintSaved(o.args[1]);
    return code;
}

int RunInfo(const CliOptions& o) {
    if (!ReadInput(o.args[0])) return ExitFile;
    unsigned recordings = recordingIndex.recordingCount, samples = sampleStore.sampleCount;
    PrintOut(Wide(o.args[0]) + L": " + RecordingsText(recordings) + L", " + RecordsText(samples));
    // Lists each recording in the store in index order, each block opened by an empty line.
    for (uint8_t r = 0; r < recordingIndex.recordingCount; r++) PrintRecording(r);
    return ExitDone;
}

namespace {

// The picture's kind by its name: ".png" or ".svg", in any case.
std::string PictureKind(const std::string& path) {
    // Any other extension gives "", which CheckPlotOptions refuses unless --as-dialog makes a PNG
    // anyway.
    std::string ext = Extension(path);
    return ext == "png" || ext == "svg" ? ext : "";
}

int PlotUsage(const std::wstring& problem) {
    PrintErr(L"zeb-cli: plot: " + problem);
    return ExitUsage;
}

// The plot's own options against each other; 0 when they fit.
int CheckPlotOptions(const CliOptions& o, const std::string& kind) {
    // Only the command line is checked here, before the file is read. --as-dialog skips the size
    // checks. For the other plots, --size must divide by --scale and still give at least 100x80
    // points. For example, 800x450 at scale 5 gives 160x90 and passes, 800x450 at scale 6 fails
    // the divisibility check, and 400x300 at scale 4 gives 100x75 and fails the minimum.
    if ((o.given & OptCursors) && !o.analyse) return PlotUsage(L"--cursors gilt nur mit --analyse");
    if (o.analyse && (o.given & (OptAsDialog | OptScale))) return PlotUsage(L"--as-dialog und --scale gelten nicht mit --analyse");
    if (o.asDialog) {
        if (o.given & (OptFrom | OptTo | OptSize)) return PlotUsage(L"--from, --to und --size gelten nicht mit --as-dialog");
        if (kind != "png") return PlotUsage(L"mit --as-dialog entsteht ein PNG: AUS muss auf .png enden: " + Wide(o.args[1]));
        return 0;
    }
    if (kind.empty()) return PlotUsage(L"AUS muss auf .png oder .svg enden: " + Wide(o.args[1]));
    if (o.fromSeconds >= 0 && o.toSeconds >= 0 && o.fromSeconds >= o.toSeconds) {
        return PlotUsage(L"--from muss vor --to liegen");
    }
    if (o.width % o.scale || o.height % o.scale) {
        return PlotUsage(L"--size " + std::to_wstring(o.width) + L"x" + std::to_wstring(o.height) +
                         L" ist nicht durch --scale " + std::to_wstring(o.scale) + L" teilbar");
    }
    if (o.width / o.scale < MinPlotWidth || o.height / o.scale < MinPlotHeight) {
        return PlotUsage(L"--size durch --scale ergibt weniger als " + std::to_wstring(MinPlotWidth) + L"x" +
                         std::to_wstring(MinPlotHeight) + L" Punkte");
    }
    return 0;
}

// The file is closed even after a short write, and true needs both every byte written and a clean
// close.
bool WriteSvg(const std::string& path, const std::string& svg) {
    std::wstring name = Wide(path);
    PlatformFile* f = FileOpen(name.c_str(), "wb");
    if (!f) return false;
    bool written = FileWrite(f, svg.data(), 1, svg.size()) == svg.size();
    return FileClose(f) == 0 && written;
}

int DrawPlot(const CliOptions& o, const std::string& kind) {
    const std::string& out = o.args[1];
    // The picture is built in points, that is --size divided by --scale, and the scale is applied
    // again when writing. So 800x450 at scale 2 is requested as 400x225.
    PlotRequest request{(int)o.recording, (int)(o.width / o.scale), (int)(o.height / o.scale), o.fromSeconds, o.toSeconds};
    PlotPicture picture;
    std::wstring problem;
    if (!BuildPlotPicture(request, &picture, &problem)) return PlotUsage(problem);
    bool saved = kind == "svg" ? WriteSvg(out, PlotPictureSvg(picture, (int)o.scale))
                               : SavePlotPicturePng(picture, out.c_str(), (int)o.scale);
    if (saved) return ExitDone;
    PrintErr(L"Bild konnte nicht geschrieben werden: " + Wide(out));
    return ExitFile;
}

// The analysis picture: the recording in view from --from to --to, the
// cursors on the samples nearest their seconds.
int DrawAnalysis(const CliOptions& o, const std::string& kind) {
    // CheckRecordingOption has already ensured a recording exists and the index is in range. So 0
    // picks index count-1, and N picks index N-1.
    uint8_t r = (uint8_t)(o.recording == 0 ? recordingIndex.recordingCount - 1 : o.recording - 1);
    if (RecordingSampleCount(r) == 0) return PlotUsage(L"Die Aufzeichnung ist leer");
    AnalysisState state = AnalysisStateOf(r);
    if (o.fromSeconds >= 0 || o.toSeconds >= 0) {
        uint32_t a = 0, b = 0;
        // SamplesWithin only checks that the range holds a sample, and a and b are not used
        // further. The view keeps the seconds as given, and an unset end keeps the state's own
        // value.
        if (!SamplesWithin(r, o.fromSeconds, o.toSeconds, &a, &b)) return PlotUsage(NoSampleWithinText(r));
        if (o.fromSeconds >= 0) state.fromSeconds = o.fromSeconds;
        if (o.toSeconds >= 0) state.toSeconds = o.toSeconds;
    }
    // Both cursors are set together and moved to the samples AnalysisSampleNear picks for the
    // given seconds.
    if (o.given & OptCursors) {
        state.hasCursorA = state.hasCursorB = true;
        state.cursorA = AnalysisSampleNear(state, o.cursorA);
        state.cursorB = AnalysisSampleNear(state, o.cursorB);
    }
    PlotPicture picture;
    std::wstring problem;
    // --scale is refused with --analyse, so --size is used as is and the picture is saved at scale
    // 1.
    if (!BuildAnalysisPicture(state, (int)o.width, (int)o.height, &picture, &problem)) return PlotUsage(problem);
    const std::string& out = o.args[1];
    bool saved = kind == "svg" ? WriteSvg(out, PlotPictureSvg(picture, 1)) : SavePlotPicturePng(picture, out.c_str(), 1);
    if (saved) return ExitDone;
    PrintErr(L"Bild konnte nicht geschrieben werden: " + Wide(out));
    return ExitFile;
}

}  // namespace

// The order is options, then the input, then --recording, then the output's writability. Nothing
// is drawn until all of these pass, and a refused option never opens the input.
int RunPlot(const CliOptions& o) {
    const std::string& out = o.args[1];
    std::string kind = PictureKind(out);
    if (int code = CheckPlotOptions(o, kind)) return code;
    if (!ReadInput(o.args[0])) return ExitFile;
    if (int code = CheckRecordingOption(o)) return code;
    std::wstring problem;
    if (!OutputWritable(out, &problem)) {
        PrintErr(problem);
        return ExitFile;
    }
    if (o.analyse) return DrawAnalysis(o, kind);
    if (!o.asDialog) return DrawPlot(o, kind);
    // --as-dialog passes the recording and scale straight to the whole graph dialog, which
    // CheckPlotOptions has limited to a PNG.
    if (SaveGraphPicture((int)o.recording, out.c_str(), (int)o.scale)) return ExitDone;
    PrintErr(L"Bild konnte nicht geschrieben werden: " + Wide(out));
    return ExitFile;
}
