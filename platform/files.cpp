// Files over stdio with wide-character names, whole-file replacement for
// saves, the write-fault seam for tests, UTF-8 conversion of wide text, local
// time, sleeping and a monotonic clock.
#include "platform/blocked_wait.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <type_traits>

#ifdef _WIN32
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

struct PlatformFile {
    FILE* stream;           // the open stdio stream
    bool writing;           // opened for writing or appending: flushed to disk on close
    bool writeFailed;       // a write failed, so the file is incomplete
    std::string target;     // a file being replaced: the name the new file takes on close
    std::string temporary;  // ... and the temporary file beside it that gets the bytes; empty otherwise
};

namespace {

int failWritesFrom = 0;  // the n-th write from the seam's setting fails; 0: off
int writesCounted = 0;   // writes since the seam was set

bool InjectedWriteFault() {
    if (failWritesFrom <= 0) return false;
    writesCounted++;
    return writesCounted >= failWritesFrom;
}

const char32_t Replacement = 0xFFFD;

// Reads one character of wide text; on 16-bit wchar_t a surrogate pair is one
// character. A lone surrogate becomes the replacement character.
char32_t NextWide(const wchar_t*& p) {
    char32_t c = (char32_t)(std::make_unsigned<wchar_t>::type)*p++;
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF) {
        char32_t low = (char32_t)(std::make_unsigned<wchar_t>::type)*p;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            p++;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
        return Replacement;
    }
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return Replacement;
    return c;
}

int EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) { out[0] = (char)c; return 1; }
    if (c < 0x800) {
        out[0] = (char)(0xC0 | (c >> 6));
        out[1] = (char)(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = (char)(0xE0 | (c >> 12));
        out[1] = (char)(0x80 | ((c >> 6) & 0x3F));
        out[2] = (char)(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (c >> 18));
    out[1] = (char)(0x80 | ((c >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((c >> 6) & 0x3F));
    out[3] = (char)(0x80 | (c & 0x3F));
    return 4;
}

// Decodes one UTF-8 sequence; a malformed or overlong one yields the
// replacement character and consumes one byte, so decoding always advances.
char32_t NextUtf8(const unsigned char*& p) {
    unsigned char lead = *p;
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) { p++; return Replacement; }
    char32_t c = extra == 0 ? lead : (char32_t)(lead & (0x3F >> extra));
    for (int i = 1; i <= extra; i++) {
        if ((p[i] & 0xC0) != 0x80) { p++; return Replacement; }
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) { p++; return Replacement; }
    p += extra + 1;
    return c;
}

// Writes one character as wide text; returns the units used, 0 when it does not fit.
int PutWide(char32_t c, wchar_t* out, int room) {
    if (sizeof(wchar_t) == 2 && c >= 0x10000) {
        if (room < 2) return 0;
        out[0] = (wchar_t)(0xD800 + ((c - 0x10000) >> 10));
        out[1] = (wchar_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
        return 2;
    }
    if (room < 1) return 0;
    out[0] = (wchar_t)c;
    return 1;
}

bool IsWriteMode(const char* mode) {
    return mode[0] == 'w' || mode[0] == 'a' || std::string(mode).find('+') != std::string::npos;
}

#ifndef _WIN32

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
FILE* OpenReplacing(const std::string& path, const char* mode, std::string* target, std::string* temporary) {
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

// Puts the finished temporary file in the target's place in one step, or
// removes it after a failure: the target is always either the old file or
// the whole new one.
bool FinishReplacing(const PlatformFile& f, bool failed) {
    if (!failed && rename(f.temporary.c_str(), f.target.c_str()) == 0) {
        SyncFolder(FolderOf(f.target));
        return true;
    }
    unlink(f.temporary.c_str());
    return false;
}

#else

std::wstring WideOf(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    Utf8ToWide(utf8.c_str(), &wide[0], (int)wide.size());
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

std::string Utf8Of(const std::wstring& wide) {
    std::string utf8(wide.size() * 4 + 1, '\0');
    WideToUtf8(wide.c_str(), &utf8[0], (int)utf8.size());
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

// As on POSIX: a save never truncates the file it replaces. The bytes go to
// a temporary file beside the target, named after it, which FileClose moves
// over the target in one step once all of it is on the disk. Anything but a
// plain file (a folder, a device) is opened as it is.
FILE* OpenReplacing(const wchar_t* path, const char* mode, std::string* target, std::string* temporary) {
    DWORD attributes = GetFileAttributesW(path);
    bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if ((exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE))) || std::wcsncmp(path, L"\\\\.\\", 4) == 0) {
        wchar_t wideMode[8] = {0};
        for (int i = 0; i < 7 && mode[i]; i++) wideMode[i] = (wchar_t)mode[i];
        return _wfopen(path, wideMode);
    }
    // A read-only file stays protected, as with a plain overwrite.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY)) return nullptr;
    static unsigned serial = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        std::wstring name = std::wstring(path) + L".zeb-temp-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(++serial);
        HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return nullptr;
        }
        int fd = _open_osfhandle((intptr_t)handle, std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT);
        if (fd < 0) {
            CloseHandle(handle);
            DeleteFileW(name.c_str());
            return nullptr;
        }
        FILE* stream = _fdopen(fd, mode);
        if (!stream) {
            _close(fd);
            DeleteFileW(name.c_str());
            return nullptr;
        }
        *target = Utf8Of(path);
        *temporary = Utf8Of(name);
        return stream;
    }
    return nullptr;
}

// The target is always either the old file or the whole new one.
bool FinishReplacing(const PlatformFile& f, bool failed) {
    std::wstring temporary = WideOf(f.temporary);
    if (!failed && MoveFileExW(temporary.c_str(), WideOf(f.target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

#endif

}  // namespace

PlatformFile* FileOpen(const wchar_t* path, const char* mode) {
    if (!path || !mode) return nullptr;
    std::string target, temporary;
#ifdef _WIN32
    wchar_t wideMode[8] = {0};
    for (int i = 0; i < 7 && mode[i]; i++) wideMode[i] = (wchar_t)mode[i];
    FILE* stream = mode[0] == 'w' ? OpenReplacing(path, mode, &target, &temporary) : _wfopen(path, wideMode);
#else
    std::string name;
    for (const wchar_t* p = path; *p;) {
        char bytes[4];
        name.append(bytes, (size_t)EncodeUtf8(NextWide(p), bytes));
    }
    FILE* stream = mode[0] == 'w' ? OpenReplacing(name, mode, &target, &temporary) : std::fopen(name.c_str(), mode);
#endif
    if (!stream) return nullptr;
    return new PlatformFile{stream, IsWriteMode(mode), false, target, temporary};
}

size_t FileRead(PlatformFile* f, void* data, size_t size, size_t count) {
    if (!f) return 0;
    return std::fread(data, size, count, f->stream);
}

size_t FileWrite(PlatformFile* f, const void* data, size_t size, size_t count) {
    if (!f) return 0;
    if (InjectedWriteFault()) {
        f->writeFailed = true;
        return 0;
    }
    size_t written = std::fwrite(data, size, count, f->stream);
    if (written < count) f->writeFailed = true;
    return written;
}

int FileSeek(PlatformFile* f, long offset, int whence) {
    if (!f) return -1;
    int origin = whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET;
    return std::fseek(f->stream, offset, origin);
}

long FileTell(PlatformFile* f) {
    if (!f) return -1;
    return std::ftell(f->stream);
}

int FileClose(PlatformFile* f) {
    if (!f) return EOF;
    // A full disk often shows only when the buffer is flushed; a written file
    // also goes to the disk before success is reported, so a recording that
    // was reported saved survives a power cut of the laptop right after.
    bool failed = f->writeFailed;
    if (f->writing) {
        if (std::fflush(f->stream) != 0 || std::ferror(f->stream)) failed = true;
#ifdef _WIN32
        // Only a file of the disk can be flushed to it; a device says no.
        if (!failed && _commit(_fileno(f->stream)) != 0 && !f->temporary.empty()) failed = true;
#else
        if (!failed && fsync(fileno(f->stream)) != 0 && errno != EINVAL && errno != EROFS) failed = true;
#endif
    }
    if (std::fclose(f->stream) != 0) failed = true;
    if (!f->temporary.empty() && !FinishReplacing(*f, failed)) failed = true;
    delete f;
    return failed ? EOF : 0;
}

void FileFailWritesFrom(int n) {
    failWritesFrom = n;
    writesCounted = 0;
}

void WideToUtf8(const wchar_t* text, char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    int used = 0;
    for (const wchar_t* p = text; p && *p;) {
        char bytes[4];
        int n = EncodeUtf8(NextWide(p), bytes);
        if (used + n > capacity - 1) break;  // never cut a character in half
        for (int i = 0; i < n; i++) buffer[used++] = bytes[i];
    }
    buffer[used] = '\0';
}

void Utf8ToWide(const char* text, wchar_t* buffer, int capacity) {
    if (!buffer || capacity <= 0) return;
    int used = 0;
    const unsigned char* p = (const unsigned char*)text;
    while (p && *p) {
        int n = PutWide(NextUtf8(p), buffer + used, capacity - 1 - used);
        if (n == 0) break;
        used += n;
    }
    buffer[used] = L'\0';
}

LocalTime GetLocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
#ifdef _WIN32
    localtime_s(&parts, &now);
#else
    localtime_r(&now, &parts);
#endif
    LocalTime t;
    t.year = (uint16_t)(parts.tm_year + 1900);
    t.month = (uint16_t)(parts.tm_mon + 1);
    t.day = (uint16_t)parts.tm_mday;
    t.hour = (uint16_t)parts.tm_hour;
    t.minute = (uint16_t)parts.tm_min;
    t.second = (uint16_t)(parts.tm_sec > 59 ? 59 : parts.tm_sec);  // a leap second stays a valid time
    return t;
}

// The link pauses between handshake tries; while a hook is installed the
// interface is served during the pause too.
void SleepMs(unsigned ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        ServeBlockedWait();
        auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        if (BlockedWaitHooked() && left > std::chrono::milliseconds(BlockedWaitSliceMs)) {
            left = std::chrono::milliseconds(BlockedWaitSliceMs);
        }
        std::this_thread::sleep_for(left);
    }
}

uint64_t MonotonicMs() {
    using namespace std::chrono;
    return (uint64_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
