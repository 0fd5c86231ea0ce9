// Without ZEB_SETTINGS the settings live in ZEB.conf in the user's
// configuration folder ($XDG_CONFIG_HOME, else ~/.config), the place
// where the GUI has always kept them.
#include "platform/ini_store.h"

#include <cstdlib>

std::string SystemStoreFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/') return std::string(config) + "/ZEB.conf";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config/ZEB.conf" : std::string();
}

bool SystemStoreRead(const wchar_t* group, const wchar_t* name, std::wstring* text) {
    return IniReadText(SystemStoreFile(), group, name, text);
}

bool SystemStoreWrite(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    return IniWriteText(SystemStoreFile(), group, name, text);
}
