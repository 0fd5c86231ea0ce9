// zeb-cli's entry: the command line, the help texts, the headless start of
// the platform with the user's settings, and the dispatch to the commands.
#include "cli/cli.h"

#include "link/serial_link.h"
#include "model/store.h"
#include "platform/serial.h"
#include "settings/settings.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// One row of the command table: minArgs and maxArgs bound the count of positional arguments after
// the command word, options is the mask that CheckCommand tests against the option bits the
// command line set, and run is called by main only after the platform has started and the settings
// are loaded.
struct CommandSpec {
    const char* name;
    int minArgs;
    int maxArgs;         // -1: any number
    unsigned options;    // CommandOption bits it accepts
    int (*run)(const CliOptions&);
    const char* help;
};

// ShowHelp prints this head, then the port line built at run time from SerialPortExample, then
// GeneralHelpTail, so the three pieces must stay in that order.
const char* const GeneralHelp =
    "Aufruf: zeb-cli [OPTIONEN] BEFEHL [ARGUMENTE]\n"
    "Den UniLog einstellen und auslesen und Aufzeichnungen umwandeln, ohne Fenster.\n"
    "\n"
    "Befehle:\n"
    "  status                   Status und die sieben Einstellungen des UniLog\n"
    "  set SCHLÜSSEL=WERT ...   Einstellungen des UniLog ändern (--yes: ohne Rückfrage)\n"
    "  clear [--yes]            UniLog-Speicher zum Löschen markieren\n"
    "  start | stop             Aufzeichnung starten ('S') oder stoppen ('s')\n"
    "  readout AUS              ganzen Speicher einlesen und als .lov oder CSV speichern\n"
    "  live [--count N]         die acht Live-Werte, fünfmal pro Sekunde\n"
    "  convert EIN.lov AUS      .lov-Datei als .lov oder CSV speichern\n"
    "  info EIN.lov             Aufzeichnungen mit Datensätzen, Dauer, Kapazität, Min/Max\n"
    "  plot EIN.lov AUS.png|svg Graph einer Aufzeichnung als Bild\n"
    "  stats EIN.lov            Werte, Minimum, Maximum, Mittel, mAh und Wh einer Spanne\n"
    "\n"
    "Optionen:\n";
// The port lines name this system's ports; after them the rest.
const char* const GeneralHelpTail =
    "  --timeout MS             Zeitlimit der Schnittstelle in ms (1 bis 65535)\n"
    "  --tries N                Verbindungsversuche (1 bis 255)\n"
    "  --settings DATEI         diese Einstellungsdatei statt der eigenen\n"
    "  --csv-format de|en       Dezimalkomma (de) oder -punkt (en) für readout und convert\n"
    "  --help                   diese Hilfe; zeb-cli BEFEHL --help erklärt einen Befehl\n"
    "  --version                die Version\n"
    "\n"
    "Die Endung von AUS entscheidet, in jeder Schreibweise: .lov ergibt eine\n"
    "LogView-Datei, .csv oder .txt eine CSV-Datei; jede andere ist ein falscher\n"
    "Aufruf.\n"
    "\n"
    "Rückgabewerte: 0 erledigt; 1 UniLog nicht erreichbar, falsche Antwort oder\n"
    "Einlesen unvollständig (der Text steht auf der Standardfehlerausgabe);\n"
    "2 falscher Aufruf; 3 Datei nicht lesbar oder nicht schreibbar; 130 mit Strg-C\n"
    "beendet (ein Einlesen nach dem Speichern).\n";

// FindCommand searches this table in order, and ShowHelp prints a row's help text unchanged for
// "zeb-cli BEFEHL --help". A maxArgs of -1, as for set, lets any number of SCHLÜSSEL=WERT
// arguments through CheckCommand.
const CommandSpec commands[] = {
    {"status", 0, 0, 0, RunStatus,
     "Aufruf: zeb-cli [--port P] status\n"
     "Fragt den Status des UniLog ab. Ausgabe: die Statuszeile (Speicher, Firmware,\n"
     "Seriennummer), dann die sieben Einstellungen als SCHLÜSSEL=WERT, eine je Zeile,\n"
     "so wie zeb-cli set sie annimmt.\n"},
    {"set", 1, -1, OptYes, RunSet,
     "Aufruf: zeb-cli [--port P] set [--yes] SCHLÜSSEL=WERT ...\n"
     "Liest die Einstellungen des UniLog, ändert nur die genannten und schreibt sie.\n"
     "Im Terminal wird vorher gefragt; ohne Terminal ist --yes nötig.\n"
     "\n"
     "  rate=1/16s|1/8s|1/4s|1/2s|1s|2s|5s|10s   Speicherrate\n"
     "  blades=1..99                              Blattzahl des Propellers\n"
     "  autostart-current=off|on|0..125A          Autostart bei Strom\n"
     "  autostart-time=off|on|5..125s             Autostart nach Sekunden (Schritte von 5)\n"
     "  rx-start=off|on|rx|1.1ms..1.9ms           Start beim Empfängersignal (rx: RX akt)\n"
     "  sensor=20A|80A|150A|400A                  Stromsensor\n"
     "  a1-mode=temperatur|millivolt|speed250|speed450\n"
     "\n"
     "off/on schalten nur ein und aus und lassen den Wert stehen. Wie im Dialog\n"
     "schließen sich rx-start und die beiden Autostarts aus: wird das eine\n"
     "eingeschaltet, wird das andere ausgeschaltet.\n"},
    {"clear", 0, 0, OptYes, RunClear,
     "Aufruf: zeb-cli [--port P] clear [--yes]\n"
     "Markiert den Speicher des UniLog zum Löschen. Im Terminal wird vorher gefragt;\n"
     "ohne Terminal ist --yes nötig.\n"},
    {"start", 0, 0, 0, RunStart, "Aufruf: zeb-cli [--port P] start\nSendet 'S': der UniLog beginnt aufzuzeichnen.\n"},
    {"stop", 0, 0, 0, RunStop, "Aufruf: zeb-cli [--port P] stop\nSendet 's': der UniLog hört auf aufzuzeichnen.\n"},
    {"readout", 1, 1, OptCsvFormat, RunReadout,
     "Aufruf: zeb-cli [--port P] [--csv-format de|en] readout AUS\n"
     "Liest den ganzen Speicher des UniLog ein und speichert alle Aufzeichnungen in\n"
     "AUS: .lov als LogView-Datei, .csv oder .txt als CSV-Datei. Im Terminal zeigt\n"
     "eine Zeile (bis 79 Zeichen, zehnmal pro Sekunde erneuert) Balken, Datensätze,\n"
     "Aufzeichnungen und Zeit. Strg-C beendet das Einlesen; was gelesen ist, wird\n"
     "gespeichert. Blieb das Einlesen unvollständig, ist der Rückgabewert 1 (nach\n"
     "Strg-C 130), auch wenn gespeichert wurde.\n"},
    {"live", 0, 0, OptCount, RunLive,
     "Aufruf: zeb-cli [--port P] live [--count N]\n"
     "Fragt die Live-Werte fünfmal pro Sekunde ab und schreibt je Abfrage eine\n"
     "Zeile mit den acht Werten, durch Tabulatoren getrennt, nach einer Kopfzeile.\n"
     "Eine Abfrage ohne gültige Antwort ergibt eine Zeile aus '-'. Ende nach N\n"
     "Abfragen oder mit Strg-C.\n"},
    {"convert", 2, 2, OptCsvFormat, RunConvert,
     "Aufruf: zeb-cli [--csv-format de|en] convert EIN.lov AUS\n"
     "Liest eine .lov-Datei und speichert ihre Aufzeichnungen in AUS: .lov als\n"
     "LogView-Datei, .csv oder .txt als CSV-Datei. Datensätze mit falscher\n"
     "Prüfsumme werden übernommen und auf der Standardfehlerausgabe gezählt.\n"},
    {"info", 1, 1, 0, RunInfo,
     "Aufruf: zeb-cli info EIN.lov\n"
     "Zeigt je Aufzeichnung Nummer, Datensätze, Aufzeichnungszeit, Kapazität und\n"
     "Minimum und Maximum jedes Kanals, wie der Dialog Minimum / Maximum.\n"
     "Datensätze mit falscher Prüfsumme werden auf der Standardfehlerausgabe\n"
     "gezählt.\n"},
    {"plot", 2, 2, OptRecording | OptScale | OptFrom | OptTo | OptSize | OptAsDialog | OptAnalyse | OptCursors, RunPlot,
     "Aufruf: zeb-cli plot EIN.lov AUS.png|AUS.svg [--recording R] [--from S] [--to S]\n"
     "                     [--size BxH] [--scale N]\n"
     "        zeb-cli plot EIN.lov AUS.png|AUS.svg --analyse [--cursors A,B] [--recording R]\n"
     "                     [--from S] [--to S] [--size BxH]\n"
     "        zeb-cli plot EIN.lov AUS.png --as-dialog [--recording R] [--scale N]\n"
     "Zeichnet den Graphen der Aufzeichnung R (1 ist die erste, ohne: die letzte):\n"
     "Gitter, Kurven, Werte der Mittellinie, ihre Zeit und eine Zeitachse, über die\n"
     "ganze Aufzeichnung oder von Sekunde --from bis --to (Zeiten wie im Graphen).\n"
     "Die Endung von AUS wählt PNG oder SVG. --size gibt die Bildgröße in Pixeln\n"
     "(ohne: 800x450); --scale N zeichnet Linien und Schrift N-fach (1 bis 8), die\n"
     "Bildgröße muss dann durch N teilbar sein. Kurven, Farben und Werte wie in den\n"
     "Einstellungen. --as-dialog zeichnet statt dessen den ganzen Dialog Graph, wie\n"
     "er sich öffnet, als PNG, N-fach vergrößert.\n"
     "--analyse zeichnet das Bild des Fensters Analyse, wie es \"Bild speichern\"\n"
     "speichert: Kurven mit Minimum und Maximum jeder Pixelspalte, Zeitachse, eine\n"
     "Werteachse je Einheit, Legende und daneben die Tabelle der Spanne. --cursors\n"
     "A,B setzt die Cursor A und B auf die Datensätze, die den Sekunden A und B am\n"
     "nächsten liegen; die Tabelle gilt dann von A bis B, sonst für den gezeigten\n"
     "Teil.\n"},
    {"stats", 1, 1, OptRecording | OptFrom | OptTo, RunStats,
     "Aufruf: zeb-cli stats EIN.lov [--recording R] [--from S] [--to S]\n"
     "Zeigt die Tabelle einer Spanne der Aufzeichnung R (1 ist die erste, ohne: die\n"
     "letzte): die Datensätze von Sekunde --from bis --to, beide eingeschlossen\n"
     "(Zeiten wie im Graphen; ohne: die ganze Aufzeichnung). Eine Kopfzeile, dann je\n"
     "Kanal eine Zeile mit dem Namen wie im Dialog Minimum / Maximum, dem Wert am\n"
     "Anfang und am Ende der Spanne, Minimum, Maximum und Mittelwert, in den\n"
     "Nachkommastellen des Kanals mit Dezimalpunkt; '%' heißt: kein Wert. Danach je\n"
     "eine Zeile für die Zeit der Spanne (s), die entnommene Kapazität (mAh) und die\n"
     "Energie (Wh), Datensatz für Datensatz summiert wie die Spalte Kapazität der\n"
     "CSV-Datei, und die mittlere und die größte Leistung (W), Spannung mal Strom.\n"
     "Die Felder sind durch Tabulatoren getrennt.\n"},
};

// Matches the whole name exactly and with case, so "Status" is not found; the null result becomes
// a usage error in both main and ShowHelp.
const CommandSpec* FindCommand(const std::string& name) {
    for (const CommandSpec& c : commands) {
        if (name == c.name) return &c;
    }
    return nullptr;
}

// Writes the problem and a short call line to standard error and returns ExitUsage (2), so a
// caller can return its result as the program's exit code.
int UsageError(const std::string& problem) {
    PrintErr(L"zeb-cli: " + Wide(problem));
    PrintErr(L"Aufruf: zeb-cli [OPTIONEN] BEFEHL [ARGUMENTE] (zeb-cli --help zeigt alle)");
    return ExitUsage;
}

// A whole decimal number within low..high.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
    // At most nine digits, so the largest text, 999999999, fits a long even where long has 32
    // bits, and strtol cannot overflow. The digit loop rejects a sign, so "-5" and "+5" fail while
    // "007" reads as 7.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < low || v > high) return false;
    *value = v;
    return true;
}

// An entry with low above high takes any non-empty text; TakeValue skips the number check for it.
struct ValueOption {
    const char* name;
    long low, high;  // for numbers; low > high: a text
    unsigned bit;    // CommandOption bit, 0 for the general options
};

// Entries with 1..0 take text: --port, --settings and --csv-format are read in TakeValue's final
// chain, while --from, --to, --size and --cursors have their own parsers there. General options
// carry bit 0, so CheckCommand never refuses them for any command.
const ValueOption valueOptions[] = {
    {"--port", 1, 0, 0},          {"--timeout", 1, 65535, 0}, {"--tries", 1, 255, 0},
    {"--settings", 1, 0, 0},      {"--csv-format", 1, 0, OptCsvFormat},
    {"--count", 1, 100000000, OptCount}, {"--recording", 1, MaxRecordings, OptRecording},
    {"--scale", 1, 8, OptScale},
    {"--from", 1, 0, OptFrom},    {"--to", 1, 0, OptTo},     {"--size", 1, 0, OptSize},
    {"--cursors", 1, 0, OptCursors},
};

// Seconds as the graph shows them: a number of at most three decimals, with
// a point or a comma.
bool ParseSeconds(const std::string& text, double* seconds) {
    // Each comma first becomes a point, so "12,5" reads as 12.5. A second point fails the digit
    // test, and signs are refused, so a parsed value is never negative and cannot collide with the
    // -1 that main leaves for "not given". Example: "1.2345" has four decimals and fails; "." has
    // no digit and fails.
    std::string s = text;
    for (char& c : s) {
        if (c == ',') c = '.';
    }
    size_t digits = 0, point = std::string::npos;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '.' && point == std::string::npos) point = i;
        else if (s[i] >= '0' && s[i] <= '9') digits++;
        else return false;
    }
    if (digits == 0 || s.size() > 12 || (point != std::string::npos && s.size() - point - 1 > 3)) return false;
    *seconds = std::strtod(s.c_str(), nullptr);
    return true;
}

// "800x450": a picture's width and height in pixels.
bool ParseSize(const std::string& text, long* width, long* height) {
    // Splits at the first x or X: "800x450" gives 800 and 450, each checked against its own range.
    // "800x" fails because the empty height fails ParseNumber.
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), MinPlotWidth, MaxPlotSide, width) &&
           ParseNumber(text.substr(x + 1), MinPlotHeight, MaxPlotSide, height);
}

// Fills one field of o from an option's value and sets the option's command bit only on success,
// so CheckCommand sees only options that were actually taken. An empty value, as in "--port=", is
// refused first.
bool TakeValue(CliOptions& o, const ValueOption& opt, const std::string& value, std::string* problem) {
    std::string name = opt.name;
    if (value.empty()) {
        *problem = name + " braucht einen Wert";
        return false;
    }
    long number = 0;
    if (name == "--from" || name == "--to") {
        // ParseSeconds writes only on success, so after a failed value the field keeps the -1 of
        // main.
        if (!ParseSeconds(value, name == "--from" ? &o.fromSeconds : &o.toSeconds)) {
            *problem = name + " braucht Sekunden, z. B. 12.5 (höchstens drei Nachkommastellen)";
            return false;
        }
        o.given |= opt.bit;
        return true;
    }
    if (name == "--cursors") {
        // The first comma splits the two times, so decimals must use a point here: "12.5,80" sets
        // A to 12.5 and B to 80.
        size_t comma = value.find(',');
        if (comma == std::string::npos || !ParseSeconds(value.substr(0, comma), &o.cursorA) ||
            !ParseSeconds(value.substr(comma + 1), &o.cursorB)) {
            *problem = "--cursors braucht zwei Zeiten in Sekunden, z. B. 12.5,80 (Punkt als Dezimalzeichen)";
            return false;
        }
        o.given |= opt.bit;
        return true;
    }
    if (name == "--size") {
        if (!ParseSize(value, &o.width, &o.height)) {
            *problem = "--size braucht BREITExHÖHE in Pixeln, z. B. 800x450 (Breite " + std::to_string(MinPlotWidth) +
                       " bis " + std::to_string(MaxPlotSide) + ", Höhe " + std::to_string(MinPlotHeight) + " bis " +
                       std::to_string(MaxPlotSide) + ")";
            return false;
        }
        o.given |= opt.bit;
        return true;
    }
    // Reached only by entries of valueOptions without their own parser; a number outside the
    // entry's range, such as "--timeout 0", is refused with the range in the message.
    if (opt.low <= opt.high && !ParseNumber(value, opt.low, opt.high, &number)) {
        *problem = name + " braucht eine ganze Zahl von " + std::to_string(opt.low) + " bis " + std::to_string(opt.high);
        return false;
    }
    if (name == "--port") o.port = value;
    else if (name == "--timeout") o.timeoutMs = number;
    else if (name == "--tries") o.tries = number;
    else if (name == "--settings") o.settingsFile = value;
    else if (name == "--count") o.count = number;
    else if (name == "--recording") o.recording = number;
    else if (name == "--scale") o.scale = number;
    else if (value == "de" || value == "en") o.germanCsv = value == "de" ? 1 : 0;
    else {
        *problem = "--csv-format nimmt de oder en";
        return false;
    }
    o.given |= opt.bit;
    return true;
}

// Options may stand before or after the command word; "--" ends them.
bool ParseArguments(int argc, char** argv, CliOptions& o, std::string* problem) {
    bool optionsEnded = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            if (o.command.empty()) o.command = a;
            else o.args.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--version") {
            o.version = true;
            continue;
        }
        if (a == "--as-dialog") {
            o.asDialog = true;
            o.given |= OptAsDialog;
            continue;
        }
        if (a == "--analyse") {
            o.analyse = true;
            o.given |= OptAnalyse;
            continue;
        }
        if (a == "--yes" || a == "-y") {
            o.yes = true;
            o.given |= OptYes;
            continue;
        }
        // Without '=', find returns npos and the whole word is the name.
        std::string name = a.substr(0, a.find('='));
        const ValueOption* opt = nullptr;
        for (const ValueOption& v : valueOptions) {
            if (name == v.name) opt = &v;
        }
        if (!opt) {
            *problem = "unbekannte Option " + a;
            return false;
        }
        std::string value;
        // A name shorter than the word means an '=' followed, so the value is whatever comes after
        // it, possibly empty.
        if (name.size() < a.size()) value = a.substr(name.size() + 1);
        else if (i + 1 < argc) value = argv[++i];
        else {
            *problem = name + " braucht einen Wert";
            return false;
        }
        if (!TakeValue(o, *opt, value, problem)) return false;
    }
    return true;
}

// Refuses options the command does not take, then a wrong argument count. The names array is
// indexed by bit number. When several foreign bits are set, the last one found in the loop gives
// the message.
bool CheckCommand(const CliOptions& o, const CommandSpec& c, std::string* problem) {
    unsigned foreign = o.given & ~c.options;
    if (foreign) {
        static const char* const names[] = {"--yes",  "--count", "--recording", "--scale",    "--csv-format",
                                            "--from", "--to",    "--size",      "--as-dialog"};
        for (int bit = 0; bit < 9; bit++) {
            if (foreign & (1u << bit)) *problem = std::string(names[bit]) + " gilt nicht für " + c.name;
        }
        return false;
    }
    // Too many arguments names the first one beyond maxArgs: "readout a b" reports b.
    int n = (int)o.args.size();
    if (n < c.minArgs) *problem = std::string(c.name) + ": zu wenige Argumente";
    else if (c.maxArgs >= 0 && n > c.maxArgs) *problem = std::string(c.name) + ": zu viele Argumente (" + o.args[c.maxArgs] + ")";
    else return true;
    return false;
}

// "zeb-cli help set" and "zeb-cli set --help" both print the help of set; an empty topic or "help"
// prints the general help. An unknown topic is a usage error with exit code 2.
int ShowHelp(const CliOptions& o) {
    std::string topic = o.command == "help" && !o.args.empty() ? o.args[0] : o.command;
    if (topic.empty() || topic == "help") {
        std::fputs(GeneralHelp, stdout);
        // The port line is printed on its own because its example comes from SerialPortExample at
        // run time.
        std::printf("  --port COMn|GERÄT        Schnittstelle: COMn (jede Nummer, COM1: bis COM9: wie in\n"
                    "                           den Einstellungen), COMn:=GERÄT oder ein Gerätepfad,\n"
                    "                           z. B. --port %s; ohne: wie in den Einstellungen\n",
                    SerialPortExample());
        std::fputs(GeneralHelpTail, stdout);
        return ExitDone;
    }
    const CommandSpec* c = FindCommand(topic);
    if (!c) return UsageError("unbekannter Befehl " + topic);
    std::fputs(c->help, stdout);
    return ExitDone;
}

// Only a picture drawn as the screen draws it, in the real font (a plot's
// PNG, the graph dialog), needs the window system's toolkit. Every other
// command does without: starting it costs a GUI build more time and memory
// than a conversion takes, for the same bytes. An SVG only names its font.
bool NeedsToolkit(const CliOptions& o) {
    // The extension is lowercased, so "out.SVG" counts as SVG. An output name without a dot gives
    // an empty extension and so needs the toolkit, as does --as-dialog whatever the extension.
    if (o.command != "plot" || o.args.size() < 2) return false;
    const std::string& out = o.args[1];
    size_t dot = out.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : out.substr(dot + 1);
    for (char& c : ext) c = (char)std::tolower((unsigned char)c);
    return o.asDialog || ext != "svg";
}

// The platform runs headless: nothing is ever shown, every message box is
// answered at once and held for the output (InstallSinks), and numbers keep
// their decimal point whatever the user's locale says.
bool StartPlatform(const CliOptions& o) {
    // The settings file is named in the environment before the platform starts and before main
    // loads the settings.
    if (!o.settingsFile.empty()) SetEnvironment("ZEB_SETTINGS", o.settingsFile.c_str(), true);
    if (NeedsToolkit(o)) {
        ProgramRun run{};
        run.noWindows = true;
        SetProgramRun(run);
        // The argument array is static so that it stays valid after this function returns, as the
        // platform receives pointers to it.
        static char name[] = "zeb-cli";
        static char* platformArgv[] = {name, nullptr};
        int platformArgc = 1;
        if (!PlatformInit(platformArgc, platformArgv)) return false;
    }
    // Set after the platform's start, so that start cannot undo it; numbers are printed and parsed
    // with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    return true;
}

// The option's own port name is the command's port also when it points
// that name at a device.
bool ApplyPort(const std::string& port, std::string* problem) {
    // An override first points the port name at the device, then the run uses it as a plain port
    // name.
    PortOption option = ParsePortOption(port.c_str());
    if (option.kind == PortOptionOverride) {
        SerialOverridePort(option.name, option.device);
        option.kind = PortOptionName;
    }
    if (UsePortOfThisRun(option)) return true;
    *problem = std::string("--port nimmt COMn, COMn:=GERÄT oder einen Gerätepfad, z. B. --port ") + SerialPortExample();
    return false;
}

// Runs after LoadSettings, so values given on the command line win over the settings file for this
// run. A value of -1 means the option was not given. The casts keep their values because TakeValue
// limits timeout to 1..65535 and tries to 1..255.
bool ApplySettingOverrides(const CliOptions& o, std::string* problem) {
    if (!o.port.empty() && !ApplyPort(o.port, problem)) return false;
    if (o.timeoutMs >= 0) appSettings.timeOutMs = (uint16_t)o.timeoutMs;
    if (o.tries >= 0) appSettings.tryOuts = (uint8_t)o.tries;
    if (o.germanCsv >= 0) appSettings.germanCsv = o.germanCsv == 1;
    return true;
}

}  // namespace

// Steps in order: parse the command line, then answer help or version before any command check.
// Next the command and its options are checked and the settings file is tested for reading. Only
// then does the platform start, the message box sinks are installed, and the store and settings
// are set up. The command runs after that, its held boxes are reported and the port is closed.
// Fields left at -1 mean "not given".
int main(int argc, char** argv) {
    CliOptions o{};
    o.timeoutMs = -1;
    o.tries = -1;
    o.germanCsv = -1;
    o.count = -1;
    o.scale = 1;
    o.fromSeconds = -1;
    o.toSeconds = -1;
    o.cursorA = o.cursorB = -1;
    o.width = DefaultPlotWidth;
    o.height = DefaultPlotHeight;
    std::string problem;
    // Must run before ParseArguments, which reads argv.
    UseSystemText(argc, argv);
    if (!ParseArguments(argc, argv, o, &problem)) return UsageError(problem);
    if (o.help || o.command == "help") return ShowHelp(o);
    if (o.version) {
        std::printf("zeb-cli %s\n", ZEB_VERSION);
        return ExitDone;
    }
    if (o.command.empty()) return UsageError("kein Befehl angegeben");
    const CommandSpec* command = FindCommand(o.command);
    if (!command) return UsageError("unbekannter Befehl " + o.command);
    if (!CheckCommand(o, *command, &problem)) return UsageError(problem);
    // An unreadable settings file ends the run with ExitFile (3) before the platform starts.
    if (!o.settingsFile.empty() && !MayRead(o.settingsFile)) {
        PrintErr(L"Einstellungsdatei nicht lesbar: " + Wide(o.settingsFile));
        return ExitFile;
    }
    // A failed start ends the run with ExitUsage (2).
    if (!StartPlatform(o)) return ExitUsage;
    // The sinks are installed before CreateStore and LoadSettings, so boxes raised while these run
    // are held instead of shown.
    InstallSinks();
    CreateStore(3);
    LoadSettings();
    int code;
    // A port the command line names but cannot use is a usage error, and then the command never
    // runs.
    if (ApplySettingOverrides(o, &problem)) {
        code = command->run(o);
        ReportMessageBoxes();
        ClosePort();
    } else {
        code = UsageError(problem);
    }
    // Output already written goes out before the platform shuts down.
    std::fflush(stdout);
    // Qt's threads end with its application, before the program's statics
    // go: one left running past Qt's thread storage reports on its way out.
    PlatformShutdown();
    return code;
}
