// Starting, reading and stopping zeb-sim for the tests (see sim.h).
#include "tests/support/sim.h"
#include "tests/support/sim_process.h"

#include "link/serial_link.h"
#include "platform/serial.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

// Counts the logs of this process; together with the pid it gives each run its own path, e.g. pid
// 4321 on its second start gets "/tmp/sim-4321-2.log".
int simCounter = 0;

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// ZEB_TEST_DIR is used only when it is set and not empty; otherwise the log goes to /tmp.
std::string NewLogPath() {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    std::string base = dir && *dir ? dir : "/tmp";
    return base + "/sim-" + std::to_string(getpid()) + "-" + std::to_string(++simCounter) + ".log";
}

}  // namespace

bool StartSim(SimRun& sim, const std::vector<std::string>& options, const wchar_t* portName) {
    // Ends any earlier run first, so one SimRun can be started again.
    StopSim(sim);
    sim.logPath = NewLogPath();
    // Removes a leftover log under the same name, so its requests are not read as this run's.
    std::remove(sim.logPath.c_str());
    std::vector<std::string> args = {"--log", SimFilePath(sim.logPath)};
    args.insert(args.end(), options.begin(), options.end());
    sim.device.clear();
    // The simulator's first line of output is taken as its device path.
    if (!SpawnSim(sim, args, &sim.device)) {
        ADD_FAILURE() << "cannot start " << ZEB_SIM_PATH << ", or it printed no device path";
        return false;
    }
    ClosePort();
    sim.portName = portName;
    SerialOverridePort(portName, SimDeviceForPort(sim.device).c_str());
    // wcsncpy leaves the copy unterminated when the name has five or more characters ("COM1:" has
    // exactly five), so index 5 is set by hand; longer names are cut.
    std::wcsncpy(appSettings.comPort, portName, 5);
    appSettings.comPort[5] = L'\0';
    return true;
}

namespace {

// Remaps the port name only if this run mapped one, and clears it, so a second call only ends the
// process.
void EndSimAndForgetItsDevice(SimRun& sim) {
    EndSimRun(sim);
    if (sim.portName.empty()) return;
    SerialOverridePort(sim.portName.c_str(), SimDeviceForPort("/nonexistent/zeb-sim-ended").c_str());
    sim.portName.clear();
}

}  // namespace

void StopSim(SimRun& sim) {
    ClosePort();
    EndSimAndForgetItsDevice(sim);
}

void EndSimProcess(SimRun& sim) { EndSimAndForgetItsDevice(sim); }

// Rereads the whole log every 5 ms until it has atLeast lines or about 1000 ms have passed, then
// returns whatever it has; atLeast 0 returns after the first read.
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
#ifdef _WIN32
    if (!std::ofstream(sim.logPath, std::ios::trunc)) ADD_FAILURE() << "cannot clear " << sim.logPath;
#else
    // A log the simulator has not yet created (ENOENT) already counts as cleared.
    if (truncate(sim.logPath.c_str(), 0) != 0 && errno != ENOENT) ADD_FAILURE() << "cannot clear " << sim.logPath;
#endif
}

void UseLinkTiming(uint16_t timeOutMs, uint8_t tryOuts) {
    appSettings.timeOutMs = timeOutMs;
    appSettings.tryOuts = tryOuts;
}

// The blank comes only before the second and later bytes: {0x54, 0xC0} gives "54 C0", and a count
// of 0 gives "". hex holds " XX" and its terminator.
std::string HexBytes(const uint8_t* data, int count) {
    std::string text;
    char hex[4];
    for (int i = 0; i < count; i++) {
        std::snprintf(hex, sizeof hex, i ? " %02X" : "%02X", data[i]);
        text += hex;
    }
    return text;
}
