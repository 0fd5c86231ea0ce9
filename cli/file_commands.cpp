// The commands on recording files: convert, info and plot, and the saving
// that readout shares. They read with the .lov reader of "Öffnen", write with
// the writers of "Speichern" and show what the Min/Max and Graph dialogs show.
#include "cli/cli.h"

#include "files/files.h"
#include "model/stats.h"
#include "model/store.h"
#include "views/views.h"

#include <cwchar>

namespace {

enum : int { LabelWidth = 22, ValueWidth = 10 };

bool ReadInput(const std::string& path) {
    std::wstring name = Wide(path);
    bool ok = ReadLovFileNamed(name.c_str(), nullptr);
    ReportMessageBoxes();
    if (!ok) PrintErr(L"Datei: " + name);
    return ok;
}

std::wstring Row(const std::wstring& label, const std::wstring& a, const std::wstring& b = L"") {
    std::wstring line = L"  " + PadRight(label, LabelWidth) + PadLeft(Trimmed(a), ValueWidth);
    if (!b.empty()) line += L" " + PadLeft(Trimmed(b), ValueWidth);
    return line;
}

// The figures and minima and maxima exactly as the Min/Max dialog shows them
// for recording r.
void PrintRecording(uint8_t r) {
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

void PrintSaved(const std::string& path) {
    wchar_t text[64];
    std::swprintf(text, 64, L"%u Datensätze in %u Aufzeichnungen gespeichert: ", (unsigned)sampleStore.sampleCount,
                  (unsigned)recordingIndex.recordingCount);
    PrintOut(text + Wide(path));
}

bool OutputWritable(const std::string& path, std::wstring* problem) {
    PathKind kind = KindOfPath(path);
    if (kind != PathMissing) {
        if (kind == PathFolder) *problem = L"Datei kann nicht geschrieben werden, es ist ein Verzeichnis: ";
        else if (!MayWrite(path)) *problem = L"Datei kann nicht geschrieben werden, sie ist schreibgeschützt: ";
        else return true;
    } else {
        std::string dir = FolderOf(path);
        if (KindOfPath(dir) == PathFolder && MayWrite(dir)) return true;
        *problem = L"Datei kann nicht geschrieben werden, ihr Verzeichnis fehlt oder ist schreibgeschützt: ";
    }
    *problem += Wide(path);
    return false;
}

int SaveStore(const std::string& path) {
    std::wstring name = Wide(path);
    bool ok = NameSelectsLov(name.c_str()) ? WriteLovFile(name.c_str(), nullptr) : WriteCsvFile(name.c_str(), nullptr);
    ReportMessageBoxes();
    if (ok) return ExitDone;
    PrintErr(L"Datei: " + name);
    return ExitFile;
}

int RunConvert(const CliOptions& o) {
    if (!ReadInput(o.args[0])) return ExitFile;
    int code = SaveStore(o.args[1]);
    if (code == ExitDone) PrintSaved(o.args[1]);
    return code;
}

int RunInfo(const CliOptions& o) {
    if (!ReadInput(o.args[0])) return ExitFile;
    unsigned recordings = recordingIndex.recordingCount, samples = sampleStore.sampleCount;
    wchar_t text[96];
    std::swprintf(text, 96, L": %u %ls, %u %ls", recordings, recordings == 1 ? L"Aufzeichnung" : L"Aufzeichnungen",
                  samples, samples == 1 ? L"Datensatz" : L"Datensätze");
    PrintOut(Wide(o.args[0]) + text);
    for (uint8_t r = 0; r < recordingIndex.recordingCount; r++) PrintRecording(r);
    return ExitDone;
}

int RunPlot(const CliOptions& o) {
#ifdef ZEB_WITHOUT_QT
    // The graph is drawn by the platform's Qt part, which this build lacks.
    (void)o;
    PrintErr(L"zeb-cli: plot gibt es nur in der Fassung mit Qt; diese zeb-cli ist ohne Qt gebaut");
    return ExitUsage;
#else
    const std::string& out = o.args[1];
    if (!ReadInput(o.args[0])) return ExitFile;
    unsigned count = recordingIndex.recordingCount;
    if (count == 0) {
        PrintErr(L"Die Datei enthält keine Aufzeichnung: " + Wide(o.args[0]));
        return ExitFile;
    }
    if ((unsigned long)o.recording > count) {
        PrintErr(L"zeb-cli: --recording " + std::to_wstring(o.recording) + L": die Datei enthält " +
                 std::to_wstring(count) + L" Aufzeichnungen");
        return ExitUsage;
    }
    std::wstring problem;
    if (!OutputWritable(out, &problem)) {
        PrintErr(problem);
        return ExitFile;
    }
    if (SaveGraphPicture((int)o.recording, out.c_str(), (int)o.scale)) return ExitDone;
    PrintErr(L"Bild konnte nicht geschrieben werden: " + Wide(out));
    return ExitFile;
#endif
}
