// What files.cpp needs from the system it runs on, one body per system
// (posix/files.cpp, win32/files.cpp). The rules of a save (which opens
// replace, the order of flush, commit and rename) stay in files.cpp.
#pragma once

#include <cstdio>
#include <ctime>
#include <string>

// Opens `path` as it is for appending; for reading only a file of the disk,
// and without waiting: nullptr for a FIFO, a device or a folder. errno is
// ENOENT after a failure exactly when nothing is there.
FILE* SystemOpen(const wchar_t* path, const char* mode);
// Opens a new temporary file beside `path` that will take its place, and sets
// `target` (the file replaced) and `temporary`. Anything but a plain file is
// opened as it is, with both left empty. nullptr when it cannot be written.
FILE* SystemOpenReplacing(const wchar_t* path, const char* mode, std::string* target, std::string* temporary);
// Puts what was written to `stream` on the disk; false when that fails for a
// file of the disk. `replacing`: the stream is the temporary file of a save.
bool SystemCommit(FILE* stream, bool replacing);
// Puts the finished temporary file in the target's place in one step, or
// removes it when `failed` or the step fails: the target is always either the
// old file or the whole new one. True when the new file is in place.
bool SystemFinishReplacing(const std::string& target, const std::string& temporary, bool failed);
std::tm SystemLocalTime(std::time_t when);
