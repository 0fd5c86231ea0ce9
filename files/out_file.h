// Buffered output for the file writers: bytes are gathered in memory and go
// to the platform file layer in large blocks, and the first failed write or a
// failed close makes the whole file count as failed.
#pragma once

#include "platform/platform.h"

#include <cstddef>
#include <cstdint>

enum : size_t { OutBufferSize = 64 * 1024 };

struct OutFile {
    PlatformFile* file;              // the open file; nullptr after a failed open
    size_t used;                     // bytes waiting in buffer
    bool failed;                     // a write has failed; nothing more is written
    uint8_t buffer[OutBufferSize];   // bytes not yet handed to the file layer
};

// Creates or truncates the file for byte-exact writing; false when it cannot.
bool OutOpen(OutFile& out, const wchar_t* fileName);
void OutBytes(OutFile& out, const void* data, size_t size);
void OutU32(OutFile& out, uint32_t value);
// Room for `size` (at most OutBufferSize) bytes that the caller fills at once;
// the bytes count as written.
uint8_t* OutReserve(OutFile& out, size_t size);
// Writes what is left and closes; true only when every write and the close
// succeeded.
bool OutClose(OutFile& out);

// The error beep and the box of a file that could not be written or read.
void ShowWriteError(HWindow owner);
void ShowReadError(HWindow owner);
