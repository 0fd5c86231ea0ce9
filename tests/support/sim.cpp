// Starting, reading and stopping zeb-sim for the tests (see sim.h).
#include "tests/support/sim.h"

#include "link/serial_link.h"
#include "platform/serial.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

int simCounter = 0;

void Sleep(int ms) {
    timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

std::string NewLogPath() {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    std::string base = dir && *dir ? dir : "/tmp";
    return base + "/sim-" + std::to_string(getpid()) + "-" + std::to_string(++simCounter) + ".log";
}

// Reads the first line the simulator prints, waiting at most five seconds.
bool ReadFirstLine(int fd, std::string* line) {
    for (int waited = 0; waited < 5000;) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            waited += 100;
            continue;
        }
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) return false;
        if (c == '\n') return !line->empty();
        *line += c;
    }
    return false;
}

bool Spawn(SimRun& sim, const std::vector<std::string>& options, int* stdoutFd) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    std::vector<std::string> args = {ZEB_SIM_PATH, "--log", sim.logPath};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, ZEB_SIM_PATH, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (rc != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    sim.pid = pid;
    sim.stdinFd = in[1];
    *stdoutFd = out[0];
    return true;
}

void EndProcess(SimRun& sim) {
    if (sim.pid > 0) {
        kill(sim.pid, SIGTERM);
        int status = 0;
        int waited = 0;
        while (waitpid(sim.pid, &status, WNOHANG) == 0) {
            if (waited >= 3000) {
                ADD_FAILURE() << "zeb-sim did not end on SIGTERM";
                kill(sim.pid, SIGKILL);
                waitpid(sim.pid, &status, 0);
                break;
            }
            Sleep(5);
            waited += 5;
        }
    }
    if (sim.stdinFd >= 0) close(sim.stdinFd);
    sim.pid = 0;
    sim.stdinFd = -1;
}

}  // namespace

bool StartSim(SimRun& sim, const std::vector<std::string>& options, const wchar_t* portName) {
    StopSim(sim);
    sim.logPath = NewLogPath();
    std::remove(sim.logPath.c_str());
    int stdoutFd = -1;
    if (!Spawn(sim, options, &stdoutFd)) {
        ADD_FAILURE() << "cannot start " << ZEB_SIM_PATH;
        return false;
    }
    sim.device.clear();
    bool started = ReadFirstLine(stdoutFd, &sim.device);
    close(stdoutFd);
    if (!started) {
        ADD_FAILURE() << "zeb-sim printed no device path";
        EndProcess(sim);
        return false;
    }
    ClosePort();
    SerialOverridePort(portName, sim.device.c_str());
    std::wcsncpy(appSettings.comPort, portName, 5);
    appSettings.comPort[5] = L'\0';
    return true;
}

void StopSim(SimRun& sim) {
    ClosePort();
    EndProcess(sim);
}

void EndSimProcess(SimRun& sim) { EndProcess(sim); }

std::vector<std::string> SimRequests(const SimRun& sim, size_t atLeast) {
    std::vector<std::string> lines;
    for (int waited = 0;; waited += 5) {
        lines.clear();
        std::ifstream log(sim.logPath);
        std::string line;
        while (std::getline(log, line)) lines.push_back(line);
        if (lines.size() >= atLeast || waited >= 1000) return lines;
        Sleep(5);
    }
}

void ClearSimRequests(const SimRun& sim) {
    // The simulator appends, so cutting the file under it is safe.
    if (truncate(sim.logPath.c_str(), 0) != 0 && errno != ENOENT) ADD_FAILURE() << "cannot clear " << sim.logPath;
}

void UseLinkTiming(uint16_t timeOutMs, uint8_t tryOuts) {
    appSettings.timeOutMs = timeOutMs;
    appSettings.tryOuts = tryOuts;
}

std::string HexBytes(const uint8_t* data, int count) {
    std::string text;
    char hex[4];
    for (int i = 0; i < count; i++) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", data[i]);
        text += hex;
    }
    return text;
}
