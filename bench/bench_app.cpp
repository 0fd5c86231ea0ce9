// Start-up time and peak memory of the real zeb, run offscreen the way the
// README's pictures are made (--snapshot): (a) from exec until the first
// painted main window has been written out as a picture, and until the
// process has ended; (b) the peak resident memory of a start, and of a run
// that opens a .lov file of a full logger memory (65535 samples) and draws
// the graph of its largest recording.
//
//   bench_app [--runs N]
#include "bench/long_flight.h"
#include "files/files.h"
#include "model/store.h"
#include "settings/settings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

typedef std::chrono::steady_clock Clock;

struct AppRun {
    bool ok;              // exited with 0 and wrote its picture
    double pictureMs;     // exec until the picture file appeared
    double exitMs;        // exec until the process had ended
    double cpuMs;         // user + system time of the process
    long peakKb;          // its peak resident memory
};

std::string folder;

// A .lov file of a full logger memory.
bool WriteFullMemory(const std::string& path) {
    if (!FillLongFlight()) return false;
    std::wcscpy(appSettings.comPort, L"COM1:");
    std::wstring wide(path.begin(), path.end());
    return WriteLovFile(wide.c_str(), nullptr);
}

double MsSince(Clock::time_point begin) {
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

// Runs zeb with `args` and watches for the picture it writes.
AppRun RunApp(const std::vector<std::string>& args, const std::string& picture) {
    AppRun run = {false, 0, 0, 0, 0};
    unlink(picture.c_str());
    std::vector<std::string> all = {ZEB_APP_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    Clock::time_point begin = Clock::now();
    pid_t pid = fork();
    if (pid < 0) return run;
    if (pid == 0) {
        execv(ZEB_APP_PATH, argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage;
    struct stat st;
    for (;;) {
        if (run.pictureMs == 0 && stat(picture.c_str(), &st) == 0) run.pictureMs = MsSince(begin);
        pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) break;
        if (MsSince(begin) > 60000) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            return run;
        }
        timespec pause = {0, 100000};  // 0.1 ms
        nanosleep(&pause, nullptr);
    }
    run.exitMs = MsSince(begin);
    run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    run.peakKb = usage.ru_maxrss;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && stat(picture.c_str(), &st) == 0 && st.st_size > 0;
    if (run.pictureMs == 0) run.pictureMs = run.exitMs;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Median figures of `runs` runs after one that warms the file caches.
bool Measure(const char* what, const std::vector<std::string>& args, const std::string& picture, int runs) {
    std::vector<double> pictures, exits, cpus;
    long peak = 0;
    for (int i = 0; i <= runs; i++) {
        AppRun r = RunApp(args, picture);
        if (!r.ok) {
            std::printf("%-44s FAILED (zeb did not end well or wrote no picture)\n", what);
            return false;
        }
        if (i == 0) continue;
        pictures.push_back(r.pictureMs);
        exits.push_back(r.exitMs);
        cpus.push_back(r.cpuMs);
        peak = std::max(peak, r.peakKb);
    }
    std::printf("%-44s %9.1f ms %9.1f ms %9.1f ms %9ld KB\n", what, Median(pictures), Median(exits), Median(cpus), peak);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 10;
    for (int i = 1; i < argc; i++) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    }
    char dir[] = "/tmp/zeb-bench-XXXXXX";
    if (!mkdtemp(dir)) return 2;
    folder = dir;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("ZEB_SETTINGS", (folder + "/settings.ini").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);  // Qt asks for one; the folder is private
    std::string lov = folder + "/full.lov";
    if (!WriteFullMemory(lov)) {
        std::fprintf(stderr, "bench_app: cannot write %s\n", lov.c_str());
        return 1;
    }
    std::string picture = folder + "/screen.png";
    std::printf("zeb offscreen, median of %d runs (peak memory: the largest)\n\n", runs);
    std::printf("%-44s %12s %12s %12s %12s\n", "run", "to picture", "to exit", "CPU", "peak RSS");
    bool ok = Measure("start-up: first painted main window", {"--snapshot", picture}, picture, runs);
    ok = Measure("full store: open 65535 samples, graph", {"--snapshot", picture, "--file", lov, "--steps", "1100 1240"},
                 picture, runs) && ok;
    std::printf("\nThe store of 65535 samples itself: %zu KB\n", (size_t)(MaxSamples + 1) * sizeof(Sample) / 1024);
    std::string cleanup = "rm -rf '" + folder + "'";
    return std::system(cleanup.c_str()) == 0 && ok ? 0 : 1;
}
