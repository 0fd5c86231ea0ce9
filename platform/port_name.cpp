// The port names of the settings and the --port option of zeb and zeb-cli,
// read the same way everywhere.
#include "platform/serial.h"

#include <cstring>
#include <cwchar>

int ComPortNumber(const wchar_t* name) {
    if (std::wcsncmp(name, L"COM", 3) != 0 && std::wcsncmp(name, L"com", 3) != 0) return 0;
    int n = 0;
    const wchar_t* p = name + 3;
    while (*p >= L'0' && *p <= L'9' && n < 1000) n = n * 10 + (*p++ - L'0');
    if (p == name + 3 || (*p != L':' && *p != L'\0') || (*p == L':' && p[1] != L'\0')) return 0;
    return n;
}

PortOption ParsePortOption(const char* text) {
    PortOption option = {PortOptionInvalid, L"", nullptr};
    if (!text || !*text) return option;
    if (text[0] == '/' || text[0] == '\\') {
        option.kind = PortOptionDevice;
        option.device = text;
        return option;
    }
    const char* sep = std::strstr(text, ":=");
    size_t nameLength = sep ? (size_t)(sep - text) + 1 : std::strlen(text);
    if (nameLength >= PortNameCapacity) return option;
    wchar_t name[PortNameCapacity];
    for (size_t i = 0; i < nameLength; i++) name[i] = (wchar_t)(unsigned char)text[i];
    name[nameLength] = L'\0';
    if (ComPortNumber(name) <= 0) return option;
    if (sep && !sep[2]) return option;
    // The name as typed, with its colon.
    std::wcscpy(option.name, name);
    if (name[nameLength - 1] != L':') std::wcscat(option.name, L":");
    option.kind = sep ? PortOptionOverride : PortOptionName;
    option.device = sep ? sep + 2 : nullptr;
    return option;
}
