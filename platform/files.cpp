// Files over stdio with wide-character names and the rules of a save that
// replaces a whole file (the system's part is in posix/files.cpp and
// win32/files.cpp), the write-fault seam for tests, UTF-8 conversion of wide
// text, local time, sleeping and a monotonic clock.
#include "platform/blocked_wait.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <thread>
#include <type_traits>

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

// A byte that is no part of valid UTF-8 (a Latin-1 file name from an old
// stick) travels in wide text as U+DC80 + byte and back, so a name read from
// the disk or the command line reaches the disk unchanged. Such a unit is a
// lone surrogate, which no real text holds, and the display shows it mended.
const char32_t EscapedByteFirst = 0xDC80, EscapedByteLast = 0xDCFF;

// Reads one character of wide text; on 16-bit wchar_t a surrogate pair is one
// character. A lone surrogate stays itself, so that a Windows name holding
// one also survives the way through UTF-8.
char32_t NextWide(const wchar_t*& p) {
    char32_t c = (char32_t)(std::make_unsigned<wchar_t>::type)*p++;
    if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF) {
        char32_t low = (char32_t)(std::make_unsigned<wchar_t>::type)*p;
        if (low >= 0xDC00 && low <= 0xDFFF) {
            p++;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    if (c > 0x10FFFF) return Replacement;
    return c;
}

// An escaped byte becomes that byte again; any other lone surrogate takes
// the three-byte form that NextUtf8 reads back.
int EncodeUtf8(char32_t c, char* out) {
    if (c >= EscapedByteFirst && c <= EscapedByteLast) { out[0] = (char)(c - 0xDC00); return 1; }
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

// Decodes one UTF-8 sequence; a malformed or overlong one, or the form of an
// escaped byte, yields its first byte escaped and consumes that byte, so
// decoding always advances and every byte string comes back from
// EncodeUtf8 as it was.
char32_t NextUtf8(const unsigned char*& p) {
    unsigned char lead = *p;
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    char32_t escaped = 0xDC00 + lead;
    if (extra < 0) { p++; return escaped; }
    char32_t c = extra == 0 ? lead : (char32_t)(lead & (0x3F >> extra));
    for (int i = 1; i <= extra; i++) {
        if ((p[i] & 0xC0) != 0x80) { p++; return escaped; }
        c = (c << 6) | (p[i] & 0x3F);
    }
    static const char32_t smallest[4] = {0, 0x80, 0x800, 0x10000};
    if (c < smallest[extra] || c > 0x10FFFF || (c >= EscapedByteFirst && c <= EscapedByteLast)) { p++; return escaped; }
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

}  // namespace

PlatformFile* FileOpen(const wchar_t* path, const char* mode) {
    if (!path || !*path || !mode) return nullptr;
    std::string target, temporary;
    FILE* stream = mode[0] == 'w' ? SystemOpenReplacing(path, mode, &target, &temporary) : SystemOpen(path, mode);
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
        if (!failed && !SystemCommit(f->stream, !f->temporary.empty())) failed = true;
    }
    if (std::fclose(f->stream) != 0) failed = true;
    if (!f->temporary.empty() && !SystemFinishReplacing(f->target, f->temporary, failed)) failed = true;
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

std::string Utf8Of(const std::wstring& text) {
    std::string utf8(text.size() * 4 + 1, '\0');
    WideToUtf8(text.c_str(), &utf8[0], (int)utf8.size());
    utf8.resize(std::strlen(utf8.c_str()));
    return utf8;
}

std::wstring WideOf(const std::string& utf8) {
    std::wstring wide(utf8.size() + 1, L'\0');
    Utf8ToWide(utf8.c_str(), &wide[0], (int)wide.size());
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

LocalTime GetLocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm parts = SystemLocalTime(now);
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
        if (left <= std::chrono::steady_clock::duration::zero() || BlockedWaitCut()) return;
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
