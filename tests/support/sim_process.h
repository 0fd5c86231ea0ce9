// Starting and ending the zeb-sim process, one way per system; sim.cpp holds
// what the systems share.
#pragma once

#include "tests/support/sim.h"

#include <string>
#include <vector>

// Starts ZEB_SIM_PATH with `args` (without the program name) and reads the
// first line it prints, waiting at most five seconds. On failure nothing is
// left running and false is returned.
bool SpawnSim(SimRun& sim, const std::vector<std::string>& args, std::string* firstLine);
// Ends the simulator, if one runs, and waits until it has gone.
void EndSimRun(SimRun& sim);
// The device of a pseudo-terminal as the serial port opens it.
std::string SimDeviceForPort(const std::string& device);
