// Serial port over POSIX termios + poll() (posix/serial.cpp) or the Win32
// communications functions (win32/serial.cpp). The port names of the settings
// ("COM1:" ... "COM8:") are mapped to devices here, so the core never sees a
// device path. No Qt, POSIX or Win32 type appears in this header.
#pragma once

#include <cstdint>

struct PlatformSerial;
typedef PlatformSerial* HSerial;

// The five time-outs in milliseconds, in the order read-interval,
// read-total-multiplier, read-total-constant, write-total-multiplier,
// write-total-constant.
struct SerialTimeouts {
    uint32_t readInterval;
    uint32_t readTotalMultiplier;
    uint32_t readTotalConstant;
    uint32_t writeTotalMultiplier;
    uint32_t writeTotalConstant;
};

enum SerialOpenError {
    SerialOpenOk = 0,
    SerialOpenNoDevice,     // no such device or the name maps to nothing
    SerialOpenNoPermission, // the user may not open it (Linux: group dialout)
    SerialOpenBusy,         // another program holds it
    SerialOpenOther
};

// The number n of a port name "COMn:" or "COMn" (also "com"), 0 for anything else.
int ComPortNumber(const wchar_t* name);

// The --port option of zeb and zeb-cli, read one way for both.
enum PortOptionKind {
    PortOptionInvalid,
    PortOptionName,      // "COM3:" or "COM3": a port name of the settings
    PortOptionOverride,  // "COM3:=/dev/pts/7": the name stands for that device in this run
    PortOptionDevice     // "/dev/ttyUSB0" (or a Windows device path): a device path
};
enum : int { PortNameCapacity = 9 };  // "COM9999:" and its terminator
struct PortOption {
    PortOptionKind kind;
    wchar_t name[PortNameCapacity];  // with its colon, case as typed; empty for a device path
    const char* device;              // into the text read; nullptr for a bare name
};
PortOption ParsePortOption(const char* text);
// The port a user of this system would name in an example of --port:
// "/dev/ttyUSB0", and "COM12" on Windows, where adapters often get high numbers.
const char* SerialPortExample();

// Maps a port name ("COM1:") or a device path to the device that will be
// opened: the --port override of this run, then the settings group "Ports",
// then /dev/ttyUSB(n-1), /dev/ttyACM(n-1), /dev/ttyS(n-1). A name that
// starts with '/' is taken as a device path. On Windows "COMn:" is the
// device \\.\COMn, and a name that starts with '\' is a device path.
bool SerialDevicePath(const wchar_t* portName, char* path, int capacity);
// Overrides one port name for this run ("COM1:" -> "/dev/pts/7").
void SerialOverridePort(const wchar_t* portName, const char* devicePath);

// Opens exclusively for reading and writing; nullptr on failure with `error` set.
HSerial SerialOpen(const wchar_t* portName, SerialOpenError* error);
bool SerialGetTimeouts(HSerial port, SerialTimeouts* timeouts);
bool SerialSetTimeouts(HSerial port, const SerialTimeouts* timeouts);
// Sets 115200 baud, 8 data bits, no parity, one stop bit, parity checking
// off, raw mode; all other line settings stay. False when it cannot be set.
bool SerialSetLine115200_8N1(HSerial port);
// Reads up to `count` bytes under the time-out rules: returns when `count`
// bytes have come, or readInterval ms after the last byte once one has come,
// or readTotalMultiplier * count + readTotalConstant ms after the start.
// `received` is set in every case; false on an error of the device.
bool SerialRead(HSerial port, uint8_t* data, int count, int* received);
// Writes all bytes within writeTotalMultiplier * count + writeTotalConstant ms.
bool SerialWrite(HSerial port, const uint8_t* data, int count, int* written);
// Throws away every byte received and not yet read; with quietMs > 0 also
// what goes on arriving, until the line has been quiet for quietMs, but
// never for longer than limitMs in all. True when any byte was thrown away.
bool SerialDiscardInput(HSerial port, uint32_t quietMs, uint32_t limitMs);
// True when the device has gone away under an open port (adapter unplugged,
// the other end of a pseudo-terminal closed): only a new open can help then.
bool SerialHungUp(HSerial port);
// Restores the line settings found at open and closes.
void SerialClose(HSerial port);
