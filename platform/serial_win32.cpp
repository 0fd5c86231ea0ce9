// The serial port over the Win32 communications functions. The link's read
// rules are exactly what COMMTIMEOUTS express (an interval that starts with
// the first byte, and a total of multiplier × bytes + constant), so the
// driver enforces them; only the one case the driver reads differently, no
// total limit at all, is translated (see ApplyTimeouts).
#include "platform/platform.h"
#include "platform/serial.h"

#include <cwchar>
#include <string>
#include <vector>

#include <windows.h>

struct PlatformSerial {
    HANDLE handle;            // the open device
    bool haveOriginal;        // the device answered GetCommState at open
    DCB original;             // its line settings as found, restored on close
    SerialTimeouts timeouts;  // as the caller set them
};

namespace {

struct PortOverride {
    std::wstring name;    // "COM1:"
    std::wstring device;  // "\\.\COM5"
};
std::vector<PortOverride> portOverrides;

// The device name CreateFile wants: "COM5", "COM5:" and "\\.\COM5" all name
// \\.\COM5 (the only form that reaches ports above COM9); anything else is
// taken as it is.
std::wstring DeviceOf(const std::wstring& text) {
    int n = ComPortNumber(text.c_str());
    if (n > 0) return L"\\\\.\\COM" + std::to_wstring(n);
    return text;
}

bool CopyPath(const std::wstring& device, char* path, int capacity) {
    if (device.empty()) return false;
    WideToUtf8(device.c_str(), path, capacity);
    // A name cut short would open some other device.
    wchar_t back[1024];
    Utf8ToWide(path, back, 1024);
    return device == back;
}

SerialOpenError OpenErrorOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_UNIT:
        return SerialOpenNoDevice;
    // A COM port is exclusive: "access denied" is what a second opener
    // gets while another program holds it, not a question of rights.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return SerialOpenBusy;
    default:
        return SerialOpenOther;
    }
}

// COMMTIMEOUTS with both read totals 0 mean "wait for ever for the whole
// count"; the header promises that such a read takes what is there. The
// interval stays the caller's, so does everything else.
COMMTIMEOUTS ApplicableTimeouts(const SerialTimeouts& t) {
    COMMTIMEOUTS c;
    c.ReadIntervalTimeout = t.readInterval;
    c.ReadTotalTimeoutMultiplier = t.readTotalMultiplier;
    c.ReadTotalTimeoutConstant = t.readTotalConstant;
    c.WriteTotalTimeoutMultiplier = t.writeTotalMultiplier;
    c.WriteTotalTimeoutConstant = t.writeTotalConstant;
    if (t.readTotalMultiplier == 0 && t.readTotalConstant == 0) c.ReadIntervalTimeout = MAXDWORD;
    return c;
}

bool ApplyTimeouts(HANDLE handle, const SerialTimeouts& t) {
    COMMTIMEOUTS c = ApplicableTimeouts(t);
    return SetCommTimeouts(handle, &c) != 0;
}

}  // namespace

void SerialOverridePort(const wchar_t* portName, const char* devicePath) {
    wchar_t device[1024];
    Utf8ToWide(devicePath, device, 1024);
    for (PortOverride& o : portOverrides) {
        if (o.name == portName) {
            o.device = DeviceOf(device);
            return;
        }
    }
    portOverrides.push_back({portName, DeviceOf(device)});
}

bool SerialDevicePath(const wchar_t* portName, char* path, int capacity) {
    if (!portName || !path || capacity <= 0) return false;
    path[0] = '\0';
    if (portName[0] == L'\\') return CopyPath(DeviceOf(portName), path, capacity);
    int n = ComPortNumber(portName);
    if (n <= 0) return false;
    wchar_t key[16];
    std::swprintf(key, 16, L"COM%d:", n);
    for (const PortOverride& o : portOverrides) {
        if (o.name == key || o.name == portName) return CopyPath(o.device, path, capacity);
    }
    wchar_t stored[512];
    int length = 0;
    if (StoreReadText(L"Ports", key, stored, 512, &length) && stored[0] != L'\0') {
        return CopyPath(DeviceOf(stored), path, capacity);
    }
    return CopyPath(DeviceOf(key), path, capacity);
}

HSerial SerialOpen(const wchar_t* portName, SerialOpenError* error) {
    SerialOpenError ignored;
    if (!error) error = &ignored;
    char path[1024];
    if (!SerialDevicePath(portName, path, sizeof path)) {
        *error = SerialOpenNoDevice;
        return nullptr;
    }
    wchar_t device[1024];
    Utf8ToWide(path, device, 1024);
    // No sharing: nobody else may open the port while it is ours.
    HANDLE handle = CreateFileW(device, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = OpenErrorOf(GetLastError());
        return nullptr;
    }
    PlatformSerial* port = new PlatformSerial();
    port->handle = handle;
    port->original.DCBlength = sizeof(DCB);
    port->haveOriginal = GetCommState(handle, &port->original) != 0;
    COMMTIMEOUTS found;
    if (port->haveOriginal && GetCommTimeouts(handle, &found)) {
        port->timeouts = SerialTimeouts{found.ReadIntervalTimeout, found.ReadTotalTimeoutMultiplier,
                                        found.ReadTotalTimeoutConstant, found.WriteTotalTimeoutMultiplier,
                                        found.WriteTotalTimeoutConstant};
    } else {
        port->timeouts = SerialTimeouts{0, 0, 0, 0, 0};
    }
    *error = SerialOpenOk;
    return port;
}

bool SerialGetTimeouts(HSerial port, SerialTimeouts* timeouts) {
    if (!port || !timeouts) return false;
    *timeouts = port->timeouts;
    return true;
}

bool SerialSetTimeouts(HSerial port, const SerialTimeouts* timeouts) {
    if (!port || !timeouts) return false;
    port->timeouts = *timeouts;
    return !port->haveOriginal || ApplyTimeouts(port->handle, *timeouts);
}

bool SerialSetLine115200_8N1(HSerial port) {
    if (!port || !port->haveOriginal) return false;
    DCB dcb;
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(port->handle, &dcb)) return false;
    dcb.BaudRate = CBR_115200;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    // Raw bytes: no XON/XOFF, which would swallow 0x11 and 0x13 of binary
    // replies, no replacement or dropping of bytes, and a line error does not
    // stop every later read until it is cleared. Hardware flow control and
    // the modem lines stay as they were.
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(port->handle, &dcb)) return false;
    return ApplyTimeouts(port->handle, port->timeouts);
}

bool SerialRead(HSerial port, uint8_t* data, int count, int* received) {
    if (received) *received = 0;
    if (!port || !data || count <= 0) return port != nullptr && count == 0;
    DWORD got = 0;
    bool ok = ReadFile(port->handle, data, (DWORD)count, &got, nullptr) != 0;
    if (received) *received = (int)got;
    return ok;
}

bool SerialWrite(HSerial port, const uint8_t* data, int count, int* written) {
    if (written) *written = 0;
    if (!port || !data || count < 0) return false;
    DWORD done = 0;
    bool ok = count == 0 || WriteFile(port->handle, data, (DWORD)count, &done, nullptr) != 0;
    if (written) *written = (int)done;
    return ok && (int)done == count;
}

bool SerialDiscardInput(HSerial port, uint32_t quietMs, uint32_t limitMs) {
    if (!port) return false;
    const uint64_t end = MonotonicMs() + limitMs;
    bool thrown = false;
    for (;;) {
        DWORD errors = 0;
        COMSTAT status;
        if (ClearCommError(port->handle, &errors, &status) && status.cbInQue > 0) thrown = true;
        (void)PurgeComm(port->handle, PURGE_RXCLEAR);
        if (quietMs == 0) return thrown;
        uint64_t now = MonotonicMs();
        if (now >= end) return thrown;
        uint32_t wait = end - now < quietMs ? (uint32_t)(end - now) : quietMs;
        // Returns as soon as anything is there, or empty-handed after the wait.
        COMMTIMEOUTS listen = {MAXDWORD, MAXDWORD, wait, 0, 0};
        uint8_t scratch[256];
        DWORD got = 0;
        bool ok = SetCommTimeouts(port->handle, &listen) && ReadFile(port->handle, scratch, sizeof scratch, &got, nullptr);
        (void)ApplyTimeouts(port->handle, port->timeouts);
        // Quiet for the whole wait, or a device that has gone: nothing more will come.
        if (!ok || got == 0) return thrown;
        thrown = true;
    }
}

bool SerialHungUp(HSerial port) {
    if (!port) return false;
    DWORD errors = 0;
    COMSTAT status;
    // A removed adapter fails every request on its handle.
    return port->haveOriginal && !ClearCommError(port->handle, &errors, &status);
}

void SerialClose(HSerial port) {
    if (!port) return;
    if (port->haveOriginal) (void)SetCommState(port->handle, &port->original);
    CloseHandle(port->handle);
    delete port;
}
