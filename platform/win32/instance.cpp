// The single-instance endpoint's Windows pieces: a pipe name of the user's
// own (the pipe admits only that user). Windows needs no start lock beside
// it, and a pipe goes with its process.
#include "platform/instance_system.h"

#include <cstdlib>

std::string InstanceEndpoint(const std::string& suffix) {
    const char* user = std::getenv("USERNAME");
    return "zeb-" + std::string(user ? user : "") + suffix;
}

struct StartLock {};

StartLock* TakeStartLock(const std::string&, int) { return new StartLock(); }
bool StartLockHeld(const StartLock*) { return true; }
void RemoveStartLockFile(StartLock*) {}
void ReleaseStartLock(StartLock* lock) { delete lock; }
void RemoveEndpointOnSignals(const std::string&) {}
