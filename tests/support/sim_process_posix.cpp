// The simulator as a child process with pipes on its standard input and
// output (see sim_process.h).
#ifndef _WIN32
#include "tests/support/sim_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Passed to posix_spawn, so the simulator gets the test's environment.
extern char** environ;

namespace {

void Sleep(int ms) {
    // Splits milliseconds into seconds and nanoseconds: 1500 gives {1, 500000000}.
    timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    nanosleep(&ts, nullptr);
}

// Reads the first line the simulator prints, waiting at most five seconds.
bool ReadFirstLine(int fd, std::string* line) {
    // Reads one byte at a time, so nothing after the newline is taken. Only empty 100 ms polls
    // count toward the five seconds, and an empty first line, end of file or a read error count as
    // failure.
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

// args is taken by value because argv points into its strings. With O_CLOEXEC the child keeps only
// the ends that are dup2'd onto 0 and 1.
bool Spawn(SimRun& sim, std::vector<std::string> args, int* stdoutFd) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    args.insert(args.begin(), ZEB_SIM_PATH);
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
    // The parent drops the child's ends; without closing out[1], a simulator that exits before
    // printing would leave ReadFirstLine waiting instead of seeing end of file.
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

}  // namespace

bool SpawnSim(SimRun& sim, const std::vector<std::string>& args, std::string* firstLine) {
    int stdoutFd = -1;
    if (!Spawn(sim, args, &stdoutFd)) return false;
    bool started = ReadFirstLine(stdoutFd, firstLine);
    close(stdoutFd);
    // A simulator that started but printed no usable line is ended, so nothing is left running.
    if (!started) EndSimRun(sim);
    return started;
}

// Sends SIGTERM and checks every 5 ms; after 3000 ms it reports a failure, kills the process and
// waits for it. Resetting the fields makes a second call do nothing.
void EndSimRun(SimRun& sim) {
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

// On POSIX the pseudo-terminal path opens as it is, and files keep their names.
std::string SimDeviceForPort(const std::string& device) { return device; }

std::string SimFilePath(const std::string& path) { return path; }

bool UnderWine() { return false; }

#endif
