// What zeb-cli needs of the system around it beyond the platform layer: the
// environment, terminals, Ctrl-C, and whether a path may be read or written,
// on POSIX and on Windows. Paths are UTF-8 on both; on Windows the command
// line and the console are made UTF-8 too, so a name with umlauts arrives and
// prints as typed.
#include "cli/cli.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

InterruptHandler interruptHandler = nullptr;

void OnInterrupt(int signal) {
    if (interruptHandler) interruptHandler(signal);
}

}  // namespace

void UseSystemText(int& argc, char**& argv) {
#ifdef _WIN32
    // The narrow command line of Windows is in the ANSI code page, which
    // loses every character outside it; the wide one is complete.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        texts.clear();
        for (int i = 0; i < count; i++) texts.push_back(Utf8(wide[i]));
        LocalFree(wide);
        pointers.clear();
        for (std::string& t : texts) pointers.push_back(&t[0]);
        pointers.push_back(nullptr);
        argc = count;
        argv = pointers.data();
    }
    SetConsoleOutputCP(CP_UTF8);
#else
    (void)argc;
    (void)argv;
#endif
}

void SetEnvironment(const char* name, const char* value, bool replace) {
#ifdef _WIN32
    if (!replace && std::getenv(name)) return;
    _putenv_s(name, value);
#else
    setenv(name, value, replace ? 1 : 0);
#endif
}

bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
    return _isatty(_fileno(stream)) != 0;
#else
    return isatty(fileno(stream)) != 0;
#endif
}

void CatchSignal(InterruptHandler handler) {
    interruptHandler = handler;
#ifdef _WIN32
    // Windows puts the default action back before the handler runs, as
    // SA_RESETHAND does: a second Ctrl-C ends the program.
    std::signal(SIGINT, OnInterrupt);
#else
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C finds the default action again and ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
#endif
}

PathKind KindOfPath(const std::string& path) {
#ifdef _WIN32
    struct _stat64 st;
    if (_wstat64(Wide(path).c_str(), &st) != 0) return PathMissing;
    return (st.st_mode & _S_IFDIR) ? PathFolder : PathFile;
#else
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathMissing;
    return S_ISDIR(st.st_mode) ? PathFolder : PathFile;
#endif
}

bool MayRead(const std::string& path) {
#ifdef _WIN32
    return _waccess(Wide(path).c_str(), 4) == 0;
#else
    return access(path.c_str(), R_OK) == 0;
#endif
}

bool MayWrite(const std::string& path) {
#ifdef _WIN32
    // A folder's read-only mark means nothing on Windows; what stops a new
    // file there shows when it is written.
    if (KindOfPath(path) == PathFolder) return true;
    return _waccess(Wide(path).c_str(), 2) == 0;
#else
    if (KindOfPath(path) == PathFolder) return access(path.c_str(), W_OK | X_OK) == 0;
    return access(path.c_str(), W_OK) == 0;
#endif
}

std::string FolderOf(const std::string& path) {
#ifdef _WIN32
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
#else
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
#endif
}
