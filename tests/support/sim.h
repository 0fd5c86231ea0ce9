// Runs zeb-sim, the simulated UniLog, for a test: starts it on a fresh
// pseudo-terminal with the options of the test, points a port name of the
// link at it, reads back the requests it received, and stops it.
//
//   SimRun sim;
//   ASSERT_TRUE(StartSim(sim, {"--records", "100", "--answer-w-first", "1"}));
//   UseLinkTiming(20, 3);
//   EXPECT_TRUE(QueryStatus(nullptr, 0));
//   EXPECT_EQ(SimRequests(sim, 3).back(), "C0 03 01 00 00 00 00 00 00 00 00 00 00 00 04");
//   StopSim(sim);  // also done safely twice
//
// The options are those of `zeb-sim --help`. A simulator whose test program
// dies ends by itself: its standard input is a pipe from the test (under
// Wine a socket).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SimRun {
    int pid = 0;           // process id; 0 when not running
    int stdinFd = -1;      // write end of its standard input
#ifdef _WIN32
    // Under Wine a Windows program can start a Unix one but hands it no pipe
    // and no process id: its standard input and output are loopback sockets,
    // and the end of its output shows that it has ended.
    uintptr_t input = ~(uintptr_t)0;
    uintptr_t output = ~(uintptr_t)0;
#endif
    std::string device;    // the pseudo-terminal it serves, e.g. "/dev/pts/7"
    std::string logPath;   // its request log (--log)
    std::wstring portName; // the port name mapped to its device
};

// Starts ZEB_SIM_PATH with `options` and a log file of its own, waits for its
// device path, closes the link's port (so the next command opens the new
// device) and maps `portName` to the device for this run; appSettings.comPort
// becomes `portName`. On failure a test failure is recorded and false returned.
bool StartSim(SimRun& sim, const std::vector<std::string>& options = {}, const wchar_t* portName = L"COM1:");
// Closes the link's port, then ends the simulator.
void StopSim(SimRun& sim);
// Ends the simulator but leaves the link's port open, as a logger that was
// unplugged: the next exchange finds a hung-up line.
// Both map the port name to a device that does not exist: the kernel hands an
// ended simulator's terminal number to the next one that asks, often another
// test program's, and a test that opened the port again would talk to it.
void EndSimProcess(SimRun& sim);

// The requests received so far, one entry each, as upper-case hex bytes
// separated by blanks: "54" for 'T', "C0 03 01 00 ... 04" for a frame.
// Waits up to a second for at least `atLeast` entries (requests that get no
// answer may still be on their way when the call comes).
std::vector<std::string> SimRequests(const SimRun& sim, size_t atLeast = 0);
// Forgets the requests logged so far.
void ClearSimRequests(const SimRun& sim);
// The name under which zeb-sim finds a file of the test (under Wine its Unix
// name; elsewhere the name itself).
std::string SimFilePath(const std::string& path);

// True in a Windows program that runs under Wine.
bool UnderWine();

// The link's time-out (ms) and handshake tries for fast tests (appSettings).
void UseLinkTiming(uint16_t timeOutMs, uint8_t tryOuts);
// Bytes as SimRequests writes them.
std::string HexBytes(const uint8_t* data, int count);
