// What the single-instance endpoint needs from the system, beside the window
// toolkit's local socket: the endpoint's name in a place only this user can
// reach, the lock that makes two starts at the same instant take turns, and
// the endpoint's removal when a signal ends the program. One body per system
// (posix/instance.cpp, win32/instance.cpp).
#pragma once

#include <string>

// The endpoint's name with `suffix`; empty when the user has no private
// place for one (another user may have taken the name, and a start must not
// trust what answers there).
std::string InstanceEndpoint(const std::string& suffix);

// The settings file of this run as one name however it is spelled
// ("./settings.ini", "settings.ini", a link to it), since one file is one
// world; empty for the system's own store, the default file included when
// ZEB_SETTINGS names it.
std::string InstanceSettingsKey();

// Held while a start looks for a running instance and takes the name.
struct StartLock;
// Waits up to `waitMs` for the lock of this endpoint; never nullptr.
StartLock* TakeStartLock(const std::string& endpoint, int waitMs);
bool StartLockHeld(const StartLock* lock);
// Removes the lock file with the endpoint, when the lock is held.
void RemoveStartLockFile(StartLock* lock);
void ReleaseStartLock(StartLock* lock);

// Ended by a signal (logging out, Ctrl-C in the terminal that started it),
// the program still takes its endpoint along.
void RemoveEndpointOnSignals(const std::string& endpoint);
