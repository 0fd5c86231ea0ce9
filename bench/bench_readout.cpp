// How fast a whole logger memory (65535 records) is read out of zeb-sim over
// a pseudo-terminal: (a) unpaced, where only the software limits the speed
// (records per second, CPU time per record, peak memory), with and without
// the readout dialog repainting its figures; (b) paced at 115200 baud, against
// the line's own limit of 25 bytes of 10 bits per record. Prints a table and
// how the figures stand against the goals: (a) at least 20 000 records/s,
// (b) within 5 % of the line's limit. Beside them stands the floor of the
// machine: the same request and answer bounced between two bare processes
// over a pseudo-terminal, which no readout can beat. (c) The same with every
// hundredth answer damaged (a wrong checksum), unpaced and paced, against the
// clean runs: goal at least 0.9 of their speed. Beside (b) stands zeb-cli on
// the same paced line, a program of its own. (e) The paced readout through a
// USB-serial adapter's latency timer of 16 ms (the usual default) and of
// 1 ms, beside a bare client on the same simulated adapter.
//
// --window measures (d) alone: the paced readout as the user starts it, in
// the readout dialog opened from the main window's menu, on the screen the
// environment names (an X server: DISPLAY) at scale 2, against the same
// line limit; goal at least 0.97 of it. It needs a display; scripts/bench.sh
// starts one when there is none.
//
//   bench_readout [--records N] [--skip-paced]
//   bench_readout --window [--records N]   (default 5000 records)
#include "app/app.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tools/sim/line_pace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Sim {
    pid_t pid = 0;
    int stdinFd = -1;  // the simulator ends when this pipe closes
    std::string device;
};

bool StartSim(Sim& sim, std::vector<std::string> options) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        options.insert(options.begin(), ZEB_SIM_PATH);
        std::vector<char*> argv;
        for (std::string& o : options) argv.push_back(&o[0]);
        argv.push_back(nullptr);
        execv(ZEB_SIM_PATH, argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    sim.pid = pid;
    sim.stdinFd = in[1];
    char c;
    pollfd p = {out[0], POLLIN, 0};
    while (poll(&p, 1, 5000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') sim.device += c;
    close(out[0]);
    return !sim.device.empty();
}

void StopSim(Sim& sim) {
    ClosePort();
    if (sim.pid > 0) {
        kill(sim.pid, SIGTERM);
        waitpid(sim.pid, nullptr, 0);
    }
    if (sim.stdinFd >= 0) close(sim.stdinFd);
    sim = Sim();
}

double CpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + (double)u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

long PeakKb() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void MakeRaw(int fd) {
    termios t;
    if (tcgetattr(fd, &t) != 0) return;
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
}

// The answering side of the floor: 24 bytes for every request byte, paced
// and scheduled the way the simulator paces and schedules itself when asked
// to: the request is there once its bits have passed, and so is each byte
// of the answer.
void Echo(int master, bool paced) {
    uint8_t request[64], answer[24] = {};
    if (paced) KeepLinePace();
    timespec lineFree = LineNow();
    for (;;) {
        ssize_t n = read(master, request, sizeof request);
        if (n <= 0 || request[0] == 'q') _exit(0);
        if (!paced) {
            if (write(master, answer, sizeof answer) < 0) _exit(0);
            continue;
        }
        timespec readAt = LineNow();
        for (ssize_t i = 0; i < n; i++) {
            timespec due = LineReceiveDue(lineFree, readAt);
            while (!LineSleepUntil(due)) {
            }
        }
        timespec due = LineNow();
        for (int i = 0; i < 24; i++) {
            LineAddNs(due, LineByteNs);
            while (!LineSleepUntil(due)) {
            }
            if (write(master, answer + i, 1) < 0) _exit(0);
        }
    }
}

// Asks `records` records over an open pseudo-terminal, one 'l' and one
// 24-byte answer at a time, as plainly as it can be done; seconds per record.
double BareExchanges(int fd, unsigned records) {
    uint8_t letter = 'l', answer[24];
    auto begin = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < records; i++) {
        if (write(fd, &letter, 1) != 1) break;
        for (int got = 0; got < 24;) {
            pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 1000) <= 0) return 0;
            ssize_t n = read(fd, answer + got, (size_t)(24 - got));
            if (n <= 0) return 0;
            got += (int)n;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count() / records;
}

// Seconds per request and answer between two bare processes.
double PtyFloor(unsigned records, bool paced) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 0;
    MakeRaw(master);
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return 0;
    MakeRaw(slave);
    pid_t pid = fork();
    if (pid == 0) Echo(master, paced);
    double perRecord = BareExchanges(slave, records);
    uint8_t quit = 'q';
    if (write(slave, &quit, 1) != 1) kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(slave);
    close(master);
    return perRecord;
}

// Seconds per record when a bare client reads zeb-sim's memory: what the
// simulator itself costs on top of the bare pseudo-terminal.
double SimFloor(const std::vector<std::string>& simOptions, unsigned records) {
    Sim sim;
    if (!StartSim(sim, simOptions)) return 0;
    double perRecord = 0;
    int fd = open(sim.device.c_str(), O_RDWR | O_NOCTTY);
    if (fd >= 0) {
        MakeRaw(fd);
        uint8_t start = 'r';
        if (write(fd, &start, 1) == 1) perRecord = BareExchanges(fd, records);
        close(fd);
    }
    StopSim(sim);
    return perRecord;
}

// CPU time of one refresh of the readout dialog's figures, as the readout
// does it every 8 samples.
double RepaintCpuSeconds() {
    HWindow dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
    const int rounds = 500;
    double before = CpuSeconds();
    for (int i = 0; i < rounds; i++) {
        ReadoutFigures figures = {(unsigned)i, 1, (double)i, 1000, (unsigned)i * 100u / 1000u};
        ShowReadoutProgress(dialog, ReadoutRunning, figures);
    }
    double cpu = (CpuSeconds() - before) / rounds;
    CloseTestDialog(dialog);
    return cpu;
}

struct Run {
    const char* name;
    bool ok;          // the whole memory arrived
    unsigned samples;
    double seconds;   // wall time of ReadOutMemory
    double cpu;       // CPU time of this process during it
};

Run ReadOut(const char* name, const std::vector<std::string>& simOptions, bool withDialog, unsigned records) {
    Run run = {name, false, 0, 0, 0};
    Sim sim;
    if (!StartSim(sim, simOptions)) {
        std::fprintf(stderr, "bench_readout: cannot start %s\n", ZEB_SIM_PATH);
        return run;
    }
    SerialOverridePort(L"COM1:", sim.device.c_str());
    HWindow dialog = withDialog ? OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0) : nullptr;
    double cpuBefore = CpuSeconds();
    auto begin = std::chrono::steady_clock::now();
    ReadoutEnd end = ReadOutMemory(dialog, dialog ? DialogReadoutWatch(dialog) : ReadoutWatch{});
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    run.cpu = CpuSeconds() - cpuBefore;
    run.samples = sampleStore.sampleCount;
    run.ok = end == ReadoutComplete && run.samples == records;
    if (dialog) CloseTestDialog(dialog);
    StopSim(sim);
    return run;
}

void PrintRun(const Run& r, unsigned records);

// Seconds zeb-cli takes to read the memory out of a paced simulator into a
// .lov file, from its start to its end; 0 when it fails.
double ZebCliSeconds(const std::vector<std::string>& simOptions, const std::string& folder) {
    Sim sim;
    if (!StartSim(sim, simOptions)) return 0;
    std::string out = folder + "/cli.lov";
    std::vector<std::string> args = {ZEB_CLI_PATH, "--port", sim.device, "readout", out};
    auto begin = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(ZEB_CLI_PATH, argv.data());
        _exit(127);
    }
    int status = 1;
    if (pid > 0) waitpid(pid, &status, 0);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    StopSim(sim);
    return pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : 0;
}

// The paced readout in a real window: the main window opens the readout
// dialog from its menu, and once the window system has shown it the
// readout runs as a tap on "Daten einlesen" runs it.
Run windowRun = {"(d) paced, real window, scale 2", false, 0, 0, 0};
unsigned windowRecords = 0;

void ReadOutInWindow(HWindow dialog, int, void*) {
    uint64_t shownUntil = MonotonicMs() + 1500;
    while (MonotonicMs() < shownUntil) {
        ProcessPendingEvents();
        SleepMs(10);
    }
    double cpuBefore = CpuSeconds();
    auto begin = std::chrono::steady_clock::now();
    TapControl(dialog, ReadoutReadButton);
    windowRun.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    windowRun.cpu = CpuSeconds() - cpuBefore;
    windowRun.samples = sampleStore.sampleCount;
    windowRun.ok = windowRun.samples == windowRecords && RecordedMessageBoxes().empty();
    SendMessageTo(dialog, MsgCommand, 1, 0);  // the Done button
}

int WindowMain(int argc, char** argv, unsigned records) {
    ProgramRun program = {};
    program.scale = 2;
    SetProgramRun(program);
    if (!PlatformInit(argc, argv)) return 2;
    ScriptMessageBoxes(true);
    CreateStore(3);
    LoadSettings();
    std::wcscpy(appSettings.comPort, L"COM1:");
    appSettings.timeOutMs = 200;
    appSettings.tryOuts = 3;
    Sim sim;
    std::string count = std::to_string(records);
    if (!StartSim(sim, {"--records", count, "--recordings", "12", "--paced"})) return 2;
    SerialOverridePort(L"COM1:", sim.device.c_str());
    HWindow main = OpenMainWindow();
    if (!main) return 2;
    windowRecords = records;
    SetModalScript(ReadOutInWindow, nullptr);
    DispatchMenuCommand(main, CmdReadout);
    SetModalScript(nullptr, nullptr);
    StopSim(sim);
    // On a loaded machine the line itself is slower than its limit: the
    // bare paced exchange, measured right after, says what it allowed.
    unsigned floorRecords = records < 2000 ? records : 2000;
    double pacedFloor = PtyFloor(floorRecords, true);
    std::printf("Paced readout of %u records in a real window\n\n", records);
    std::printf("%-34s %8s %11s %14s %12s\n", "run", "records", "time", "rate", "CPU/record");
    PrintRun(windowRun, records);
    std::printf("%-34s %8u %9.3f s %11.0f /s\n", "    floor: bare pty, paced", floorRecords, pacedFloor * floorRecords,
                1 / pacedFloor);
    double limit = records * 25.0 * 10.0 / 115200.0;
    double ratio = windowRun.seconds > 0 ? limit / windowRun.seconds : 0;
    std::printf("Goal (d): >= 0.97 of the line's limit %.2f s in a real window: %.2f s, %.2f of it -> %s\n", limit,
                windowRun.seconds, ratio, windowRun.ok && ratio >= 0.97 ? "met" : "NOT met");
    std::printf("          the bare paced pty reaches %.2f of the limit now: the window reaches %.2f of the bare pty\n",
                limit / records / pacedFloor, pacedFloor * records / windowRun.seconds);
    PlatformShutdown();
    return windowRun.ok ? 0 : 1;
}

void PrintRun(const Run& r, unsigned records) {
    double perSecond = r.samples / r.seconds;
    std::printf("%-34s %8u %9.3f s %11.0f /s %9.2f us %s\n", r.name, r.samples, r.seconds, perSecond,
                r.samples ? r.cpu / r.samples * 1e6 : 0.0, r.ok ? "" : "(incomplete!)");
    (void)records;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned records = 0;
    bool paced = true, window = false;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--records") && i + 1 < argc) records = (unsigned)std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--skip-paced")) paced = false;
        else if (!std::strcmp(argv[i], "--window")) window = true;
    }
    if (records == 0) records = window ? 5000 : MaxSamples;
    if (records > (unsigned)MaxSamples) records = MaxSamples;
    char folder[] = "/tmp/zeb-bench-XXXXXX";
    if (!mkdtemp(folder)) return 2;
    setenv("ZEB_SETTINGS", (std::string(folder) + "/settings.ini").c_str(), 1);
    if (window) {
        int code = WindowMain(argc, argv, records);
        std::string cleanup = std::string("rm -rf '") + folder + "'";
        return std::system(cleanup.c_str()) == 0 ? code : 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!PlatformInit(argc, argv)) return 2;
    ScriptMessageBoxes(true);
    LoadSettings();
    std::wcscpy(appSettings.comPort, L"COM1:");
    appSettings.timeOutMs = 200;
    appSettings.tryOuts = 3;
    long peakAtStart = PeakKb();
    CreateStore(3);

    std::string count = std::to_string(records);
    std::vector<std::string> memory = {"--records", count, "--recordings", "12"};
    std::printf("Readout of %u records from zeb-sim over a pseudo-terminal\n\n", records);
    std::printf("%-34s %8s %11s %14s %12s\n", "run", "records", "time", "rate", "CPU/record");
    Run core = ReadOut("(a) unpaced, no dialog", memory, false, records);
    PrintRun(core, records);
    long peakAfterCore = PeakKb();
    Run shown = ReadOut("(a) unpaced, dialog repainting", memory, true, records);
    PrintRun(shown, records);
    unsigned floorRecords = records < 20000 ? records : 20000;
    double floor = PtyFloor(floorRecords, false);
    std::printf("%-34s %8u %9.3f s %11.0f /s\n", "    floor: bare pty, unpaced", floorRecords, floor * floorRecords, 1 / floor);
    double simFloor = SimFloor(memory, floorRecords);
    std::printf("%-34s %8u %9.3f s %11.0f /s\n", "    floor: bare client and zeb-sim", floorRecords, simFloor * floorRecords,
                1 / simFloor);
    Run line = {"(b) paced at 115200 baud", false, 0, 0, 0};
    double pacedFloor = 0;
    if (paced) {
        std::vector<std::string> pacedMemory = memory;
        pacedMemory.push_back("--paced");
        line = ReadOut(line.name, pacedMemory, true, records);
        PrintRun(line, records);
        unsigned pacedFloorRecords = records < 2000 ? records : 2000;
        pacedFloor = PtyFloor(pacedFloorRecords, true);
        std::printf("%-34s %8u %9.3f s %11.0f /s\n", "    floor: bare pty, paced", pacedFloorRecords,
                    pacedFloor * pacedFloorRecords, 1 / pacedFloor);
        // zeb-cli on the same line, as a user runs it (5000 records at most:
        // it is a second program, not a second kind of readout).
        unsigned cliRecords = records < 5000 ? records : 5000;
        std::vector<std::string> cliMemory = {"--records", std::to_string(cliRecords), "--recordings", "12", "--paced"};
        double cli = ZebCliSeconds(cliMemory, folder);
        if (cli > 0) {
            std::printf("%-34s %8u %9.3f s %11.0f /s\n", "(b) paced, zeb-cli", cliRecords, cli, cliRecords / cli);
        } else {
            std::printf("(b) paced, zeb-cli: failed\n");
        }
    }

    // (c) One answer in a hundred damaged: each costs one repeat, not a time-out.
    std::vector<std::string> damaged = memory;
    damaged.insert(damaged.end(), {"--bad-checksum-every", "100"});
    Run hurt = ReadOut("(c) unpaced, 1 % damaged answers", damaged, true, records);
    PrintRun(hurt, records);
    Run hurtLine = {"(c) paced, 1 % damaged answers", false, 0, 0, 0};
    if (paced) {
        std::vector<std::string> pacedDamaged = damaged;
        pacedDamaged.push_back("--paced");
        unsigned some = records < 5000 ? records : 5000;
        std::vector<std::string> fewer = pacedDamaged;
        fewer[1] = std::to_string(some);
        hurtLine = ReadOut(hurtLine.name, fewer, true, some);
        PrintRun(hurtLine, some);
    }

    // (e) Through a USB-serial adapter that holds what it receives until its
    // latency timer ticks: the usual 16 ms and the 1 ms it can be set to,
    // beside a bare client on the same simulated adapter.
    struct Latency {
        const char* name;
        const char* ms;
        unsigned records;
        Run run;
        double bare;  // seconds per record of the bare client
    };
    Latency latencies[] = {{"(e) paced, USB latency 16 ms", "16", 600, {}, 0},
                           {"(e) paced, USB latency 1 ms", "1", 3000, {}, 0}};
    if (paced) {
        for (Latency& l : latencies) {
            unsigned n = records < l.records ? records : l.records;
            l.records = n;
            std::vector<std::string> options = {"--records", std::to_string(n), "--recordings", "12", "--paced",
                                                "--usb-latency", l.ms};
            l.run = ReadOut(l.name, options, true, n);
            PrintRun(l.run, n);
            l.bare = SimFloor(options, n);
            std::printf("%-34s %8u %9.3f s %11.0f /s\n", "    floor: bare client, same adapter", n, l.bare * n,
                        1 / l.bare);
        }
    }

    std::printf("\nPeak memory: %ld KB at start (Qt and the program), %ld KB after the readout (+%ld KB; "
                "the store itself is %zu KB)\n",
                peakAtStart, peakAfterCore, peakAfterCore - peakAtStart,
                (size_t)(records + 1) * sizeof(Sample) / 1024);
    double coreRate = core.samples / core.seconds;
    std::printf("Goal (a): >= 20000 records/s: %.0f records/s without, %.0f with the dialog -> %s\n", coreRate,
                shown.samples / shown.seconds, coreRate >= 20000 && shown.samples / shown.seconds >= 20000 ? "met" : "NOT met");
    std::printf("          the bare pty allows %.0f round trips/s on this machine now: the readout reaches %.0f %% of it\n",
                1 / floor, coreRate * floor * 100.0);
    std::printf("          a bare client gets %.0f records/s out of zeb-sim now: the readout reaches %.0f %% of it\n",
                1 / simFloor, coreRate * simFloor * 100.0);
    std::printf("          the readout's own CPU time (%.1f us/record) would allow %.0f records/s on a free line\n",
                core.cpu / core.samples * 1e6, core.samples / core.cpu);
    if (paced) {
        double limit = records * 25.0 * 10.0 / 115200.0;
        double over = (line.seconds / limit - 1.0) * 100.0;
        std::printf("Goal (b): within 5 %% of the line's limit %.2f s (%.3f ms/record): %.2f s (%.3f ms/record), "
                    "%+.1f %% -> %s\n",
                    limit, limit / records * 1e3, line.seconds, line.seconds / records * 1e3, over,
                    line.ok && over <= 5.0 ? "met" : "NOT met");
        std::printf("          the bare paced pty takes %.3f ms/record on this machine now: the readout is %+.1f %% of it\n",
                    pacedFloor * 1e3, (line.seconds / records / pacedFloor - 1.0) * 100.0);
    }
    double hurtRatio = (hurt.samples / hurt.seconds) / (shown.samples / shown.seconds);
    std::printf("Goal (c): >= 0.9 of the clean speed with 1 %% damaged answers: unpaced %.2f", hurtRatio);
    bool hurtMet = hurt.ok && hurtRatio >= 0.9;
    if (paced) {
        double pacedRatio = (hurtLine.samples / hurtLine.seconds) / (line.samples / line.seconds);
        std::printf(", paced %.2f", pacedRatio);
        hurtMet = hurtMet && hurtLine.ok && pacedRatio >= 0.9;
    }
    std::printf(" -> %s\n", hurtMet ? "met" : "NOT met");
    if (paced) {
        for (const Latency& l : latencies) {
            double rate = l.run.samples / l.run.seconds;
            std::printf("USB adapter, latency timer %s ms: %.0f records/s, %.2f of the line's limit, %.2f of the bare "
                        "client on it; a full memory (%u records) in %.0f s\n",
                        l.ms, rate, rate / (115200.0 / 250.0), rate * l.bare, (unsigned)MaxSamples, MaxSamples / rate);
        }
    }
    double repaint = RepaintCpuSeconds();
    std::printf("One refresh of the dialog's four figures (every 8 records): %.0f us CPU, %.1f us per record\n",
                repaint * 1e6, repaint * 1e6 / 8);
    std::string cleanup = std::string("rm -rf '") + folder + "'";
    bool latenciesOk = !paced || (latencies[0].run.ok && latencies[1].run.ok);
    return std::system(cleanup.c_str()) == 0 && core.ok && shown.ok && hurt.ok && (!paced || (line.ok && hurtLine.ok)) &&
                   latenciesOk
               ? 0
               : 1;
}
