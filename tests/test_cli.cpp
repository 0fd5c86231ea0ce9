// zeb-cli as scripts and users run it: the real program against zeb-sim on a
// pseudo-terminal, its output, its exit codes, and files that must equal what
// the app's own readout, writers and graph produce.
#include "files/files.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/file_limit.h"
#include "tests/support/file_text.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern char** environ;

namespace {

const char* const Fast[] = {"--timeout", "20", "--tries", "1"};

struct CliRun {
    int pid = 0;
    int outFd = -1;    // standard output
    int errFd = -1;    // standard error (the terminal's master side for a terminal run)
    int inFd = -1;     // standard input (the same master for a terminal run)
};

struct CliResult {
    int code = -1;       // exit code, or -1 when ended by a signal
    int signal = 0;      // the signal that ended it
    std::string out;     // standard output
    std::string err;     // standard error (terminal runs: all the terminal saw)
};

std::string TestDir() {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    return dir ? dir : "/tmp";
}

std::string TestPath(const std::string& name) { return TestDir() + "/" + name; }

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// Test paths are plain ASCII.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Opens a pseudo-terminal; returns the master and the slave's path.
int OpenTerminal(std::string* slavePath) {
    int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    *slavePath = ptsname(master);
    return master;
}

// Starts zeb-cli. With `terminal` its standard input and error are a
// pseudo-terminal (the master stays with the test); otherwise standard input
// is empty and both outputs are pipes.
CliRun StartCli(const std::vector<std::string>& args, bool terminal = false) {
    CliRun run;
    int out[2], err[2] = {-1, -1};
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string slave;
    if (terminal) {
        run.errFd = run.inFd = OpenTerminal(&slave);
        EXPECT_GE(run.errFd, 0);
        posix_spawn_file_actions_addopen(&actions, 0, slave.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 2);
    } else {
        EXPECT_EQ(pipe2(err, O_CLOEXEC), 0);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        run.errFd = err[0];
    }
    std::vector<std::string> all = {ZEB_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, ZEB_CLI_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (err[1] >= 0) close(err[1]);
    run.pid = pid;
    run.outFd = out[0];
    return run;
}

// Collects both outputs until the program ends (at most 20 s).
CliResult FinishCli(CliRun& run) {
    CliResult result;
    int fds[2] = {run.outFd, run.errFd};
    std::string* sinks[2] = {&result.out, &result.err};
    for (int waited = 0; (fds[0] >= 0 || fds[1] >= 0) && waited < 20000;) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        if (poll(p, 2, 100) == 0) {
            waited += 100;
            continue;
        }
        for (int i = 0; i < 2; i++) {
            if (fds[i] < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            ssize_t n = read(fds[i], buffer, sizeof buffer);
            if (n > 0) sinks[i]->append(buffer, (size_t)n);
            else fds[i] = -1;  // EOF, or EIO once the terminal's last user has gone
        }
    }
    int status = 0;
    if (fds[0] >= 0 || fds[1] >= 0) {
        ADD_FAILURE() << "zeb-cli did not end";
        kill(run.pid, SIGKILL);
    }
    waitpid(run.pid, &status, 0);
    close(run.outFd);
    close(run.errFd);
    if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

CliResult RunCli(const std::vector<std::string>& args) {
    CliRun run = StartCli(args);
    return FinishCli(run);
}

// The global options that point zeb-cli at the simulator, quickly.
std::vector<std::string> AtSim(const SimRun& sim, std::vector<std::string> args) {
    std::vector<std::string> all = {"--port", sim.device};
    all.insert(all.end(), std::begin(Fast), std::end(Fast));
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream s(text);
    std::string line;
    while (std::getline(s, line)) lines.push_back(line);
    return lines;
}

// The save time "DD.MM.YYYY, hh:mm:ss" is the only part of a .lov file that
// differs between two saves of the same recordings.
std::string MaskSaveTimes(const std::string& bytes) {
    static const std::regex saveTime("[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}");
    return std::regex_replace(bytes, saveTime, "<save time>");
}

size_t CountOf(const std::vector<std::string>& requests, const std::string& request) {
    return (size_t)std::count(requests.begin(), requests.end(), request);
}

// A store of three recordings with distinct curves, saved as a .lov file.
std::string WriteSampleLov(const std::string& name) {
    StartStore();
    for (uint8_t rec = 1; rec <= 3; rec++) {
        AppendRecording(rec, 150 + 100 * rec, [rec](int i, RecordValues& v) {
            v.rxVoltage = (uint16_t)(480 + i % 20);
            v.voltage = (int16_t)(1200 - i * rec);
            v.current = 100 * rec + (i % 50) * 10;
            v.rpm = (uint32_t)(i * 40 * rec);
            v.altitude = (int16_t)(i * 3);
            v.analog[0] = (int16_t)(200 + i);
            v.analog[1] = (int16_t)(-50 + i / 2);
            v.analog[2] = rec == 2 ? -1000 : 250;
        });
    }
    std::string path = TestPath(name);
    EXPECT_TRUE(WriteLovFile(Wide(path).c_str(), nullptr));
    return path;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sampleStore.samples) CreateStore(3);
        LoadSettings();
        UseLinkTiming(20, 2);
        ClearRecordedMessageBoxes();
    }
    void TearDown() override { StopSim(sim); }
    SimRun sim;
};

}  // namespace

// ---------------------------------------------------------------------------
// Command line

TEST_F(Cli, BadArgumentsAreUsageErrorsAndReachNoLogger) {
    ASSERT_TRUE(StartSim(sim));
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"status", "extra"},
        {"--timeout", "0", "status"},
        {"--port", "LPT1", "status"},
        {"--port", "COM1:=", "status"},
        {"--port"},
        {"--bogus", "status"},
        {"status", "--yes"},
        {"readout"},
        {"set"},
        {"set", "--yes", "rate=3s"},
        {"set", "--yes", "autostart-time=33"},
        {"set", "--yes", "speed=1"},
        {"set", "--yes", "rate=1s", "rate=2s"},
        {"set", "--yes", "rx-start=rx", "autostart-time=30"},
        {"set", "rate=1s"},  // no terminal to ask, no --yes
        {"clear"},
        {"--csv-format", "fr", "convert", "a.lov", "b.csv"},
        {"plot", "a.lov", "b.png", "--scale", "9"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::vector<std::string> all = {"--port", sim.device};
        all.insert(all.end(), args.begin(), args.end());
        CliResult r = RunCli(all);
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        EXPECT_EQ(r.code, 2) << shown << r.err;
        EXPECT_NE(r.err, "") << shown;
        EXPECT_EQ(r.out, "") << shown;
    }
    EXPECT_TRUE(SimRequests(sim).empty());
}

// The forms zeb takes reach the logger from zeb-cli too, whatever the number.
TEST_F(Cli, PortTakesNamesBeyondTheSettings) {
    ASSERT_TRUE(StartSim(sim));
    for (const std::string& port : {"COM10:=" + sim.device, "com2:=" + sim.device}) {
        std::vector<std::string> args = {"--port", port};
        args.insert(args.end(), std::begin(Fast), std::end(Fast));
        args.push_back("status");
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 0) << port << "\n" << r.err;
    }
    // A bare name beyond the settings' is the port its [Ports] entry names,
    // as a USB adapter on COM10 of a Windows machine is reached there.
    ASSERT_TRUE(StoreWriteText(L"Ports", L"COM10:", Wide(sim.device).c_str()));
    for (const char* port : {"COM10", "com10:"}) {
        std::vector<std::string> args = {"--port", port};
        args.insert(args.end(), std::begin(Fast), std::end(Fast));
        args.push_back("status");
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 0) << port << "\n" << r.err;
    }
    ASSERT_TRUE(StoreWriteText(L"Ports", L"COM10:", L""));
}

TEST_F(Cli, HelpForEveryCommand) {
    CliResult general = RunCli({"--help"});
    EXPECT_EQ(general.code, 0);
    for (const char* command : {"status", "set", "clear", "start", "stop", "readout", "live", "convert", "info", "plot", "stats"}) {
        EXPECT_NE(general.out.find(std::string(" ") + command + " "), std::string::npos) << command;
        CliResult own = RunCli({command, "--help"});
        EXPECT_EQ(own.code, 0) << command;
        EXPECT_EQ(own.out.rfind("Aufruf: zeb-cli", 0), 0u) << command;
        EXPECT_NE(own.out.find(std::string(" ") + command), std::string::npos) << command;
    }
    CliResult set = RunCli({"help", "set"});
    EXPECT_EQ(set.code, 0);
    EXPECT_NE(set.out.find("rx-start=off|on|rx|1.1ms..1.9ms"), std::string::npos);
}

// ---------------------------------------------------------------------------
// Talking to the logger

TEST_F(Cli, StatusPrintsStatusTextAndSettingsAsSetTakesThem) {
    ASSERT_TRUE(StartSim(sim, {"--records", "2590", "--settings", "5,3,0x8C,0x0F,0x9E,3,2", "--serial", "815"}));
    CliResult r = RunCli(AtSim(sim, {"status"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Speicher 10% Firmware v1.05 (SN815)\n"
              "rate=2s\nblades=3\nautostart-current=12A\nautostart-time=30s\nrx-start=off\nsensor=20A\n"
              "a1-mode=speed250\n");
    std::vector<std::string> requests = SimRequests(sim, 2);
    EXPECT_EQ(requests.front(), "54");
    EXPECT_EQ(requests.back(), "C0 03 01 00 00 00 00 00 00 00 00 00 00 00 04");
}

TEST_F(Cli, UnreachableOrWrongLoggerExitsOneWithTheStatusText) {
    struct Case {
        std::vector<std::string> simOptions;
        std::vector<std::string> commands;  // the commands that meet the fault
        std::string text;
    };
    const Case cases[] = {
        {{"--silent"}, {"start", "readout"}, "Kein UniLog gefunden!\n"},
        {{"--answer-w"}, {"stop", "set", "clear", "live"}, "UniLog nicht bereit!\n"},
        {{"--bad-checksum", "status"}, {"status", "set", "readout"}, "Verbindungsfehler!\n"},
        {{"--missing-byte", "status"}, {"status", "readout"}, "Keine Antwort!\n"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(StartSim(sim, c.simOptions));
        for (const std::string& command : c.commands) {
            std::vector<std::string> args = {command};
            if (command == "readout") args.push_back(TestPath("never.lov"));
            if (command == "set") args = {"set", "--yes", "blades=3"};
            if (command == "clear") args.push_back("--yes");
            CliResult r = RunCli(AtSim(sim, args));
            EXPECT_EQ(r.code, 1) << command << " " << c.text;
            EXPECT_EQ(r.err, c.text) << command;
        }
        EXPECT_FALSE(FileExists(TestPath("never.lov")));
    }
    CliResult gone = RunCli({"--port", TestPath("no-such-device"), "--timeout", "20", "status"});
    EXPECT_EQ(gone.code, 1);
    EXPECT_NE(gone.err.find("ComPort-Open Fehler!"), std::string::npos) << gone.err;
    EXPECT_NE(gone.err.find(TestPath("no-such-device")), std::string::npos) << gone.err;
    // A port that another program holds (here its lock) says so, and which it is.
    ASSERT_TRUE(StartSim(sim));
    int other = open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    CliResult held = RunCli(AtSim(sim, {"status"}));
    close(other);
    EXPECT_EQ(held.code, 1);
    EXPECT_NE(held.err.find("ComPort-Open Fehler! (belegt)\n"), std::string::npos) << held.err;
    EXPECT_NE(held.err.find(sim.device), std::string::npos) << held.err;
}

// A settings file that is no file of the disk is passed over: zeb-cli runs
// with the defaults instead of waiting for a FIFO's writer or reading
// /dev/zero for ever.
TEST_F(Cli, ASettingsFileThatIsNoFileOfTheDiskIsPassedOver) {
    ASSERT_TRUE(StartSim(sim));
    std::string fifo = TestPath("settings-fifo.ini"), zero = TestPath("settings-zero.ini");
    std::remove(fifo.c_str());
    std::remove(zero.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    for (const std::string& settings : {fifo, zero}) {
        std::vector<std::string> args = AtSim(sim, {"status"});
        args.insert(args.begin(), {"--settings", settings});
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 0) << settings << ": " << r.err;
        EXPECT_EQ(r.out.compare(0, 9, "Speicher "), 0) << r.out;
    }
    std::remove(fifo.c_str());
    std::remove(zero.c_str());
}

TEST_F(Cli, SetChangesOnlyTheGivenKeys) {
    ASSERT_TRUE(StartSim(sim, {"--settings", "2,2,0x85,0x8F,0,0,3"}));
    CliResult r = RunCli(AtSim(sim, {"set", "--yes", "rate=1 s", "autostart-time=30s", "sensor=400A"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Einstellungen gesetzt.\n");
    // The autostart switches the receiver start off but keeps its pulse width.
    EXPECT_EQ(SimRequests(sim).back(), "C0 03 02 04 02 85 0F 9E 02 03 00 00 00 00 42");

    ClearSimRequests(sim);
    r = RunCli(AtSim(sim, {"set", "--yes", "rx-start=1,9ms", "a1-mode=Millivolt"}));
    EXPECT_EQ(r.code, 0) << r.err;
    // Now the receiver start switches both autostarts off.
    EXPECT_EQ(SimRequests(sim).back(), "C0 03 02 04 02 05 93 1E 02 01 00 00 00 00 C4");

    ClearSimRequests(sim);
    r = RunCli(AtSim(sim, {"set", "--yes", "rate=1s", "blades=2"}));
    EXPECT_EQ(r.out, "Einstellungen unverändert.\n");
    for (const std::string& request : SimRequests(sim)) EXPECT_NE(request.rfind("C0 03 02", 0), 0u) << request;

    // Switching the receiver start off takes the time autostart along, as in
    // the setup dialog; the current autostart stays.
    ASSERT_TRUE(StartSim(sim, {"--settings", "2,2,0x85,0x93,0x9E,0,3"}));
    r = RunCli(AtSim(sim, {"set", "--yes", "rx-start=off"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(SimRequests(sim).back(), "C0 03 02 02 02 85 13 1E 00 03 00 00 00 00 C2");

    ASSERT_TRUE(StartSim(sim, {"--ack-byte", "0x55"}));
    r = RunCli(AtSim(sim, {"set", "--yes", "blades=4"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Übertragungsfehler!\n");
}

TEST_F(Cli, SetAndClearAskOnATerminal) {
    ASSERT_TRUE(StartSim(sim));
    struct Case {
        std::vector<std::string> args;
        std::string answer;
        std::string frameStart;  // the frame that changes the logger
        bool sent;
    };
    const Case cases[] = {
        {{"set", "blades=5"}, "n\n", "C0 03 02", false},
        {{"set", "blades=5"}, "j\n", "C0 03 02", true},
        {{"clear"}, "\n", "C0 03 03", false},
        {{"clear"}, "ja\n", "C0 03 03", true},
    };
    for (const Case& c : cases) {
        ClearSimRequests(sim);
        CliRun run = StartCli(AtSim(sim, c.args), true);
        // The question comes before anything is changed.
        std::string seen;
        for (int waited = 0; seen.find("[j/N]") == std::string::npos && waited < 5000; waited += 10) {
            char buffer[256];
            pollfd p = {run.errFd, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                ssize_t n = read(run.errFd, buffer, sizeof buffer);
                if (n > 0) seen.append(buffer, (size_t)n);
            }
        }
        EXPECT_NE(seen.find("wirklich"), std::string::npos) << seen;
        ASSERT_EQ(write(run.inFd, c.answer.data(), c.answer.size()), (ssize_t)c.answer.size());
        CliResult r = FinishCli(run);
        EXPECT_EQ(r.code, 0) << seen << r.err;
        bool sent = false;
        for (const std::string& request : SimRequests(sim)) sent = sent || request.rfind(c.frameStart, 0) == 0;
        EXPECT_EQ(sent, c.sent) << c.args[0] << " " << c.answer;
    }
}

TEST_F(Cli, ClearStartAndStopSendTheirCommands) {
    ASSERT_TRUE(StartSim(sim));
    CliResult r = RunCli(AtSim(sim, {"clear", "--yes"}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "Löschinfo im UniLog gesetzt.\n");
    EXPECT_EQ(SimRequests(sim).back(), "C0 03 03 00 00 00 00 00 00 00 00 00 00 00 06");
    // 'S' and 's' get no answer, so zeb-cli may end before the simulator has
    // logged them: each command's log is waited for, up to its letter.
    for (const auto& [command, letter] : {std::make_pair("start", "53"), std::make_pair("stop", "73")}) {
        ClearSimRequests(sim);
        EXPECT_EQ(RunCli(AtSim(sim, {command})).code, 0);
        std::vector<std::string> log = SimRequests(sim);
        for (int waited = 0; std::count(log.begin(), log.end(), letter) == 0 && waited < 1000; waited += 10) {
            usleep(10000);
            log = SimRequests(sim);
        }
        std::string all;
        for (const std::string& l : log) all += " " + l;
        ASSERT_FALSE(log.empty()) << command;
        EXPECT_EQ(log.back(), letter) << command << ": the simulator received" << all;
    }

    ASSERT_TRUE(StartSim(sim, {"--ack-byte", "0x00"}));
    r = RunCli(AtSim(sim, {"clear", "--yes"}));
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "Fehler bei Löschung!\n");
}

TEST_F(Cli, LivePrintsAHeaderAndOneLineOfEightValuesPerPoll) {
    ASSERT_TRUE(StartSim(sim, {"--sensor-flags", "0x30"}));
    CliResult r = RunCli(AtSim(sim, {"live", "--count", "3"}));
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "RX-Spannung (V)\tSpannung (V)\tStrom (A)\tDrehzahl\tHöhe (m)\tTemp. (°C)\tServoimpuls (ms)\tA3 Temp");
    const std::regex values("([-0-9.]+|%)(\t([-0-9.]+|%)){7}");
    for (size_t i = 1; i < lines.size(); i++) EXPECT_TRUE(std::regex_match(lines[i], values)) << lines[i];
    EXPECT_EQ(r.err, "3 Abfragen (0% Fehler)\n");
    EXPECT_EQ(CountOf(SimRequests(sim), "76"), 3u);

    // Polls without a valid record keep the rhythm and show it.
    ASSERT_TRUE(StartSim(sim, {"--bad-checksum", "live"}));
    r = RunCli(AtSim(sim, {"live", "--count", "2"}));
    EXPECT_EQ(r.code, 1);
    lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1], "-\t-\t-\t-\t-\t-\t-\t-");
    EXPECT_EQ(r.err, "2 Abfragen (100% Fehler)\n");

    // A byte too many in every answer is thrown away before the next poll.
    ASSERT_TRUE(StartSim(sim, {"--extra-byte", "live"}));
    r = RunCli(AtSim(sim, {"live", "--count", "8"}));
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "8 Abfragen (0% Fehler)\n");
}

// ---------------------------------------------------------------------------
// Readout

// What the readout that "Daten einlesen" runs, followed by the writer that
// "Speichern" chooses, writes for the memory the simulator holds. The port is
// given back for the next run.
std::string AppReadout(const std::string& name) {
    EXPECT_EQ(ReadOutMemory(nullptr, ReadoutWatch{}), ReadoutComplete);
    ClosePort();
    std::wstring path = Wide(TestPath(name));
    EXPECT_TRUE(NameSelectsLov(path.c_str()) ? WriteLovFile(path.c_str(), nullptr) : WriteCsvFile(path.c_str(), nullptr));
    return ReadFileText(TestPath(name));
}

// Files are compared whole; a difference is reported by where it starts, not
// by printing megabytes.
::testing::AssertionResult SameBytes(const std::string& a, const std::string& b) {
    if (a == b) return ::testing::AssertionSuccess();
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) at++;
    return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << ", first difference at byte " << at;
}

TEST_F(Cli, ReadoutSavesWhatTheAppsReadoutSaves) {
    ASSERT_TRUE(StartSim(sim, {"--records", "700", "--recordings", "3", "--non-data-at", "100"}));
    CliResult r = RunCli(AtSim(sim, {"readout", TestPath("cli.lov")}));
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "700 Datensätze in 3 Aufzeichnungen gespeichert: " + TestPath("cli.lov") + "\n");
    EXPECT_EQ(r.err, "");  // no terminal, so no progress bar
    // The app reads out ("Einlesen", "Daten einlesen", "OK") and saves ("Speichern").
    std::string command = std::string(ZEB_APP_PATH) + " --snapshot '" + TestPath("readout.png") + "' --port COM1:=" +
                          sim.device + " --file '" + TestPath("app.lov") + "' --steps '1210 4016 1 1110' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // It gave the port back: a terminal left in exclusive use would refuse
    // every later program of a user who is not root.
    int line = open(sim.device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(line, 0);
    int exclusive = -1;
    EXPECT_EQ(ioctl(line, TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0);
    close(line);
    std::string app = ReadFileText(TestPath("app.lov"));
    EXPECT_EQ(app.size(), 150u + 3 * 736 + 700 * 32 + 4);
    EXPECT_TRUE(SameBytes(MaskSaveTimes(ReadFileText(TestPath("cli.lov"))), MaskSaveTimes(app)));

    for (const char* format : {"de", "en"}) {
        std::string name = std::string("cli-") + format + ".csv";
        r = RunCli(AtSim(sim, {"--csv-format", format, "readout", TestPath(name)}));
        EXPECT_EQ(r.code, 0) << r.err;
        appSettings.germanCsv = std::string(format) == "de";
        EXPECT_TRUE(SameBytes(ReadFileText(TestPath(name)), AppReadout(std::string("app-") + format + ".csv"))) << format;
    }
}

TEST_F(Cli, ReadoutShowsProgressOnlyOnATerminal) {
    ASSERT_TRUE(StartSim(sim, {"--records", "200"}));
    CliRun run = StartCli(AtSim(sim, {"readout", TestPath("bar.lov")}), true);
    CliResult r = FinishCli(run);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.err.find("\r[##############] 100%  200/200 Datensätze  4 Aufzeichnungen"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("  8/200 Datensätze"), std::string::npos) << r.err;
}

// The progress line in an 80-column console: each update rewrites it in
// place (79 columns at most, with the figures of a long memory at 10 s a
// record), at most ten times a second, and one recording reads as one.
TEST_F(Cli, ProgressLineFitsTheConsoleAndKeepsItsPace) {
    const struct {
        const char* what;
        std::vector<std::string> sim;
        std::string last;   // the final progress line ends so
        std::string saved;  // and the line on standard output begins so
    } cases[] = {
        {"long memory", {"--records", "20000", "--recordings", "200", "--settings", "7,2,0,0,0,0,0"},
         "  20000/20000 Datensätze  200 Aufzeichnungen  198000.000 s", "20000 Datensätze in 200 Aufzeichnungen"},
        {"one recording", {"--records", "40", "--recordings", "1"}, "  40/40 Datensätze  1 Aufzeichnung  9.750 s",
         "40 Datensätze in 1 Aufzeichnung gespeichert"},
        {"one record", {"--records", "1", "--recordings", "1"}, "  1/1 Datensatz  1 Aufzeichnung  0.000 s",
         "1 Datensatz in 1 Aufzeichnung gespeichert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartSim(sim, c.sim));
        auto start = std::chrono::steady_clock::now();
        CliRun run = StartCli(AtSim(sim, {"readout", TestPath("pace.lov")}), true);
        CliResult r = FinishCli(run);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out.rfind(c.saved, 0), 0u) << r.out;
        std::vector<std::string> updates;
        std::stringstream lines(r.err.substr(0, r.err.find('\n')));
        for (std::string update; std::getline(lines, update, '\r');) {
            if (!update.empty()) updates.push_back(update);
        }
        ASSERT_FALSE(updates.empty()) << r.err;
        for (const std::string& update : updates) {
            // Columns are characters: an umlaut's second UTF-8 byte takes none.
            size_t columns = (size_t)std::count_if(update.begin(), update.end(), [](char b) { return (b & 0xC0) != 0x80; });
            EXPECT_LE(columns, 79u) << update;
        }
        std::string last = updates.back().substr(0, updates.back().find_last_not_of(' ') + 1);
        EXPECT_EQ(last.substr(last.size() - std::min(last.size(), c.last.size())), c.last) << last;
        EXPECT_LE(updates.size(), (size_t)(ms / 100) + 2) << "at most ten updates a second, in " << ms << " ms";
    }
}

TEST_F(Cli, ReadoutThatEndsEarlySavesWhatWasReadAndSaysSo) {
    ASSERT_TRUE(StartSim(sim, {"--records", "1000", "--silent-after", "300"}));
    CliResult r = RunCli(AtSim(sim, {"readout", TestPath("part.lov")}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Hinweis: Einlesen unvollständig: 300 von 1000 Datensätzen gelesen!\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("unvollständig"), r.err.rfind("unvollständig")) << "told once: " << r.err;
    ASSERT_TRUE(ReadLovFileNamed(Wide(TestPath("part.lov")).c_str(), nullptr));
    EXPECT_EQ(sampleStore.sampleCount, 300u);

    // Fifty damaged answers in a row: the readout's own message, and an empty
    // readout writes no file over one that may hold flights.
    ASSERT_TRUE(StartSim(sim, {"--zero-frames"}));
    std::ofstream(TestPath("keep.lov")) << "old flights";
    r = RunCli(AtSim(sim, {"readout", TestPath("keep.lov")}));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Hinweis: Einlesen wegen Verbindungsfehler abgebrochen!"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFileText(TestPath("keep.lov")), "old flights");

    // A file that cannot be written is found before the logger is asked.
    ClearSimRequests(sim);
    r = RunCli(AtSim(sim, {"readout", TestPath("no-dir/x.lov")}));
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("no-dir/x.lov"), std::string::npos);
    EXPECT_TRUE(SimRequests(sim).empty());
}

TEST_F(Cli, CtrlCEndsTheReadoutAndSavesWhatWasRead) {
    ASSERT_TRUE(StartSim(sim, {"--records", "3000", "--paced"}));
    CliRun run = StartCli(AtSim(sim, {"readout", TestPath("cut.lov")}));
    for (int waited = 0; CountOf(SimRequests(sim), "6C") < 40 && waited < 5000; waited += 20) usleep(20000);
    kill(run.pid, SIGINT);
    CliResult r = FinishCli(run);
    EXPECT_EQ(r.signal, SIGINT) << r.err;
    EXPECT_NE(r.err.find("abgebrochen"), std::string::npos) << r.err;
    ASSERT_TRUE(ReadLovFileNamed(Wide(TestPath("cut.lov")).c_str(), nullptr));
    EXPECT_GE(sampleStore.sampleCount, 40u);
    EXPECT_LT(sampleStore.sampleCount, 3000u);
    EXPECT_EQ(recordingIndex.firstSample[recordingIndex.recordingCount], sampleStore.sampleCount);
}

// A silent logger: the first Ctrl-C ends the handshake's tries (the try under
// way waits one time-out more, not the whole frame's limit of its read), the
// operation fails as after its last try, and the program ends as interrupted.
TEST_F(Cli, CtrlCEndsTheHandshakeTries) {
    const long timeOutMs = 400;
    const double readLimitMs = 25.0 * timeOutMs;  // as the try's read waits by itself
    const std::vector<std::vector<std::string>> commands = {
        {"status"}, {"start"}, {"live"}, {"readout", TestPath("never.lov")}, {"set", "--yes", "blades=3"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        ASSERT_TRUE(StartSim(sim, {"--silent"}));
        std::vector<std::string> args = {"--port", sim.device, "--timeout", std::to_string(timeOutMs), "--tries", "3"};
        args.insert(args.end(), command.begin(), command.end());
        auto start = std::chrono::steady_clock::now();
        CliRun run = StartCli(args);
        for (int waited = 0; SimRequests(sim).empty() && waited < 5000; waited += 20) usleep(20000);
        usleep(100000);
        kill(run.pid, SIGINT);
        CliResult r = FinishCli(run);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.signal, SIGINT) << r.err;
        EXPECT_EQ(r.err, "Kein UniLog gefunden!\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SimRequests(sim), std::vector<std::string>{"54"});
        EXPECT_LT(ms, readLimitMs / 2) << "the try's read ran to its own end";
        StopSim(sim);
    }
    EXPECT_FALSE(FileExists(TestPath("never.lov")));
}

// ---------------------------------------------------------------------------
// Files

TEST_F(Cli, ConvertRoundTrips) {
    std::string lov = WriteSampleLov("in.lov");
    CliResult r = RunCli({"convert", lov, TestPath("out.lov")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "1050 Datensätze in 3 Aufzeichnungen gespeichert: " + TestPath("out.lov") + "\n");
    EXPECT_TRUE(SameBytes(MaskSaveTimes(ReadFileText(TestPath("out.lov"))), MaskSaveTimes(ReadFileText(lov))));

    for (const char* format : {"de", "en"}) {
        std::string csv = TestPath(std::string("out-") + format + ".CSV");
        EXPECT_EQ(RunCli({"convert", lov, csv, "--csv-format", format}).code, 0);
        appSettings.germanCsv = std::string(format) == "de";
        ASSERT_TRUE(WriteCsvFile(Wide(TestPath("app.csv")).c_str(), nullptr));
        EXPECT_TRUE(SameBytes(ReadFileText(csv), ReadFileText(TestPath("app.csv")))) << format;
    }

    std::ofstream(TestPath("short.lov"), std::ios::binary) << ReadFileText(lov).substr(0, 3000);
    r = RunCli({"convert", TestPath("short.lov"), TestPath("never.csv")});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("Fehler: Daten konnte nicht gelesen werden !"), std::string::npos) << r.err;
    EXPECT_FALSE(FileExists(TestPath("never.csv")));
    r = RunCli({"convert", lov, TestPath("no-dir/x.lov")});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("Fehler: Daten konnte nicht geschrieben werden !"), std::string::npos) << r.err;
}

// zeb-cli writes by the extension alone: what it cannot name is refused, not
// written in a guessed format under a name that promises another.
TEST_F(Cli, TheExtensionChoosesTheFileOrRefusesTheName) {
    std::string lov = WriteSampleLov("names.lov");
    const struct {
        const char* out;
        int code;
        bool lov;  // written as LogView (else CSV), when written
    } cases[] = {
        {"a.Lov", 0, true}, {"a.CSV", 0, false}, {"a.txt", 0, false}, {"a.TXT", 0, false},
        {"tabelle.xlsx", 2, false}, {"tabelle.xls", 2, false}, {"ohne-endung", 2, false}, {"a.lov.bak", 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        std::string out = TestPath(c.out);
        std::remove(out.c_str());
        CliResult r = RunCli({"convert", lov, out});
        EXPECT_EQ(r.code, c.code) << r.err;
        if (c.code != 0) {
            EXPECT_EQ(r.err.rfind("zeb-cli: convert: AUS muss auf .lov, .csv oder .txt enden: " + out + "\n", 0), 0u) << r.err;
            EXPECT_FALSE(FileExists(out));
            continue;
        }
        std::string bytes = ReadFileText(out);
        EXPECT_EQ(bytes.compare(0, 4, std::string("\x86\0\0\0", 4)) == 0, c.lov) << "LogView's header";
    }
    // A readout into such a name is refused before the logger is asked.
    ASSERT_TRUE(StartSim(sim, {"--records", "10"}));
    CliResult r = RunCli(AtSim(sim, {"readout", TestPath("flug.xlsx")}));
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("readout: AUS muss auf .lov, .csv oder .txt enden"), std::string::npos) << r.err;
    EXPECT_TRUE(SimRequests(sim).empty());
}

// What the "Öffnen" box says of records with a wrong checksum, info and
// convert say on standard error; the file is read and converted all the same.
TEST_F(Cli, InfoAndConvertCountRecordsWithAWrongChecksum) {
    std::string lov = WriteSampleLov("checked.lov");
    const size_t recordsAt = 150 + 3 * 736;
    struct Damage {
        std::vector<size_t> records;
        std::string told;
    };
    // A console of 80 columns wraps a longer line at its edge: the note stays
    // within 79, the rest under the text.
    const Damage damages[] = {
        {{0, 17, 500}, "Hinweis: 3 Datensätze mit falscher Prüfsumme: die Werte sind nicht verlässlich!\n"},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 500},
         "Hinweis: 12 Datensätze mit falscher Prüfsumme: die Werte sind nicht\n"
         "         verlässlich!\n"},
    };
    for (const Damage& damage : damages) {
        std::string bytes = ReadFileText(lov);
        for (size_t j : damage.records) bytes[recordsAt + j * 32 + 9]++;
        std::string damaged = TestPath("damaged.lov");
        std::ofstream(damaged, std::ios::binary) << bytes;
        const std::vector<std::vector<std::string>> runs = {{"info", damaged}, {"convert", damaged, TestPath("d.csv")}};
        for (const std::vector<std::string>& args : runs) {
            SCOPED_TRACE(args[0] + " " + std::to_string(damage.records.size()));
            CliResult r = RunCli(args);
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, damage.told);
            EXPECT_FALSE(r.out.empty());
            std::vector<std::string> intact = args;
            intact[1] = lov;
            r = RunCli(intact);
            EXPECT_EQ(r.code, 0);
            EXPECT_EQ(r.err, "") << "an undamaged file says nothing";
        }
    }
}

TEST_F(Cli, AFailedConvertKeepsTheFileThatWasThere) {
    std::string lov = WriteSampleLov("big.lov");
    std::string target = TestPath("kept.csv");
    std::ofstream(target, std::ios::binary) << "the earlier flight\n";
    // Also under the shell's ulimit -f, whose signal would end the program.
    for (bool keepSignal : {false, true}) {
        SCOPED_TRACE(keepSignal ? "the limit's signal as the shell leaves it" : "the limit's signal ignored");
        CliResult r;
        {
            FileSizeLimit limit(4096, keepSignal);  // the CSV of 1050 samples is far larger
            r = RunCli({"convert", lov, target});
        }
        EXPECT_EQ(r.code, 3);
        EXPECT_NE(r.err.find("Fehler: Daten konnte nicht geschrieben werden !"), std::string::npos) << r.err;
        EXPECT_EQ(ReadFileText(target), "the earlier flight\n");
        EXPECT_TRUE(TemporaryFilesIn(TestDir()).empty());
    }
}

// Another user's link planted in a sticky folder for all (/tmp) is not
// followed: the save fails, says why, and the file it points at is kept.
TEST_F(Cli, ASaveRefusesAnotherUsersLinkInAFolderForAll) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    if (std::system("setpriv --help >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    std::string lov = WriteSampleLov("planted-in.lov");
    // Beside the test's own folder, which the other user may not enter.
    char folder[] = "/tmp/zeb-planted-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string sticky = folder;
    ASSERT_EQ(chmod(sticky.c_str(), 01777), 0);
    std::string notes = TestPath("notes.txt");
    std::ofstream(notes, std::ios::binary) << "my notes";
    std::string link = sticky + "/flight.lov";
    // The other user plants the link as themselves.
    ASSERT_EQ(std::system(("setpriv --reuid=4242 --regid=4242 --clear-groups ln -s '" + notes + "' '" + link + "'").c_str()), 0);
    for (const std::vector<std::string>& args : {std::vector<std::string>{"convert", lov, link},
                                                 std::vector<std::string>{"plot", lov, sticky + "/plot.png"}}) {
        if (args[0] == "plot") {
            unlink((sticky + "/plot.png").c_str());
            ASSERT_EQ(std::system(("setpriv --reuid=4242 --regid=4242 --clear-groups ln -s '" + notes + "' '" +
                                   sticky + "/plot.png'").c_str()), 0);
        }
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 3) << args[0];
        EXPECT_NE(r.err.find("Verweis eines anderen Benutzers"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadFileText(notes), "my notes");
    EXPECT_TRUE(TemporaryFilesIn(sticky).empty());
    EXPECT_EQ(std::system(("rm -rf '" + sticky + "'").c_str()), 0);
}

// What is not a regular file is refused at once, and names that are not
// UTF-8 are the names on the disk, byte for byte.
TEST_F(Cli, SpecialFilesAreRefusedAndNamesKeepTheirBytes) {
    std::string fifo = TestPath("pipe.lov");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const char* command : {"info", "convert", "plot"}) {
        std::vector<std::string> args = {command, fifo};
        if (std::string(command) != "info") args.push_back(TestPath(std::string(command) == "plot" ? "p.png" : "c.csv"));
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, 3) << command;
        EXPECT_NE(r.err.find("Daten konnte nicht gelesen werden"), std::string::npos) << r.err;
    }

    std::string lov = WriteSampleLov("utf8.lov");
    std::string latin1 = TestPath("Fl\xfcge.lov"), other = TestPath("\xe4.lov"), third = TestPath("\xf6.lov");
    EXPECT_EQ(RunCli({"convert", lov, latin1}).code, 0);
    EXPECT_EQ(RunCli({"convert", latin1, other}).code, 0);
    EXPECT_EQ(RunCli({"convert", lov, third, "--csv-format", "de"}).code, 0);
    EXPECT_TRUE(SameBytes(MaskSaveTimes(ReadFileText(latin1)), MaskSaveTimes(ReadFileText(lov))));
    EXPECT_TRUE(SameBytes(MaskSaveTimes(ReadFileText(other)), MaskSaveTimes(ReadFileText(lov))));
    EXPECT_TRUE(FileExists(third));
    EXPECT_FALSE(FileExists(TestPath("Fl\xef\xbf\xbdge.lov")));
    CliResult r = RunCli({"info", latin1});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(Lines(r.out)[0], latin1 + ": 3 Aufzeichnungen, 1050 Datensätze");
}

TEST_F(Cli, InfoShowsTheFiguresOfEveryRecording) {
    StartStore();
    AppendRecording(1, 3, [](int i, RecordValues& v) {
        v.timeMs = 1800000u * (uint32_t)i;  // the last sample at one hour
        v.current = 100 * (i + 1);
        v.rpm = i == 1 ? 200000 : 65000;
        v.analog[1] = i == 0 ? -1000 : 1500;
        v.sensorFlags = 0x30;
    });
    AppendRecording(6, 1, [](int, RecordValues& v) { v.rxVoltage = 291; });
    std::string lov = TestPath("info.lov");
    ASSERT_TRUE(WriteLovFile(Wide(lov).c_str(), nullptr));
    CliResult r = RunCli({"info", lov});
    EXPECT_EQ(r.code, 0) << r.err;
    std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * 14) << r.out;
    // The columns line up; what matters is what stands in them.
    for (std::string& line : lines) line = std::regex_replace(line, std::regex("^ +| +$"), "");
    for (std::string& line : lines) line = std::regex_replace(line, std::regex(" {2,}"), " | ");
    EXPECT_EQ(lines[0], lov + ": 2 Aufzeichnungen, 4 Datensätze");
    EXPECT_EQ(lines[2], "Aufzeichnung 1 (Aufz.Nr 1)");
    EXPECT_EQ(lines[3], "Datensätze | 3");
    EXPECT_EQ(lines[4], "Dauer (s) | 3600.000");
    EXPECT_EQ(lines[5], "Kapazität (mAh) | 2000.0");
    EXPECT_EQ(lines[6], "Minimum | Maximum");
    EXPECT_EQ(lines[8], "Spannung (V) | 0.00 | 0.00");
    EXPECT_EQ(lines[9], "Strom (A) | 1.00 | 3.00");
    EXPECT_EQ(lines[10], "Drehzahl | 65000 | 200000");
    EXPECT_EQ(lines[13], "Servoimpuls (ms) | -1.000 | 1.500");
    EXPECT_EQ(lines[16], "Aufzeichnung 2 (Aufz.Nr 6)");
    EXPECT_EQ(lines[21], "RX-Spg (V) | 2.91 | 2.91");

    EXPECT_EQ(RunCli({"info", TestPath("missing.lov")}).code, 3);

    // One recording is one "Aufzeichnung", one record one "Datensatz".
    StartStore();
    AppendRecording(1, 1, [](int, RecordValues&) {});
    ASSERT_TRUE(WriteLovFile(Wide(lov).c_str(), nullptr));
    r = RunCli({"info", lov});
    EXPECT_EQ(Lines(r.out)[0], lov + ": 1 Aufzeichnung, 1 Datensatz");
}

// The table of a span: the last recording whole by default, a part of any
// recording by seconds with both ends included, the same figures as the
// analysis window's table.
TEST_F(Cli, StatsPrintsTheTableOfASpan) {
    StartStore();
    AppendRecording(1, 3, [](int i, RecordValues& v) { v.current = 700 + 2 * i; });
    AppendRecording(4, 5, [](int i, RecordValues& v) {
        v.sensorFlags = 0xC0;
        v.rxVoltage = 500;
        v.voltage = 1000;
        v.current = 100 * i;
        v.rpm = 1000u * (uint32_t)i;
        v.altitude = (int16_t)(10 * i);
        v.analog[0] = (int16_t)(i == 0 ? -1000 : 200 + 2 * i);
        v.analog[1] = 150;
        v.analog[2] = 250;
    });
    std::string lov = TestPath("stats.lov");
    ASSERT_TRUE(WriteLovFile(Wide(lov).c_str(), nullptr));
    CliResult r = RunCli({"stats", lov});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "Kanal\tAnfang\tEnde\tMinimum\tMaximum\tMittelwert\n"
              "RX-Spg (V)\t5.00\t5.00\t5.00\t5.00\t5.00\n"
              "Spannung (V)\t10.00\t10.00\t10.00\t10.00\t10.00\n"
              "Strom (A)\t0.00\t4.00\t0.00\t4.00\t2.00\n"
              "Drehzahl\t0\t4000\t0\t4000\t2000\n"
              "Höhe (m)\t0.0\t4.0\t0.0\t4.0\t2.0\n"
              "Temp. (°C)\t%\t20.8\t20.2\t20.8\t20.5\n"
              "A2 Temp\t15.0\t15.0\t15.0\t15.0\t15.0\n"
              "Temp. Intern (°C)\t25.0\t25.0\t25.0\t25.0\t25.0\n"
              "Zeit (s)\t0.400\n"
              "Kapazität (mAh)\t0.28\n"
              "Energie (Wh)\t0.003\n"
              "Mittlere Leistung (W)\t20.00\n"
              "Spitzenleistung (W)\t40.00\n");
    struct Part {
        std::vector<std::string> args;
        const char* current;  // the line of "Strom (A)"
        const char* seconds;
    } parts[] = {
        {{"--recording", "2", "--from", "0.1", "--to", "0,3"}, "Strom (A)\t1.00\t3.00\t1.00\t3.00\t2.00", "Zeit (s)\t0.200"},
        {{"--from", "0.2", "--to", "0.2"}, "Strom (A)\t2.00\t2.00\t2.00\t2.00\t2.00", "Zeit (s)\t0.000"},
        {{"--from", "0.25"}, "Strom (A)\t3.00\t4.00\t3.00\t4.00\t3.50", "Zeit (s)\t0.100"},
        {{"--recording", "1", "--to", "0.1"}, "Strom (A)\t7.00\t7.02\t7.00\t7.02\t7.01", "Zeit (s)\t0.100"},
    };
    for (const Part& p : parts) {
        std::vector<std::string> args = {"stats", lov};
        args.insert(args.end(), p.args.begin(), p.args.end());
        r = RunCli(args);
        EXPECT_EQ(r.code, 0) << r.err;
        std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), 14u) << r.out;
        EXPECT_EQ(lines[3], p.current) << p.args[1];
        EXPECT_EQ(lines[9], p.seconds) << p.args[1];
    }
    struct Bad {
        std::vector<std::string> args;
        int code;
        const char* says;
    } bad[] = {
        {{"stats", lov, "--from", "0.3", "--to", "0.1"}, 2, "--from darf nicht nach --to liegen"},
        {{"stats", lov, "--from", "0.31", "--to", "0.39"}, 2, "liegt kein Datensatz"},
        {{"stats", lov, "--recording", "3"}, 2, "die Datei enthält 2 Aufzeichnungen"},
        {{"stats", lov, "--size", "800x450"}, 2, "--size gilt nicht für stats"},
        {{"stats", TestPath("missing.lov")}, 3, "Datei:"},
        {{"stats"}, 2, "stats: zu wenige Argumente"},
    };
    for (const Bad& b : bad) {
        r = RunCli(b.args);
        EXPECT_EQ(r.code, b.code) << b.args.back();
        EXPECT_NE(r.err.find(b.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The manual page sets every command's heading on one line.
TEST(CliManual, CommandHeadingsStayWhole) {
    std::string page = std::string(ZEB_SOURCE_DIR) + "/docs/man/zeb-cli.1.in";
    std::string out = TestDir() + "/zeb-cli.txt";
    std::string command = "groff -man -Tutf8 -P-cbou '" + page + "' > '" + out + "' 2>/dev/null";
    if (std::system("command -v groff >/dev/null 2>&1") != 0) GTEST_SKIP() << "groff is not installed";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text = ReadFileText(out);
    for (const char* heading : {"live [--count N]", "clear [--yes]", "readout OUT", "stats IN.lov [--recording R] [--from S] [--to S]"}) {
        EXPECT_NE(text.find(std::string("       ") + heading + "\n"), std::string::npos) << heading << "\n" << text;
    }
}

// The app's scripted run opens the file and the graph, as a user would.
std::string AppGraphPng(const std::string& lov, const std::string& png, const char* scale) {
    std::string command = std::string(ZEB_APP_PATH) + " --snapshot '" + png + "' --scale " + scale + " --file '" + lov +
                          "' --steps '1100 1240' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    return ReadFileText(png);
}

TEST_F(Cli, PlotAsDialogDrawsTheGraphAsTheAppDoes) {
    std::string lov = WriteSampleLov("plot.lov");
    for (const char* scale : {"1", "2"}) {
        std::string png = TestPath(std::string("cli-") + scale + ".png");
        CliResult r = RunCli({"plot", lov, png, "--as-dialog", "--scale", scale});
        EXPECT_EQ(r.code, 0) << r.err;
        std::string app = AppGraphPng(lov, TestPath(std::string("app-") + scale + ".png"), scale);
        EXPECT_GT(app.size(), 1000u);
        EXPECT_TRUE(SameBytes(ReadFileText(png), app)) << "scale " << scale;
    }

    // Another recording is drawn as the graph draws it after the display
    // options have chosen it.
    EXPECT_EQ(RunCli({"plot", lov, TestPath("first.png"), "--as-dialog", "--recording", "1"}).code, 0);
    ASSERT_TRUE(ReadLovFileNamed(Wide(lov).c_str(), nullptr));
    HWindow graph = OpenDialogForTest(FindDialogTemplate(GraphDialogId), nullptr, GraphDialogProc, 0);
    currentRecording = 0;
    InitGraphView(graph);
    RedrawPlot(graph);  // as the graph does when the display options chose another recording
    ASSERT_TRUE(SaveDeviceScreenPng(TestPath("first-app.png").c_str(), 1));
    SendMessageTo(graph, MsgClose, 0, 0);
    CloseTestDialog(graph);
    EXPECT_TRUE(SameBytes(ReadFileText(TestPath("first.png")), ReadFileText(TestPath("first-app.png"))));
    EXPECT_NE(ReadFileText(TestPath("first.png")), ReadFileText(TestPath("cli-1.png")));

    EXPECT_EQ(RunCli({"plot", lov, TestPath("x.png"), "--recording", "4"}).code, 2);
    EXPECT_EQ(RunCli({"plot", TestPath("missing.lov"), TestPath("x.png")}).code, 3);
    EXPECT_EQ(RunCli({"plot", lov, TestPath("no-dir/x.png")}).code, 3);
    StartStore();
    CloseRecordings();
    ASSERT_TRUE(WriteLovFile(Wide(TestPath("empty.lov")).c_str(), nullptr));
    CliResult empty = RunCli({"plot", TestPath("empty.lov"), TestPath("x.png")});
    EXPECT_EQ(empty.code, 3);
    EXPECT_NE(empty.err.find("keine Aufzeichnung"), std::string::npos);
    EXPECT_FALSE(FileExists(TestPath("x.png")));
}

// The plot alone: the whole last recording by default, PNG or SVG by the
// name, at the size asked; the time axis spans the recording (its third
// recording has 450 samples, 0 to 44.9 s).
TEST_F(Cli, PlotDrawsThePlotAloneAtTheSizeAsked) {
    std::string lov = WriteSampleLov("alone.lov");
    CliResult r = RunCli({"plot", lov, TestPath("alone.png")});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(PngSize(TestPath("alone.png")), std::make_pair(800, 450));
    r = RunCli({"plot", lov, TestPath("ALONE.SVG"), "--size", "800x400"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string svg = ReadFileText(TestPath("ALONE.SVG"));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"800\" height=\"400\" viewBox=\"0 0 800 400\""), std::string::npos);
    EXPECT_NE(svg.find(">0 s</text>"), std::string::npos);
    EXPECT_NE(svg.find(">40 s</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">50 s</text>"), std::string::npos);
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    r = RunCli({"plot", lov, TestPath("part.png"), "--recording", "1", "--from", "2,5", "--to", "10", "--size", "400x200",
                "--scale", "2"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(PngSize(TestPath("part.png")), std::make_pair(400, 200));
}

// The analysis picture at the size asked, its cursors and the table of
// their span in it; the third recording runs from 0 to 44.9 s.
TEST_F(Cli, PlotAnalyseDrawsTheAnalysisPicture) {
    std::string lov = WriteSampleLov("analyse.lov");
    CliResult r = RunCli({"plot", lov, TestPath("analyse.png"), "--analyse", "--size", "1024x600", "--cursors", "10,20.5"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    EXPECT_EQ(PngSize(TestPath("analyse.png")), std::make_pair(1024, 600));
    r = RunCli({"plot", lov, TestPath("analyse.svg"), "--analyse", "--cursors", "10,20.5", "--from", "5"});
    EXPECT_EQ(r.code, 0) << r.err;
    std::string svg = ReadFileText(TestPath("analyse.svg"));
    EXPECT_NE(svg.find("width=\"800\" height=\"450\""), std::string::npos);
    for (const char* text : {">Zeit A</text>", ">0:10.0</text>", ">0:20.5</text>", ">0:10.5</text>", ">Kanal</text>",
                             ">A</text>", ">B</text>", ">Zeit (m:ss)</text>"}) {
        EXPECT_NE(svg.find(text), std::string::npos) << text;
    }
    // The view starts at 5 s: no tick of the time axis before it.
    EXPECT_EQ(svg.find(">0:00</text>"), std::string::npos);
}

TEST_F(Cli, OnlyAPictureInTheRealFontStartsTheToolkit) {
    // A window system Qt cannot start: what does without it still works, to
    // the same bytes; what needs it says so.
    std::string lov = WriteSampleLov("toolkit.lov");
    ASSERT_TRUE(StartSim(sim));
    const std::vector<std::vector<std::string>> commands = {
        {"convert", lov, TestPath("toolkit.csv")},
        {"convert", lov, TestPath("toolkit-copy.lov")},
        {"info", lov},
        {"plot", lov, TestPath("toolkit.svg")},
        AtSim(sim, {"status"}),
    };
    std::vector<std::string> usual;
    for (const auto& c : commands) {
        CliResult r = RunCli(c);
        EXPECT_EQ(r.code, 0) << c[0] << ": " << r.err;
        usual.push_back(r.out + r.err + (c.size() > 2 ? MaskSaveTimes(ReadFileText(c[2])) : ""));
    }
    const char* given = std::getenv("QT_QPA_PLATFORM");
    std::string before = given ? given : "";
    setenv("QT_QPA_PLATFORM", "zeb-no-such-window-system", 1);
    for (size_t i = 0; i < commands.size(); i++) {
        const auto& c = commands[i];
        if (c.size() > 2) std::remove(c[2].c_str());
        CliResult r = RunCli(c);
        EXPECT_EQ(r.code, 0) << c[0] << ": " << r.err;
        EXPECT_TRUE(SameBytes(r.out + r.err + (c.size() > 2 ? MaskSaveTimes(ReadFileText(c[2])) : ""), usual[i])) << c[0];
    }
    CliResult png = RunCli({"plot", lov, TestPath("toolkit.png")});
    CliResult dialog = RunCli({"plot", lov, TestPath("toolkit-dialog.png"), "--as-dialog"});
    if (given) setenv("QT_QPA_PLATFORM", before.c_str(), 1);
    else unsetenv("QT_QPA_PLATFORM");
    EXPECT_NE(png.code, 0) << "a PNG in the real font needs the toolkit";
    EXPECT_NE(dialog.code, 0) << "so does the graph dialog";
}

TEST_F(Cli, PlotRefusesWhatItCannotDrawWithAGermanReason) {
    std::string lov = WriteSampleLov("refuse.lov");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {{"x.jpg"}, 2, "AUS muss auf .png oder .svg enden"},
        {{"x"}, 2, "AUS muss auf .png oder .svg enden"},
        {{"x.png", "--size", "800"}, 2, "--size braucht BREITExHÖHE"},
        {{"x.png", "--size", "0x0"}, 2, "--size braucht BREITExHÖHE"},
        {{"x.png", "--size", "99x450"}, 2, "--size braucht BREITExHÖHE"},
        {{"x.png", "--size", "800x99999"}, 2, "--size braucht BREITExHÖHE"},
        {{"x.png", "--size", "801x450", "--scale", "2"}, 2, "nicht durch --scale 2 teilbar"},
        {{"x.png", "--size", "150x100", "--scale", "2"}, 2, "weniger als 100x80"},
        {{"x.png", "--from", "abc"}, 2, "--from braucht Sekunden"},
        {{"x.png", "--to", "-3"}, 2, "--to braucht Sekunden"},
        {{"x.png", "--from", "10", "--to", "5"}, 2, "--from muss vor --to liegen"},
        {{"x.png", "--from", "10", "--to", "10"}, 2, "--from muss vor --to liegen"},
        {{"x.png", "--from", "500"}, 2, "kein Datensatz"},
        {{"x.png", "--as-dialog", "--size", "800x450"}, 2, "gelten nicht mit --as-dialog"},
        {{"x.svg", "--as-dialog"}, 2, "muss auf .png enden"},
        {{"x.png", "--cursors", "1,2"}, 2, "--cursors gilt nur mit --analyse"},
        {{"x.png", "--analyse", "--scale", "2"}, 2, "gelten nicht mit --analyse"},
        {{"x.png", "--analyse", "--as-dialog"}, 2, "gelten nicht mit --analyse"},
        {{"x.png", "--analyse", "--cursors", "12"}, 2, "--cursors braucht zwei Zeiten"},
        {{"x.png", "--analyse", "--from", "500"}, 2, "kein Datensatz"},
        {{"no-dir/x.png"}, 3, "Verzeichnis fehlt"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"plot", lov};
        std::string shown;
        for (const std::string& a : c.args) {
            args.push_back(&a == &c.args[0] ? TestPath(a) : a);
            shown += a + " ";
        }
        CliResult r = RunCli(args);
        EXPECT_EQ(r.code, c.code) << shown << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << r.err;
        EXPECT_FALSE(FileExists(TestPath(c.args[0]))) << shown;
    }
}
