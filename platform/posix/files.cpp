// Files on POSIX: names in UTF-8, a save's temporary file beside its target
// with the target's owner and permissions, rename and folder sync to finish.
#include "platform/file_system.h"
#include "platform/platform.h"

#include <cerrno>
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

// Follows symbolic links to the file they name: a save replaces the file
// behind a link and the link stays. A link to nowhere names the file to create.
std::string ResolveLinks(std::string path) {
    for (int depth = 0; depth < 40; depth++) {
        char target[PATH_MAX];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || (size_t)length >= sizeof target) return path;
        std::string next(target, (size_t)length);
        size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    return path;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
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
        int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno == ENAMETOOLONG && base == target) base = FolderOf(target) + "/.zeb-temp";
        else if (errno != EEXIST) return -1;
    }
    return -1;
}

// The new file gets the owner and permissions of the one it replaces, but
// never a set-id bit. Where the system refuses (another user's file, a FAT
// stick without permissions) the save goes on with the new file's own.
void TakeOverAttributes(int fd, const struct stat& old) {
    bool otherOwner = old.st_uid != geteuid() || old.st_gid != getegid();
    int refused = otherOwner ? fchown(fd, old.st_uid, old.st_gid) : 0;
    refused |= fchmod(fd, old.st_mode & 0777);
    (void)refused;
}

// A save never truncates the file it replaces: the bytes go to a temporary
// file, and FileClose renames that over the target only once all of it is on
// the disk. Anything but a regular file (a device, a pipe) is written as it is.
FILE* OpenReplacingName(const std::string& path, const char* mode, std::string* target, std::string* temporary) {
    *target = ResolveLinks(path);
    struct stat old;
    bool exists = stat(target->c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        target->clear();
        return std::fopen(path.c_str(), mode);
    }
    // A file the user may not write to stays protected, as with a plain overwrite.
    if (exists && access(target->c_str(), W_OK) != 0) return nullptr;
    int fd = CreateTemporaryBeside(*target, temporary);
    if (fd < 0) return nullptr;
    if (exists) TakeOverAttributes(fd, old);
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

// A file opened for reading must be a file of the disk: opening a FIFO would
// wait for a writer, and a device such as /dev/zero never ends. O_NONBLOCK
// lets the open return so that fstat can tell them apart.
FILE* OpenForReading(const std::string& name, const char* mode) {
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    FILE* stream = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
        stream = fdopen(fd, mode);
    }
    if (!stream) {
        close(fd);
        errno = ENODEV;  // something is there, so not ENOENT
    }
    return stream;
}

}  // namespace

FILE* SystemOpen(const wchar_t* path, const char* mode) {
    bool reading = mode[0] == 'r' && !std::strchr(mode, '+');
    return reading ? OpenForReading(NameOf(path), mode) : std::fopen(NameOf(path).c_str(), mode);
}

FILE* SystemOpenReplacing(const wchar_t* path, const char* mode, std::string* target, std::string* temporary) {
    return OpenReplacingName(NameOf(path), mode, target, temporary);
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
