// The system around a command-line program on POSIX: arguments and terminal
// are UTF-8 already, Ctrl-C is a signal.
#include "platform/system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Null until CatchSignal installs a handler; OnInterrupt checks it, so a signal arriving before
// then does nothing.
InterruptHandler interruptHandler = nullptr;

void OnInterrupt(int signal) {
    if (interruptHandler) interruptHandler(signal);
}

}  // namespace

void UseSystemText(int&, char**&) {}

void SetEnvironment(const char* name, const char* value, bool replace) { setenv(name, value, replace ? 1 : 0); }

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

// Only SIGINT is caught, and each call replaces the earlier handler.
void CatchSignal(InterruptHandler handler) {
    interruptHandler = handler;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // A second Ctrl-C finds the default action again and ends the program.
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &action, nullptr);
}

void WriteAtOnce(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

// With the default action restored, the raised SIGINT ends the process as killed by that signal.
// _Exit(130) is reached only if the signal does not end it, for example when it is blocked.
void ExitAsInterrupted() {
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    std::_Exit(130);
}

PathKind KindOfPath(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return PathMissing;
    return S_ISDIR(st.st_mode) ? PathFolder : PathFile;
}

bool MayRead(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

bool MayWrite(const std::string& path) {
    // Creating or removing entries in a folder needs search (X) permission as well as write.
    if (KindOfPath(path) == PathFolder) return access(path.c_str(), W_OK | X_OK) == 0;
    return access(path.c_str(), W_OK) == 0;
}

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    // getcwd fails with ERANGE when the buffer is too short. The buffer doubles from 4096 until it
    // passes 1 MiB, then the result is empty.
    while (!getcwd(buffer.data(), buffer.size())) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    // Examples: "a/b" gives "a", "/x" gives "/", and "x" gives ".".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string AbsolutePath(const std::string& path) {
    // The relative path is appended unchanged, not normalized. On a getcwd failure the path comes
    // back as given.
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> folder(4096);
    while (!getcwd(folder.data(), folder.size())) {
        if (errno != ERANGE || folder.size() > (1u << 20)) return path;
        folder.resize(folder.size() * 2);
    }
    std::string base = folder.data();
    // A base of "/" is not followed by a second slash: "f" gives "/f".
    return base == "/" ? "/" + path : base + "/" + path;
}
