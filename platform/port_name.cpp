// The port names of the settings and the --port option of zeb and zeb-cli,
// read the same way everywhere, and the one rule that maps a port name to
// the device to open: this run's override, then the settings group "Ports",
// then the system's default device.
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/serial_system.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct PortOverride {
    std::wstring name;   // "COM1:"
    std::string device;  // "/dev/pts/7", as given
};
std::vector<PortOverride> portOverrides;

// A name that does not fit is refused: cut short it would name another device.
bool CopyPath(const std::string& device, char* path, int capacity) {
    if (device.empty() || (int)device.size() >= capacity) return false;
    std::memcpy(path, device.c_str(), device.size() + 1);
    return true;
}

}  // namespace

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

void SerialOverridePort(const wchar_t* portName, const char* devicePath) {
    for (PortOverride& o : portOverrides) {
        if (o.name == portName) {
            o.device = devicePath;
            return;
        }
    }
    portOverrides.push_back({portName, devicePath});
}

bool SerialDevicePath(const wchar_t* portName, char* path, int capacity) {
    if (!portName || !path || capacity <= 0) return false;
    path[0] = '\0';
    if (IsSystemDevicePath(portName)) return CopyPath(SystemDeviceOf(Utf8Of(portName)), path, capacity);
    int n = ComPortNumber(portName);
    if (n <= 0) return false;
    wchar_t key[16];
    std::swprintf(key, 16, L"COM%d:", n);
    for (const PortOverride& o : portOverrides) {
        if (o.name == key || o.name == portName) return CopyPath(SystemDeviceOf(o.device), path, capacity);
    }
    wchar_t stored[512];
    int length = 0;
    if (StoreReadText(L"Ports", key, stored, 512, &length) && stored[0] != L'\0') {
        return CopyPath(SystemDeviceOf(Utf8Of(stored)), path, capacity);
    }
    return CopyPath(SystemDefaultDevice(n), path, capacity);
}

HSerial SerialOpen(const wchar_t* portName, SerialOpenError* error) {
    SerialOpenError ignored;
    if (!error) error = &ignored;
    char path[1024];
    if (!SerialDevicePath(portName, path, sizeof path)) {
        *error = SerialOpenNoDevice;
        return nullptr;
    }
    return SerialOpenDevice(path, error);
}
