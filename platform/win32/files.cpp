// Files on Windows: wide names as they are, a save's temporary file beside its
// target, moved over it with write-through to finish.
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/system.h"

#include <cerrno>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include "platform/win32/windows_api.h"

namespace {

// As on POSIX: a save never truncates the file it replaces. The bytes go to
// a temporary file beside the target, named after it, which FileClose moves
// over the target in one step once all of it is on the disk. Anything but a
// plain file (a folder, a device) is opened as it is.
FILE* OpenReplacingWide(const wchar_t* path, const char* mode, std::string* target, std::string* temporary) {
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

// A file opened for reading must be a file of the disk: CON waits for the
// keyboard, a COM port or a pipe for the other end, and NUL is no file.
FILE* OpenForReading(const wchar_t* path, const char* mode) {
    HANDLE handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        errno = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT : EACCES;
        return nullptr;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool plain = GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                 !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    int fd = plain ? _open_osfhandle((intptr_t)handle, _O_RDONLY | (std::strchr(mode, 'b') ? _O_BINARY : _O_TEXT)) : -1;
    if (fd < 0) {
        CloseHandle(handle);
        errno = ENODEV;
        return nullptr;
    }
    FILE* stream = _fdopen(fd, mode);
    if (!stream) _close(fd);
    return stream;
}

}  // namespace

// Windows keeps links of other users out of the way itself.
bool ForeignLinkOnTheWay(const std::string&) { return false; }

FILE* SystemOpen(const wchar_t* path, const char* mode) {
    if (mode[0] == 'r' && !std::strchr(mode, '+')) return OpenForReading(path, mode);
    wchar_t wideMode[8] = {0};
    for (int i = 0; i < 7 && mode[i]; i++) wideMode[i] = (wchar_t)mode[i];
    return _wfopen(path, wideMode);
}

FILE* SystemOpenReplacing(const wchar_t* path, const char* mode, std::string* target, std::string* temporary) {
    return OpenReplacingWide(path, mode, target, temporary);
}

// Only a file of the disk can be flushed to it; a device says no.
bool SystemCommit(FILE* stream, bool replacing) { return _commit(_fileno(stream)) == 0 || !replacing; }

bool SystemFinishReplacing(const std::string& target, const std::string& temporaryName, bool failed) {
    std::wstring temporary = WideOf(temporaryName);
    if (!failed && MoveFileExW(temporary.c_str(), WideOf(target).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(temporary.c_str());
    return false;
}

std::tm SystemLocalTime(std::time_t when) {
    std::tm parts{};
    localtime_s(&parts, &when);
    return parts;
}
