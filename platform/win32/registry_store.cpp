// Without ZEB_SETTINGS the settings of ZEB on Windows live in the registry
// below HKEY_CURRENT_USER\Software\ZEB, one key per group and one string
// value per name ("Defaults/ComPort" is the value ComPort of
// Software\ZEB\Defaults). As in a settings file, every value is read on its
// own: one that is missing or does not read as its setting takes its default
// alone.
#include "platform/ini_store.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/win32/windows_api.h"

namespace {

std::wstring KeyOf(const wchar_t* group) { return std::wstring(L"Software\\ZEB\\") + group; }

}  // namespace

// A value is taken as UTF-16 text whatever its type, up to its first NUL (a
// list of strings gives its first) and without expanding %VARIABLES%; a
// last odd byte is no character. Only a DWORD, which is how a number is
// typed in by hand, reads as its decimal number: its bytes as text would make
// 50 the character "2".
bool SystemStoreRead(const wchar_t* group, const wchar_t* name, std::wstring* text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, KeyOf(group).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    // The plain query takes every type as it is stored (RegGetValue's type
    // filter lets some pass on one system and not on another).
    DWORD type = 0, size = 0;
    LONG status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    std::vector<BYTE> data;
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        data.assign(size, 0);
        status = RegQueryValueExW(key, name, nullptr, &type, data.data(), &size);
        if (status == ERROR_SUCCESS) break;
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return false;
    if (type == REG_DWORD && size == sizeof(DWORD)) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        *text = std::to_wstring(number);
        return true;
    }
    std::wstring chars(size / sizeof(wchar_t), L'\0');
    if (!chars.empty()) std::memcpy(&chars[0], data.data(), chars.size() * sizeof(wchar_t));
    *text = chars.substr(0, chars.find(L'\0'));
    return true;
}

// The key is created when it is not there yet.
bool SystemStoreWrite(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    std::wstring key = KeyOf(group);
    DWORD bytes = (DWORD)((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text, bytes) == ERROR_SUCCESS;
}
