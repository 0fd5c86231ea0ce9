// zeb's command line: its options and their usage text, read the same for
// every backend. What they ask of the screen goes to the platform as one
// record; the port override goes to the serial port's rules.
#include "app/app.h"
#include "link/serial_link.h"
#include "platform/platform.h"
#include "platform/serial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

std::string startFile;

namespace {

// PORTS_EXAMPLE stands for a port as this system names it (SerialPortExample).
const char* const UsageText =
    "Aufruf: zeb [--scale N] [--fullscreen] [--port PORT] [DATEI.lov]\n"
    "        zeb --snapshot AUS.png [--scale N] [--port PORT] [--steps \"ID ID ...\"]\n"
    "            [--file PFAD]... [--dump] [DATEI.lov]\n"
    "        zeb --help | --version\n"
    "Den UniLog-Datenlogger einstellen und auslesen und seine Aufzeichnungen zeigen.\n"
    "\n"
    "DATEI.lov wird beim Start geöffnet wie mit \"Öffnen\"; läuft ZEB schon, öffnet\n"
    "das laufende ZEB die Datei. Ein Name, der mit - beginnt, folgt nach --.\n"
    "\n"
    "Optionen:\n"
    "  --scale N             Größe eines Gerätepixels auf dem Bildschirm, 1 bis 8, auch\n"
    "                        mit Bruchteil wie 1.5 (ohne: 2, wenn das Fenster so auf\n"
    "                        den Bildschirm passt, sonst 1.75, 1.5, 1.25 oder 1)\n"
    "  --fullscreen          Gerätebild mittig auf schwarzem Vollbild, so groß wie es\n"
    "                        passt (in Schritten von 0.25)\n"
    "  --port PORT           die Schnittstelle dieses Laufs: COMn (jede Nummer) oder ein\n"
    "                        Gerätepfad, z. B. --port PORTS_EXAMPLE\n"
    "  --port COMn:=GERÄT    GERÄT für den Portnamen COMn: in diesem Lauf,\n"
    "                        z. B. --port COM1:=PORTS_EXAMPLE\n"
    "  --snapshot AUS.png    Ablauf ohne Bildschirm: das Gerätebild als PNG speichern\n"
    "                        und enden (Maßstab ganzzahlig, ohne --scale: 1)\n"
    "  --steps \"ID ID ...\"   mit --snapshot: Menü- und Steuerbefehle der Reihe nach an\n"
    "                        das aktive Fenster (1 ist die Schaltfläche \"OK\"); dazu\n"
    "                        ID=POS: Schieberegler ID auf POS ziehen, ticks:N: warten,\n"
    "                        bis das Fenster N Timer-Takte hatte (Live: N Abfragen),\n"
    "                        wait:MS: MS Millisekunden warten\n"
    "  --file PFAD           mit --snapshot: Antwort des nächsten Dateidialogs (mehrfach)\n"
    "  --dump                mit --snapshot: jedes Steuerelement des obersten Fensters\n"
    "                        mit seinem Inhalt ausgeben\n"
    "  --help                diese Hilfe\n"
    "  --version             die Version\n";

// The program's options: those that take a value, and the flags.
const char* const ValuedOptions[] = {"--scale", "--port", "--snapshot", "--file", "--steps"};
const char* const FlagOptions[] = {"--fullscreen", "--dump"};

// A lone "-" is a name (of a file), as for most programs.
bool IsOption(const std::string& a) { return a.size() > 1 && a[0] == '-'; }

template <size_t N>
bool IsOneOf(const std::string& option, const char* const (&options)[N]) {
    return std::find(std::begin(options), std::end(options), option) != std::end(options);
}

std::string Usage() {
    std::string text = UsageText;
    const std::string mark = "PORTS_EXAMPLE";
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at)) {
        text.replace(at, mark.size(), SerialPortExample());
    }
    return text;
}

void Usage(const std::string& problem) { std::fprintf(stderr, "zeb: %s\n%s", problem.c_str(), Usage().c_str()); }

// The ports of --port that name this run's port wait for the settings
// (ApplyProgramPorts); an override ("COM1:=/dev/pts/7") needs none.
std::vector<PortOption> runPorts;

bool ApplyPortOption(const char* text) {
    PortOption option = ParsePortOption(text);
    if (option.kind == PortOptionInvalid) return false;
    if (option.kind == PortOptionOverride) SerialOverridePort(option.name, option.device);
    else runPorts.push_back(option);
    return true;
}

// "1.5" or "1,5", 1 to 8, at most two decimals: any finer step would not
// show on the screen.
bool ParseScale(const char* text, double* scale) {
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', '.');
    size_t point = s.find('.');
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string::npos || s.find('.', point + 1) != std::string::npos ||
        s == "." || (point != std::string::npos && s.size() - point - 1 > 2)) {
        return false;
    }
    double value = std::strtod(s.c_str(), nullptr);
    if (!(value >= MinDeviceScale && value <= MaxDeviceScale)) return false;
    *scale = value;
    return true;
}

struct Options {
    ProgramRun run;
    std::string file;  // to open at the start, as the system gave its name
    ScriptedRun script;
    bool scaleGiven;
    bool scriptOnly;  // --steps, --file or --dump given
    std::vector<const char*> ports;
};

// Takes the program's options out of argv.
bool ParseOptions(int& argc, char** argv, Options* o) {
    int out = 1;
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (optionsEnded || !IsOption(a)) {
            o->file = a;  // CheckProgramCommandLine let only one through
        } else if (IsOneOf(a, ValuedOptions) && i + 1 >= argc) {
            Usage(a + " braucht einen Wert");
            return false;
        } else if (a == "--scale") {
            if (!ParseScale(argv[++i], &o->run.scale)) {
                Usage("--scale nimmt eine Zahl von 1 bis 8, auch mit Bruchteil wie 1.5");
                return false;
            }
            o->scaleGiven = true;
        } else if (a == "--port") {
            o->ports.push_back(argv[++i]);
        } else if (a == "--snapshot") {
            o->run.scripted = true;
            o->script.active = true;
            o->script.snapshotPath = argv[++i];
        } else if (a == "--file") {
            o->script.files.push_back(WideOf(argv[++i]));
            o->scriptOnly = true;
        } else if (a == "--steps") {
            if (!ParseScriptSteps(argv[++i], &o->script.steps)) {
                Usage("--steps nimmt Befehle (ID), ID=POSITION, ticks:N und wait:MS, durch Leerzeichen getrennt");
                return false;
            }
            o->scriptOnly = true;
        } else if (a == "--fullscreen") {
            o->run.fullScreen = true;
        } else if (a == "--dump") {
            o->script.dump = true;
            o->scriptOnly = true;
        } else {
            argv[out++] = argv[i];
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return true;
}

bool ValidateOptions(Options* o) {
    if (o->scriptOnly && !o->run.scripted) {
        Usage("--steps, --file und --dump gehören zu einem Ablauf mit --snapshot");
        return false;
    }
    for (const char* port : o->ports) {
        if (!ApplyPortOption(port)) {
            Usage(std::string("--port nimmt COMn, einen Gerätepfad oder COMn:=GERÄT, z. B. --port ") +
                  SerialPortExample());
            return false;
        }
    }
    // Pictures are drawn at whole scales, so that they stay the same pixels.
    if (o->scaleGiven && o->run.scripted && o->run.scale != std::floor(o->run.scale)) {
        Usage("--snapshot nimmt nur ganzzahlige Maßstäbe (--scale 1 bis 8)");
        return false;
    }
    // A picture is drawn at 1 unless asked otherwise; on a screen the
    // backend asks the rule of app/device_scale.cpp with the screen's size.
    if (!o->scaleGiven) o->run.scale = o->run.scripted ? 1 : 0;
    o->script.scale = o->run.scale;
    o->run.scaleRule = DeviceScaleForScreen;
    return true;
}

}  // namespace

int CheckProgramCommandLine(int argc, char** argv) {
    bool optionsEnded = false;
    bool fileGiven = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !IsOption(a)) {
            // One file: the program shows one store.
            if (fileGiven) {
                Usage("unerwartetes Argument " + a + " (zeb öffnet eine Datei)");
                return 2;
            }
            fileGiven = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            std::fputs(Usage().c_str(), stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("zeb %s\n", ZEB_VERSION);
            return 0;
        }
        bool known = IsOneOf(a, FlagOptions);
        if (IsOneOf(a, ValuedOptions)) {
            known = true;
            i++;  // its value, whatever it looks like; ReadProgramOptions checks it
        }
        if (!known) {
            Usage("unbekannte Option " + a);
            return 2;
        }
    }
    return -1;
}

bool ReadProgramOptions(int& argc, char** argv) {
    Options options{};
    if (!ParseOptions(argc, argv, &options) || !ValidateOptions(&options)) return false;
    SetProgramRun(options.run);
    scriptedRun = options.script;
    startFile = options.file;
    return true;
}

void ApplyProgramPorts() {
    for (const PortOption& port : runPorts) UsePortOfThisRun(port);
}
