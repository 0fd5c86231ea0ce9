// The single-instance endpoint's Windows pieces: a pipe name of the user's
// own (the pipe admits only that user). Windows needs no start lock beside
// it, and a pipe goes with its process.
#include "platform/ini_store.h"
#include "platform/instance_system.h"
#include "platform/platform.h"

#include <cstdlib>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

std::string InstanceEndpoint(const std::string& suffix) {
    const char* user = std::getenv("USERNAME");
    return "zeb-" + std::string(user ? user : "") + suffix;
}

// The full path, in one case: Windows' names do not tell the cases apart.
std::string InstanceSettingsKey() {
    std::string file = SettingsFileOfEnvironment();
    if (file.empty()) return file;
    std::wstring wide = WideOf(file);
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    std::vector<wchar_t> full(size + 1, L'\0');
    if (size == 0 || GetFullPathNameW(wide.c_str(), size + 1, full.data(), nullptr) == 0) return file;
    CharLowerBuffW(full.data(), (DWORD)std::wcslen(full.data()));
    return Utf8Of(full.data());
}

struct StartLock {};

StartLock* TakeStartLock(const std::string&, int) { return new StartLock(); }
bool StartLockHeld(const StartLock*) { return true; }
void RemoveStartLockFile(StartLock*) {}
void ReleaseStartLock(StartLock* lock) { delete lock; }
void RemoveEndpointOnSignals(const std::string&) {}
