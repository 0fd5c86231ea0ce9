// What the port-name rules of port_name.cpp ask of the system's serial port,
// one body per system (posix/serial.cpp, win32/serial.cpp): which names are
// its device paths, how it names a device, its default device for a port
// number, and opening a device. Names are UTF-8.
#pragma once

#include "platform/serial.h"

#include <string>

// True when `name` is a device path of this system ("/dev/ttyUSB0";
// "\\.\COM5" on Windows) rather than a port name of the settings.
bool IsSystemDevicePath(const wchar_t* name);
// The device a text names, as the system opens it: on Windows "COM5" and
// "COM5:" name \\.\COM5; elsewhere the text is the device path.
std::string SystemDeviceOf(const std::string& text);
// The device the system's own rule gives port n (1 for "COM1:") when neither
// this run nor the settings name one.
std::string SystemDefaultDevice(int n);
// Opens the device exclusively for reading and writing; nullptr on failure
// with `error` set.
HSerial SerialOpenDevice(const char* device, SerialOpenError* error);
