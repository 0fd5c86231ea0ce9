// The INI settings file, the same in every build, and the system's own store
// that a backend offers beside it. Seen by the platform's stores alone.
#pragma once

#include <string>

// The file that ZEB_SETTINGS names (UTF-8), or empty when it names none.
std::string SettingsFileOfEnvironment();

// One value of the INI file at `path` (UTF-8); false when it is missing or
// cannot be read.
bool IniReadText(const std::string& path, const wchar_t* group, const wchar_t* name, std::wstring* text);
// Sets one value and keeps every other that could be read; false, with the
// file as it was, when that cannot be done.
bool IniWriteText(const std::string& path, const wchar_t* group, const wchar_t* name, const wchar_t* text);

// Where the settings live when ZEB_SETTINGS names no file: the registry on
// Windows (platform/win32/registry_store.cpp), an INI file in the user's
// configuration folder elsewhere (platform/posix/settings_file.cpp).
bool SystemStoreRead(const wchar_t* group, const wchar_t* name, std::wstring* text);
// That INI file (UTF-8); empty where the system's store is no file.
std::string SystemStoreFile();
bool SystemStoreWrite(const wchar_t* group, const wchar_t* name, const wchar_t* text);
