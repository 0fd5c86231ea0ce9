// The single-instance endpoint's POSIX pieces: a private folder for it, the
// start lock (flock on a file beside it) and its removal on a signal.
#include "platform/ini_store.h"
#include "platform/instance_system.h"
#include "platform/platform.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// A folder only this user can enter: it is the user's, a real folder and not
// a link to one, and nobody else may read, write or enter it.
bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home == '/') return home;
    struct passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir && *entry->pw_dir == '/' ? entry->pw_dir : std::string();
}

// The user's cache folder: only the user may create names there, unlike the
// temp folder, where another user can take a name first.
std::string CacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && *cache == '/') return cache;
    std::string home = HomeFolder();
    return home.empty() ? home : home + "/.cache";
}

// A home shared by several machines holds a folder for each: an endpoint
// of another machine is a file nobody answers at here.
std::string HostName() {
    char name[65] = "";
    if (gethostname(name, sizeof name - 1) != 0) return "";
    std::string host = name;
    for (char& c : host) {
        if (c == '/') c = '_';
    }
    return host.substr(0, 32);
}

// $XDG_RUNTIME_DIR when the session has one; otherwise a folder of ZEB's own
// in the user's cache folder; empty when neither is private.
std::string PrivateFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime && IsPrivateFolder(runtime)) return runtime;
    std::string cache = CacheFolder();
    if (cache.empty()) return cache;
    mkdir(cache.c_str(), 0700);
    std::string own = cache + "/zeb-" + HostName();
    mkdir(own.c_str(), 0700);  // one that is there already is checked like a new one
    return IsPrivateFolder(own) ? own : std::string();
}

// The file's own path, links and "." and ".." resolved, also for a file
// not there yet; a link to nowhere names the file that a save creates.
std::string CanonicalName(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path name = fs::absolute(fs::u8path(path), error);
    if (error) return path;
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(name, error)); depth++) {
        fs::path target = fs::read_symlink(name, error);
        if (error) break;
        name = target.is_absolute() ? target : name.parent_path() / target;
    }
    fs::path canonical = fs::weakly_canonical(name, error);
    return error ? name.lexically_normal().u8string() : canonical.u8string();
}

char endpointFile[512];  // the endpoint's path, for the signal handler

void RemoveEndpointAndEnd(int signal) {
    unlink(endpointFile);
    std::signal(signal, SIG_DFL);
    raise(signal);
}

}  // namespace

std::string InstanceEndpoint(const std::string& suffix) {
    std::string folder = PrivateFolder();
    return folder.empty() ? std::string() : folder + "/zeb" + suffix;
}

std::string InstanceSettingsKey() {
    std::string file = SettingsFileOfEnvironment();
    if (file.empty()) return file;
    std::string key = CanonicalName(file), own = SystemStoreFile();
    return !own.empty() && CanonicalName(own) == key ? std::string() : key;
}

// The lock goes with the process, so a start that dies cannot block the
// next; the lock file goes with the endpoint, so a lock that is no longer
// the file's is taken anew.
struct StartLock {
    int fd = -1;
    bool held = false;
    std::string path;
};

namespace {

bool IsStillTheFile(StartLock* lock) {
    struct stat mine, named;
    if (fstat(lock->fd, &mine) == 0 && stat(lock->path.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
        mine.st_dev == named.st_dev) {
        return true;
    }
    close(lock->fd);
    lock->fd = -1;
    return false;
}

}  // namespace

StartLock* TakeStartLock(const std::string& endpoint, int waitMs) {
    StartLock* lock = new StartLock();
    lock->path = endpoint + ".lock";
    for (int waited = 0; !lock->held && waited <= waitMs; waited += 20) {
        if (lock->fd < 0) lock->fd = open(lock->path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lock->fd < 0) break;
        lock->held = flock(lock->fd, LOCK_EX | LOCK_NB) == 0 && IsStillTheFile(lock);
        if (!lock->held) SleepMs(20);
    }
    return lock;
}

bool StartLockHeld(const StartLock* lock) { return lock->held; }

void RemoveStartLockFile(StartLock* lock) {
    if (lock->held) unlink(lock->path.c_str());
}

void ReleaseStartLock(StartLock* lock) {
    if (lock->fd >= 0) close(lock->fd);
    delete lock;
}

void RemoveEndpointOnSignals(const std::string& endpoint) {
    if (endpoint.size() >= sizeof endpointFile) return;
    std::memcpy(endpointFile, endpoint.c_str(), endpoint.size() + 1);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction old;
        if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
        struct sigaction action = {};
        action.sa_handler = RemoveEndpointAndEnd;
        sigaction(signal, &action, nullptr);
    }
}
