// The serial port over the Win32 communications functions. The link's read
// rules are exactly what COMMTIMEOUTS express (an interval that starts with
// the first byte, and a total of multiplier × bytes + constant), so the
// driver enforces them; only the one case the driver reads differently, no
// total limit at all, is translated (see ApplyTimeouts). Where a window
// must stay alive while the link waits (a blocked-wait hook is installed),
// the driver's total is cut into slices and the window is served between
// them; the read's own limits are then kept here, as the POSIX port keeps
// them.
#include "platform/blocked_wait.h"
#include "platform/platform.h"
#include "platform/serial.h"
#include "platform/serial_system.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"

struct PlatformSerial {
    HANDLE handle;            // the open device
    bool haveOriginal;        // the device answered GetCommState at open
    DCB original;             // its line settings as found, restored on close
    SerialTimeouts timeouts;  // as the caller set them
    bool sliced;              // the driver's read total is a slice (see SlicedTimeouts)
    DWORD sliceMs;            // ... of this length
    bool applied;             // the driver took the time-outs last set
};

namespace {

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

// A read in slices: the driver keeps the interval between bytes and ends
// each call after `sliceMs`; SerialRead keeps the total.
COMMTIMEOUTS SlicedTimeouts(const SerialTimeouts& t, DWORD sliceMs) {
    COMMTIMEOUTS c = ApplicableTimeouts(t);
    if (c.ReadIntervalTimeout == MAXDWORD) return c;  // takes what is there: returns at once anyway
    c.ReadTotalTimeoutMultiplier = 0;
    c.ReadTotalTimeoutConstant = sliceMs;
    return c;
}

int timeoutsToRefuse = 0;  // SerialRefuseTimeouts

bool ApplyTimeouts(PlatformSerial* port) {
    if (timeoutsToRefuse > 0) {
        timeoutsToRefuse--;
        port->applied = false;
        return false;
    }
    COMMTIMEOUTS c = port->sliced ? SlicedTimeouts(port->timeouts, port->sliceMs) : ApplicableTimeouts(port->timeouts);
    port->applied = SetCommTimeouts(port->handle, &c) != 0;
    return port->applied;
}

// Puts the driver into whole or sliced reads; a change costs a call to the
// driver, so it happens only when the mode or the slice changes, or when the
// driver refused the last: a read never runs on time-outs it does not know
// (the driver's own may wait for ever), it fails instead.
bool UseSlices(PlatformSerial* port, bool sliced, DWORD sliceMs) {
    bool known = port->applied || !port->haveOriginal;
    if (known && port->sliced == sliced && (!sliced || port->sliceMs == sliceMs)) return true;
    port->sliced = sliced;
    port->sliceMs = sliceMs;
    return ApplyTimeouts(port);
}

DWORD ReadOnce(PlatformSerial* port, uint8_t* data, int count, bool* ok) {
    DWORD got = 0;
    *ok = ReadFile(port->handle, data, (DWORD)count, &got, nullptr) != 0;
    return got;
}

// The read rules of serial.h while the window is served between calls of
// a slice at most: the total from the start, and once a byte has come the
// interval after the last one. The driver cannot say when within a call
// the last byte came, so that end may fall up to one slice late. A stop that
// cuts the wait (BlockedWaitCut) ends it between slices.
bool ReadInSlices(PlatformSerial* port, uint8_t* data, int count, int* received) {
    const SerialTimeouts& t = port->timeouts;
    const uint64_t totalMs = (uint64_t)t.readTotalMultiplier * (uint64_t)count + t.readTotalConstant;
    const uint64_t deadline = MonotonicMs() + totalMs;
    uint64_t end = deadline;
    int got = 0;
    while (got < count) {
        ServeBlockedWait();
        uint64_t now = MonotonicMs();
        if (now >= end || BlockedWaitCut()) break;
        DWORD slice = (DWORD)std::min<uint64_t>(end - now, BlockedWaitSliceMs);
        if (!UseSlices(port, true, slice)) return false;
        bool ok = false;
        DWORD n = ReadOnce(port, data + got, count - got, &ok);
        got += (int)n;
        if (received) *received = got;
        if (!ok) return false;
        if (n > 0 && t.readInterval > 0) end = std::min(deadline, MonotonicMs() + t.readInterval);
    }
    return true;
}

}  // namespace

bool IsSystemDevicePath(const wchar_t* name) { return name[0] == L'\\'; }

// The device name CreateFile wants: "COM5", "COM5:" and "\\.\COM5" all name
// \\.\COM5 (the only form that reaches ports above COM9); anything else is
// taken as it is.
std::string SystemDeviceOf(const std::string& text) {
    wchar_t wide[1024];
    Utf8ToWide(text.c_str(), wide, 1024);
    int n = ComPortNumber(wide);
    return n > 0 ? "\\\\.\\COM" + std::to_string(n) : text;
}

std::string SystemDefaultDevice(int n) { return "\\\\.\\COM" + std::to_string(n); }

const char* SerialPortExample() { return "COM12"; }

HSerial SerialOpenDevice(const char* path, SerialOpenError* error) {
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
    return !port->haveOriginal || ApplyTimeouts(port);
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
    // A driver that refuses the time-outs still has a line to offer: the
    // open goes on, and the next read or write asks the driver again (and
    // fails if it still refuses, as its own time-outs may wait for ever).
    (void)ApplyTimeouts(port);
    return true;
}

void SerialRefuseTimeouts(int n) { timeoutsToRefuse = n; }

bool SerialRead(HSerial port, uint8_t* data, int count, int* received) {
    if (received) *received = 0;
    if (!port || !data || count <= 0) return port != nullptr && count == 0;
    const SerialTimeouts& t = port->timeouts;
    // Without a total the driver returns at once: nothing to cut.
    bool noTotal = t.readTotalMultiplier == 0 && t.readTotalConstant == 0;
    if (BlockedWaitHooked() && port->haveOriginal && !noTotal) return ReadInSlices(port, data, count, received);
    if (!UseSlices(port, false, 0)) return false;
    bool ok = false;
    DWORD got = ReadOnce(port, data, count, &ok);
    if (received) *received = (int)got;
    return ok;
}

bool SerialWrite(HSerial port, const uint8_t* data, int count, int* written) {
    if (written) *written = 0;
    if (!port || !data || count < 0) return false;
    if (port->haveOriginal && !port->applied && !ApplyTimeouts(port)) return false;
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
        // Before each request of a readout: the purge only when there is
        // something to throw away.
        bool known = ClearCommError(port->handle, &errors, &status) != 0;
        if (known && status.cbInQue > 0) thrown = true;
        if (!known || status.cbInQue > 0) (void)PurgeComm(port->handle, PURGE_RXCLEAR);
        if (quietMs == 0) return thrown;
        uint64_t now = MonotonicMs();
        if (now >= end) return thrown;
        uint32_t wait = end - now < quietMs ? (uint32_t)(end - now) : quietMs;
        // Returns as soon as anything is there, or empty-handed after the wait.
        COMMTIMEOUTS listen = {MAXDWORD, MAXDWORD, wait, 0, 0};
        uint8_t scratch[256];
        DWORD got = 0;
        bool ok = SetCommTimeouts(port->handle, &listen) && ReadFile(port->handle, scratch, sizeof scratch, &got, nullptr);
        (void)ApplyTimeouts(port);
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
