// Files on POSIX: names as the bytes they came as, a save's temporary file
// beside its target with its owner and permissions, rename and folder sync
// to finish; pipes and devices opened without waiting.
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/system.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string NameOf(const wchar_t* path) {
    std::string name(std::wcslen(path) * 4 + 1, '\0');
    WideToUtf8(path, &name[0], (int)name.size());
    name.resize(std::strlen(name.c_str()));
    return name;
}

// The kernel's rule for links in a sticky folder that everyone may write to
// (/tmp): there it follows only a link of the user's own or of the folder's
// owner, so that another user cannot plant one that sends a save elsewhere.
// ZEB follows a save's links itself and keeps to the same rule.
bool MayFollowLink(const std::string& link, const struct stat& linkStat) {
    if (linkStat.st_uid == geteuid()) return true;
    struct stat folder;
    if (stat(FolderOf(link).c_str(), &folder) != 0) return false;
    bool everyonesSticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    return !everyonesSticky || folder.st_uid == linkStat.st_uid;
}

// Follows symbolic links to the file they name: a save replaces the file
// behind a link and the link stays. A link to nowhere names the file to
// create. False, with errno EACCES, at a link the kernel would not follow.
bool ResolveLinks(std::string path, std::string* resolved) {
    for (int depth = 0; depth < 40; depth++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (!MayFollowLink(path, st)) {
            errno = EACCES;
            return false;
        }
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || (size_t)length >= sizeof target) break;
        std::string next(target, (size_t)length);
        size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    *resolved = path;
    return true;
}

// The temporary file lies in the target's folder, so the rename cannot cross
// file systems, and is named after the target: whoever finds one that a
// killed program left behind sees where it came from. The process id and a
// count keep simultaneous saves apart; O_EXCL never takes over a stray one.
int CreateTemporaryBeside(const std::string& target, std::string* name) {
    static unsigned serial = 0;
    std::string base = target;
    for (int attempt = 0; attempt < 100; attempt++) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".zeb-temp-%ld-%u", (long)getpid(), ++serial);
        *name = base + suffix;
        // Private at first: no other user opens it before it has the
        // permissions of the file it replaces.
        int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno == ENAMETOOLONG && base == target) base = FolderOf(target) + "/.zeb-temp";
        else if (errno != EEXIST) return -1;
    }
    return -1;
}

// The new file gets the owner and permissions of the one it replaces, but
// never a set-id bit; where it replaces none, those of any new file (0666
// less the umask). Where the system refuses (another user's file, a FAT stick without permissions) the
// save goes on with the new file's own.
void TakeOverAttributes(int fd, const struct stat* old) {
    if (!old) {
        mode_t mask = umask(0);
        umask(mask);
        (void)fchmod(fd, 0666 & ~mask);
        return;
    }
    bool otherOwner = old->st_uid != geteuid() || old->st_gid != getegid();
    int refused = otherOwner ? fchown(fd, old->st_uid, old->st_gid) : 0;
    refused |= fchmod(fd, old->st_mode & 0777);
    (void)refused;
}

// A file too large for the limit of the shell (ulimit -f) must fail its write
// like a full disk, not end the program with the recordings in memory. Set
// at every open for writing, so that nothing in between can undo it.
void KeepFileSizeSignalAway() { std::signal(SIGXFSZ, SIG_IGN); }

// Opens without blocking, so that a pipe or a device waits for nobody, and
// goes on in blocking mode as usual. `regularOnly`: anything but a regular
// file is refused.
FILE* OpenWithoutWaiting(const std::string& name, int access, const char* mode, bool regularOnly) {
    int fd = open(name.c_str(), access | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (regularOnly && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    FILE* stream = fdopen(fd, mode);
    if (!stream) close(fd);
    return stream;
}

// A save never truncates the file it replaces: the bytes go to a temporary
// file, and FileClose renames that over the target only once all of it is on
// the disk. Anything but a regular file (a device, a pipe) is written as it
// is, opened without waiting for a reader that is not there.
FILE* OpenReplacingName(const std::string& path, const char* mode, std::string* target, std::string* temporary) {
    KeepFileSizeSignalAway();
    if (!ResolveLinks(path, target)) return nullptr;
    struct stat old;
    bool exists = stat(target->c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        target->clear();
        return OpenWithoutWaiting(path, O_WRONLY, mode, false);
    }
    // A file the user may not write to stays protected, as with a plain overwrite.
    if (exists && access(target->c_str(), W_OK) != 0) return nullptr;
    int fd = CreateTemporaryBeside(*target, temporary);
    if (fd < 0) return nullptr;
    TakeOverAttributes(fd, exists ? &old : nullptr);
    FILE* stream = fdopen(fd, mode);
    if (!stream) {
        close(fd);
        unlink(temporary->c_str());
    }
    return stream;
}

// The rename itself must survive a power cut too. When only this sync fails
// the new file is already in place, so the save is not reported as failed.
void SyncFolder(const std::string& folder) {
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)fsync(fd);
    close(fd);
}

}  // namespace

FILE* SystemOpen(const wchar_t* path, const char* mode) {
    if (mode[0] == 'r' && !std::strchr(mode, '+')) return OpenWithoutWaiting(NameOf(path), O_RDONLY, mode, true);
    KeepFileSizeSignalAway();
    return std::fopen(NameOf(path).c_str(), mode);
}

FILE* SystemOpenReplacing(const wchar_t* path, const char* mode, std::string* target, std::string* temporary) {
    return OpenReplacingName(NameOf(path), mode, target, temporary);
}

bool ForeignLinkOnTheWay(const std::string& path) {
    std::string resolved;
    return !ResolveLinks(path, &resolved);
}

bool SystemCommit(FILE* stream, bool) {
    return fsync(fileno(stream)) == 0 || errno == EINVAL || errno == EROFS;
}

bool SystemFinishReplacing(const std::string& target, const std::string& temporary, bool failed) {
    if (!failed && rename(temporary.c_str(), target.c_str()) == 0) {
        SyncFolder(FolderOf(target));
        return true;
    }
    unlink(temporary.c_str());
    return false;
}

std::tm SystemLocalTime(std::time_t when) {
    std::tm parts{};
    localtime_r(&when, &parts);
    return parts;
}
