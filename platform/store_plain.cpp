// The settings store of the build without Qt (zeb-cli on Windows): the same
// values the GUI keeps through QSettings, read where QSettings puts them. On
// Windows that is the registry below HKEY_CURRENT_USER\Software\ZEB, one key
// per group and one string value per name ("Defaults/ComPort" is the value
// ComPort of Software\ZEB\Defaults); elsewhere, and wherever ZEB_SETTINGS
// names a file, an INI file as QSettings writes it. zeb-cli only reads
// settings, so this store writes the registry but no INI file.
#include "platform/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const size_t IniSizeLimit = 65536;

std::string SettingsFilePath() {
    const char* file = std::getenv("ZEB_SETTINGS");
    if (file && *file) return file;
#ifdef _WIN32
    return std::string();
#else
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::string(config) + "/ZEB.conf";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.config/ZEB.conf" : std::string();
#endif
}

bool ReadWholeFile(const std::string& path, std::string* bytes) {
    wchar_t wide[1024];
    Utf8ToWide(path.c_str(), wide, 1024);
    PlatformFile* f = FileOpen(wide, "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    while ((n = FileRead(f, chunk, 1, sizeof chunk)) > 0 && bytes->size() <= IniSizeLimit) bytes->append(chunk, n);
    FileClose(f);
    return true;
}

bool IsUtf8(const std::string& bytes) {
    std::vector<wchar_t> wide(bytes.size() + 1);
    Utf8ToWide(bytes.c_str(), wide.data(), (int)wide.size());
    for (const wchar_t* p = wide.data(); *p; p++) {
        if (*p == 0xFFFD) return false;
    }
    return true;
}

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = text.find_last_not_of(" \t");
    return text.substr(begin, end - begin + 1);
}

// Section and key names: QSettings writes anything but letters, digits and a
// few marks as %XX (a byte) or %UXXXX (a UTF-16 unit).
std::string UnescapedName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); i++) {
        if (name[i] == '%' && i + 5 < name.size() && name[i + 1] == 'U') {
            unsigned long unit = std::strtoul(name.substr(i + 2, 4).c_str(), nullptr, 16);
            wchar_t wide[2] = {(wchar_t)unit, 0};
            char utf8[8];
            WideToUtf8(wide, utf8, sizeof utf8);
            out += utf8;
            i += 5;
        } else if (name[i] == '%' && i + 2 < name.size()) {
            out += (char)std::strtoul(name.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else {
            out += name[i];
        }
    }
    return out;
}

// A value: pieces in double quotes keep their blanks, escapes as in C
// (\xHHHH is a UTF-16 unit); a comma outside quotes separates the items of a
// list, whose text is the items joined by commas again.
std::string UnescapedValue(const std::string& raw) {
    std::string out, item;
    bool quoted = false, started = false;
    size_t kept = 0;  // the item's bytes up to here came quoted or escaped: no trimming
    auto endItem = [&]() {
        while (item.size() > kept && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
        out += item;
        item.clear();
        kept = 0;
        started = false;
    };
    for (size_t i = 0; i < raw.size(); i++) {
        char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
            started = true;
            kept = item.size();
            continue;
        }
        if (c == '\\' && i + 1 < raw.size()) {
            char e = raw[++i];
            const char* plain = "abfnrtv";
            const char* meant = "\a\b\f\n\r\t\v";
            const char* at = std::strchr(plain, e);
            if (e == 'x') {
                size_t digits = 0;
                while (digits < 4 && i + 1 + digits < raw.size() && std::isxdigit((unsigned char)raw[i + 1 + digits])) digits++;
                wchar_t wide[2] = {(wchar_t)std::strtoul(raw.substr(i + 1, digits).c_str(), nullptr, 16), 0};
                char utf8[8];
                WideToUtf8(wide, utf8, sizeof utf8);
                item += utf8;
                i += digits;
            } else {
                item += at && e ? meant[at - plain] : e;
            }
            started = true;
            kept = item.size();
            continue;
        }
        if (quoted) {
            item += c;
            kept = item.size();
            continue;
        }
        if (c == ',') {
            endItem();
            out += ',';
            continue;
        }
        if ((c == ' ' || c == '\t') && !started) continue;
        started = true;
        item += c;
    }
    endItem();
    // QSettings marks a text that starts with '@' by doubling it.
    if (out.compare(0, 2, "@@") == 0) out.erase(0, 1);
    return out;
}

// The text of group/name in an INI file, read value by value as the GUI's
// store does: a line that is no setting, or not UTF-8, is passed over alone;
// a broken group header takes the settings below it along; only a file that
// is no text (zero bytes, far too large) is not read at all.
bool ReadIni(const std::string& path, const std::string& group, const std::string& name, std::string* value) {
    std::string bytes;
    if (!ReadWholeFile(path, &bytes)) return false;
    if (bytes.size() > IniSizeLimit || bytes.find('\0') != std::string::npos) return false;
    std::string section, line;
    bool found = false, continued = false, goodSection = true;
    std::string pendingKey, pendingValue;
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        start = end + 1;
        if (continued) {
            pendingValue += line;
        } else {
            std::string trimmed = Trim(line);
            if (trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#') continue;
            if (trimmed[0] == '[') {
                size_t close = trimmed.find(']');
                goodSection = close != std::string::npos && IsUtf8(trimmed);
                if (goodSection) section = UnescapedName(Trim(trimmed.substr(1, close - 1)));
                continue;
            }
            size_t eq = trimmed.find('=');
            if (eq == std::string::npos) continue;
            pendingKey = UnescapedName(Trim(trimmed.substr(0, eq)));
            pendingValue = trimmed.substr(eq + 1);
        }
        continued = !pendingValue.empty() && pendingValue.back() == '\\';
        if (continued) {
            pendingValue.pop_back();
            continue;
        }
        if (goodSection && section == group && pendingKey == name && IsUtf8(pendingValue)) {
            *value = UnescapedValue(Trim(pendingValue));
            found = true;  // the last one counts
        }
    }
    return found;
}

bool CopyOut(const std::wstring& text, wchar_t* buffer, int capacity, int* length) {
    size_t count = text.size() < (size_t)(capacity - 1) ? text.size() : (size_t)(capacity - 1);
    text.copy(buffer, count);
    buffer[count] = L'\0';
    if (length) *length = (int)count;
    return true;
}

std::wstring WideOf(const std::string& utf8) {
    std::vector<wchar_t> wide(utf8.size() + 1);
    Utf8ToWide(utf8.c_str(), wide.data(), (int)wide.size());
    return wide.data();
}

std::string Utf8Of(const wchar_t* text) {
    std::string utf8(std::wcslen(text) * 4 + 1, '\0');
    WideToUtf8(text, &utf8[0], (int)utf8.size());
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

#ifdef _WIN32
std::wstring RegistryKeyOf(const wchar_t* group) { return std::wstring(L"Software\\ZEB\\") + group; }

// A string value as QSettings writes it; a number typed in by hand as a
// DWORD reads as its decimal text, as QSettings would give it.
bool ReadRegistry(const wchar_t* group, const wchar_t* name, std::wstring* text) {
    std::wstring key = RegistryKeyOf(group);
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
#endif

}  // namespace

bool StoreReadText(const wchar_t* group, const wchar_t* name, wchar_t* buffer, int capacity, int* length) {
    if (length) *length = 0;
    if (!buffer || capacity <= 0 || !group || !name) return false;
    std::string path = SettingsFilePath();
#ifdef _WIN32
    if (path.empty()) {
        std::wstring text;
        return ReadRegistry(group, name, &text) && CopyOut(text, buffer, capacity, length);
    }
#endif
    std::string value;
    if (path.empty() || !ReadIni(path, Utf8Of(group), Utf8Of(name), &value)) return false;
    return CopyOut(WideOf(value), buffer, capacity, length);
}

bool StoreWriteText(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    if (!group || !name || !text) return false;
#ifdef _WIN32
    if (SettingsFilePath().empty()) {
        std::wstring key = RegistryKeyOf(group);
        DWORD bytes = (DWORD)((std::wcslen(text) + 1) * sizeof(wchar_t));
        return RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_SZ, text, bytes) == ERROR_SUCCESS;
    }
#endif
    return false;
}

void StoreSync() {
    // The registry and the file are written through at once, or not at all.
}
