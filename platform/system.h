// What a command-line program asks of the system around it: its arguments and
// console in UTF-8, the environment, terminals, Ctrl-C, and whether a path
// may be read or written. Paths are UTF-8 on every system. One body per
// system (posix/system.cpp, win32/system.cpp).
#pragma once

#include <cstdio>
#include <string>

// On Windows the arguments become UTF-8 from the wide command line, and the
// console prints UTF-8; elsewhere nothing changes.
void UseSystemText(int& argc, char**& argv);
void SetEnvironment(const char* name, const char* value, bool replace);
bool IsTerminal(std::FILE* stream);
typedef void (*InterruptHandler)(int signal);
// The handler for the next Ctrl-C; the one after it ends the program.
void CatchSignal(InterruptHandler handler);
// Ends the program as an interrupted one ends, so that a shell or a script
// sees 130: on POSIX by the signal itself, on Windows (whose C library would
// give 3) with that code.
[[noreturn]] void ExitAsInterrupted();
// Writes `text` to the stream in one piece and flushes it. Standard error
// has no buffer, and Windows' C library hands an unbuffered stream to the
// console character by character: a progress line then costs some 25 ms.
void WriteAtOnce(std::FILE* stream, const std::string& text);
enum PathKind { PathMissing, PathFile, PathFolder };
PathKind KindOfPath(const std::string& path);
bool MayRead(const std::string& path);
// A file may be written over, or a new file made in a folder.
bool MayWrite(const std::string& path);
// A save would have to follow a link that the system follows for nobody but
// its owner: another user's link in a sticky folder that everyone may write
// to, such as /tmp. Such a save is refused.
bool ForeignLinkOnTheWay(const std::string& path);
// The folder of a path ("." when it names none).
std::string FolderOf(const std::string& path);
// The folder the program works in; empty when the system cannot say.
std::string CurrentFolder();
// The path from the root, for a name relative to the current folder; the
// path as it was when the current folder cannot be had.
std::string AbsolutePath(const std::string& path);
