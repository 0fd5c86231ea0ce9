// The system around a command-line program on Windows: the command line and
// the console are made UTF-8, so a name with umlauts arrives and prints as
// typed; paths go to the system as wide text.
#include "platform/platform.h"
#include "platform/system.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <io.h>
#include <sys/stat.h>
#include <vector>
#include "platform/win32/windows_api.h"
#include <shellapi.h>

namespace {

InterruptHandler interruptHandler = nullptr;

void OnInterrupt(int signal) {
    if (interruptHandler) interruptHandler(signal);
}

}  // namespace

void UseSystemText(int& argc, char**& argv) {
    // The narrow command line of Windows is in the ANSI code page, which
    // loses every character outside it; the wide one is complete.
    static std::vector<std::string> texts;
    static std::vector<char*> pointers;
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide) {
        texts.clear();
        for (int i = 0; i < count; i++) texts.push_back(Utf8Of(wide[i]));
        LocalFree(wide);
        pointers.clear();
        for (std::string& t : texts) pointers.push_back(&t[0]);
        pointers.push_back(nullptr);
        argc = count;
        argv = pointers.data();
    }
    SetConsoleOutputCP(CP_UTF8);
}

void SetEnvironment(const char* name, const char* value, bool replace) {
    if (!replace && std::getenv(name)) return;
    _putenv_s(name, value);
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void CatchSignal(InterruptHandler handler) {
    interruptHandler = handler;
    // Windows puts the default action back before the handler runs, as
    // SA_RESETHAND does: a second Ctrl-C ends the program.
    std::signal(SIGINT, OnInterrupt);
}

void WriteAtOnce(std::FILE* stream, const std::string& text) {
    std::fflush(stream);
    (void)_write(_fileno(stream), text.data(), (unsigned)text.size());
}

void ExitAsInterrupted() { std::_Exit(130); }

PathKind KindOfPath(const std::string& path) {
    struct _stat64 st;
    if (_wstat64(WideOf(path).c_str(), &st) != 0) return PathMissing;
    return (st.st_mode & _S_IFDIR) ? PathFolder : PathFile;
}

bool MayRead(const std::string& path) { return _waccess(WideOf(path).c_str(), 4) == 0; }

bool MayWrite(const std::string& path) {
    // A folder's read-only mark means nothing on Windows; what stops a new
    // file there shows when it is written.
    if (KindOfPath(path) == PathFolder) return true;
    return _waccess(WideOf(path).c_str(), 2) == 0;
}

std::string CurrentFolder() {
    DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buffer(size + 1);
    DWORD n = size ? GetCurrentDirectoryW((DWORD)buffer.size(), buffer.data()) : 0;
    return n > 0 && n < buffer.size() ? Utf8Of(std::wstring(buffer.data(), n)) : std::string();
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos) return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "." : ".";
    if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
    return path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty()) return path;
    std::wstring wide = WideOf(path);
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    if (length == 0 || length >= full.size()) return path;
    full.resize(length);
    return Utf8Of(full);
}
