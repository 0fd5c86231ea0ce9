// Without ZEB_SETTINGS the settings of ZEB on Windows live in the registry
// below HKEY_CURRENT_USER\Software\ZEB, one key per group and one string
// value per name ("Defaults/ComPort" is the value ComPort of
// Software\ZEB\Defaults). As in a settings file, every value is read on its
// own: one that is missing or of another kind takes its default alone.
#include "platform/ini_store.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/win32/windows_api.h"

namespace {

std::wstring KeyOf(const wchar_t* group) { return std::wstring(L"Software\\ZEB\\") + group; }

}  // namespace

// A string value is taken as it stands, without expanding %VARIABLES%; a
// number typed in by hand as a DWORD reads as its decimal text.
bool SystemStoreRead(const wchar_t* group, const wchar_t* name, std::wstring* text) {
    std::wstring key = KeyOf(group);
    DWORD type = 0, size = 0;
    const DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_RT_REG_DWORD | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, kinds, &type, nullptr, &size) != ERROR_SUCCESS) return false;
    std::vector<BYTE> data(size + sizeof(wchar_t));
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name, kinds, &type, data.data(), &size) != ERROR_SUCCESS) return false;
    if (type == REG_DWORD) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        *text = std::to_wstring(number);
    } else {
        *text = std::wstring((const wchar_t*)data.data(), size / sizeof(wchar_t));
        text->resize(std::wcslen(text->c_str()));
    }
    return true;
}

// The key is created when it is not there yet.
bool SystemStoreWrite(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    std::wstring key = KeyOf(group);
    DWORD bytes = (DWORD)((std::wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text, bytes) == ERROR_SUCCESS;
}
