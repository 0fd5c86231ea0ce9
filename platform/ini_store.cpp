// The settings as an INI file, in every build: parsed line by line, so that
// whatever cannot be read takes its default alone, and written through the
// safe replace of FileOpen, so that a failed save leaves the file as it was.
// Only a file of the disk is read or rewritten, never more of it than a
// settings file can hold.
//
// A value is the text after the first '=', without the blanks around it; an
// unquoted ';' starts a comment. In double quotes a value keeps its blanks and
// its ';'. "\\" stands for one backslash and "\"" for a quote, inside quotes
// or not; every other backslash is itself, so "C:\temp" reads as written.
// Files that QSettings wrote read the same: its "%3A" in names, its quotes,
// its doubled backslash and its "@@" for a text that begins with '@'.
#include "platform/ini_store.h"

#include "platform/platform.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

const size_t LargestSettingsFile = 65536;  // far more than any settings file holds

enum LineKind { LineBlank, LineComment, LineGroup, LineSetting, LineUnreadable };

struct IniLine {
    std::string text;    // the line as the file holds it, without its line break
    LineKind kind;       // what the line is
    std::wstring group;  // a group header's name, or the group a setting belongs to
    std::wstring name;   // a setting's name, '%' escapes undone
    std::string value;   // a setting's text (UTF-8), quotes and escapes undone
};

struct IniFile {
    bool lostSomething = false;  // it held something that cannot be read
    bool byteOrderMark = false;  // it began with the UTF-8 byte order mark, which a save keeps
    std::string lineBreak = "\n";
    std::vector<IniLine> lines;
};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(text[begin])) begin++;
    while (end > begin && IsBlank(text[end - 1])) end--;
    return text.substr(begin, end - begin);
}

// Well-formed UTF-8 only: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsUtf8(const std::string& text) {
    const unsigned char* p = (const unsigned char*)text.data();
    const unsigned char* end = p + text.size();
    while (p < end) {
        unsigned c = *p++;
        int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra < 0 || end - p < extra) return false;
        unsigned code = extra == 0 ? c : c & (0x3Fu >> extra);
        for (int i = 0; i < extra; i++) {
            if ((p[i] & 0xC0) != 0x80) return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        static const unsigned smallest[4] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        p += extra;
    }
    return true;
}

// Text has no control characters but the tab.
bool HasControlCharacters(const std::string& text) {
    for (char c : text) {
        if (((unsigned char)c < 0x20 && c != '\t') || c == 0x7F) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Names: QSettings writes '%' and most marks as %XX (a Latin-1 character) and
// characters above U+00FF as %UXXXX (a UTF-16 unit).

int HexDigits(const std::wstring& text, size_t at, size_t count) {
    if (at + count > text.size()) return -1;
    int value = 0;
    for (size_t i = at; i < at + count; i++) {
        wchar_t c = text[i];
        int digit = c >= L'0' && c <= L'9' ? c - L'0' : c >= L'A' && c <= L'F' ? c - L'A' + 10 : c >= L'a' && c <= L'f' ? c - L'a' + 10 : -1;
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

std::wstring NameOf(const std::string& raw) {
    std::wstring text = WideOf(Trimmed(raw)), name;
    std::vector<char16_t> units;  // %U escapes in a row, which may pair up as surrogates
    auto flush = [&]() {
        for (size_t i = 0; i < units.size(); i++) {
            char32_t c = units[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
            }
            if (sizeof(wchar_t) == 2 && c >= 0x10000) {
                name += (wchar_t)(0xD800 + ((c - 0x10000) >> 10));
                name += (wchar_t)(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                name += (wchar_t)c;
            }
        }
        units.clear();
    };
    for (size_t i = 0; i < text.size(); i++) {
        int unit = text[i] == L'%' && i + 1 < text.size() && text[i + 1] == L'U' ? HexDigits(text, i + 2, 4) : -1;
        if (unit >= 0) {
            units.push_back((char16_t)unit);
            i += 5;
            continue;
        }
        flush();
        int latin1 = text[i] == L'%' ? HexDigits(text, i + 1, 2) : -1;
        if (latin1 >= 0) {
            name += (wchar_t)latin1;
            i += 2;
        } else {
            name += text[i];
        }
    }
    flush();
    return name;
}

// A name as ZEB writes it: letters, digits, non-ASCII characters, ':' and
// the marks QSettings leaves alone as they are, everything else as %XX.
std::string RawNameOf(const std::wstring& name) {
    std::string raw;
    std::wstring plainRun;  // converted as a whole, so a surrogate pair stays one character
    for (size_t i = 0; i < name.size(); i++) {
        wchar_t c = name[i];
        bool edge = i == 0 || i + 1 == name.size();
        bool plain = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
                     c > 0x7F || (c != 0 && std::wcschr(L"_-.:", c)) || (c == L' ' && !edge);
        if (plain) {
            plainRun += c;
            continue;
        }
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", (unsigned)c & 0xFF);
        raw += Utf8Of(plainRun) + escape;
        plainRun.clear();
    }
    return raw + Utf8Of(plainRun);
}

// ---------------------------------------------------------------------------
// Values

// A value's text, its quotes and escapes undone and a comment left out;
// false when its quote never closes or more than a comment follows it.
bool ValueOf(const std::string& raw, std::string* value) {
    std::string text = Trimmed(raw), out;
    bool quoted = !text.empty() && text[0] == '"';
    size_t i = quoted ? 1 : 0;
    for (; i < text.size(); i++) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"')) {
            out += text[++i];
        } else if (quoted && c == '"') {
            break;
        } else if (!quoted && c == ';') {
            out = Trimmed(out);
            break;
        } else {
            out += c;
        }
    }
    if (quoted) {
        if (i >= text.size()) return false;
        std::string rest = Trimmed(text.substr(i + 1));
        if (!rest.empty() && rest[0] != ';') return false;
    }
    // QSettings marks a text that begins with '@' by doubling it.
    if (out.compare(0, 2, "@@") == 0) out.erase(0, 1);
    *value = out;
    return true;
}

// A value as ZEB writes it: quoted where QSettings quoted, so that an earlier
// version reads it the same, and a leading '@' doubled for the same reason.
std::string RawValueOf(const std::string& value) {
    std::string raw = value.empty() || value[0] != '@' ? "" : "@";
    bool quote = !value.empty() && (IsBlank(value[0]) || IsBlank(value.back()));
    for (char c : value) {
        if (c == '\\' || c == '"') raw += '\\';
        if (c == ';' || c == ',' || c == '=') quote = true;
        raw += c;
    }
    return quote ? '"' + raw + '"' : raw;
}

// ---------------------------------------------------------------------------
// Reading

void SortLine(IniLine& line, bool* inGoodGroup, std::wstring* group) {
    std::string trimmed = Trimmed(line.text);
    if (trimmed.empty()) {
        line.kind = LineBlank;
    } else if (trimmed[0] == ';' || trimmed[0] == '#') {
        line.kind = LineComment;
    } else if (HasControlCharacters(line.text) || !IsUtf8(line.text)) {
        line.kind = LineUnreadable;
    } else if (trimmed[0] == '[') {
        size_t close = trimmed.find(']');
        std::string rest = close == std::string::npos ? "" : Trimmed(trimmed.substr(close + 1));
        *group = close == std::string::npos ? std::wstring() : NameOf(trimmed.substr(1, close - 1));
        // A broken header takes the settings below it along: their group is unknown.
        *inGoodGroup = !group->empty() && (rest.empty() || rest[0] == ';' || rest[0] == '#');
        line.kind = *inGoodGroup ? LineGroup : LineUnreadable;
        line.group = *group;
    } else {
        size_t equals = trimmed.find('=');
        line.name = equals == std::string::npos ? std::wstring() : NameOf(trimmed.substr(0, equals));
        bool good = *inGoodGroup && !line.name.empty() && ValueOf(trimmed.substr(equals + 1), &line.value);
        line.kind = good ? LineSetting : LineUnreadable;
        line.group = *group;
    }
}

// Lines end at LF, CR LF or CR. A file that is no text at all (zero bytes, a
// size no settings file has) gives nothing.
IniFile Parse(const std::string& bytes) {
    IniFile file;
    if (bytes.size() > LargestSettingsFile || bytes.find('\0') != std::string::npos) {
        file.lostSomething = !bytes.empty();
        return file;
    }
    size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    file.byteOrderMark = start == 3;
    size_t firstBreak = bytes.find_first_of("\r\n");
    if (firstBreak != std::string::npos && bytes.compare(firstBreak, 2, "\r\n") == 0) file.lineBreak = "\r\n";
    bool inGoodGroup = true;
    std::wstring group;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) end = bytes.size();
        IniLine line{bytes.substr(start, end - start), LineBlank, {}, {}, {}};
        SortLine(line, &inGoodGroup, &group);
        file.lostSomething = file.lostSomething || line.kind == LineUnreadable;
        file.lines.push_back(line);
        start = end + (bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return file;
}

std::wstring WidePathOf(const std::string& path) { return WideOf(path); }

// The file, up to one byte more than a settings file may hold, so that a
// larger one shows as such; false when there is none or it cannot be read,
// with `missing` set when nothing is there. FileOpen opens nothing but a
// file of the disk: a FIFO or a link to /dev/zero is not read at all.
bool ReadBytes(const std::string& path, std::string* bytes, bool* missing = nullptr) {
    errno = 0;
    PlatformFile* f = FileOpen(WidePathOf(path).c_str(), "rb");
    if (missing) *missing = !f && errno == ENOENT;
    if (!f) return false;
    char block[4096];
    size_t n, room;
    while ((room = LargestSettingsFile + 1 - bytes->size()) > 0 &&
           (n = FileRead(f, block, 1, room < sizeof block ? room : sizeof block)) > 0) {
        bytes->append(block, n);
    }
    FileClose(f);
    return true;
}

// One reading of the file for a whole load (StoreBeginReading): the values
// of one load come from one version of the file, read and parsed once.
struct Reading {
    int depth = 0;       // nested begins
    bool taken = false;  // `file` holds the reading of `path`
    bool readable = false;
    std::string path;
    IniFile file;
} reading;

// The parsed file; nullptr when there is none or it cannot be read.
const IniFile* ParsedFile(const std::string& path, IniFile* scratch) {
    if (reading.depth > 0 && reading.taken && reading.path == path) return reading.readable ? &reading.file : nullptr;
    std::string bytes;
    bool readable = ReadBytes(path, &bytes);
    *scratch = readable ? Parse(bytes) : IniFile();
    if (reading.depth > 0) {
        reading.taken = true;
        reading.readable = readable;
        reading.path = path;
        reading.file = *scratch;
    }
    return readable ? scratch : nullptr;
}

// The last setting of that name in that group counts, as with QSettings.
const IniLine* Find(const IniFile& file, const std::wstring& group, const std::wstring& name) {
    const IniLine* found = nullptr;
    for (const IniLine& line : file.lines) {
        if (line.kind == LineSetting && line.group == group && line.name == name) found = &line;
    }
    return found;
}

// ---------------------------------------------------------------------------
// Writing

std::filesystem::path FileSystemPathOf(const std::string& path) { return std::filesystem::u8path(path); }

// A link counts as there, even when it leads nowhere.
bool Exists(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(FileSystemPathOf(path), error));
}

// The copy is made with the file's own permissions from its first byte on,
// so that a private file does not show to others beside it. It is never
// larger than a settings file: the file read was not, and one that has grown
// since is not copied.
bool CopyFile(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::path copy = FileSystemPathOf(to);
    bool copied = std::filesystem::copy_file(FileSystemPathOf(from), copy, std::filesystem::copy_options::none, error);
    if (error == std::errc::file_exists) return false;  // not ours to remove
    if (copied) {
        std::uintmax_t size = std::filesystem::file_size(copy, error);
        copied = !error && size <= LargestSettingsFile;
    }
    if (!copied) std::filesystem::remove(copy, error);
    return copied;
}

// The file as it was, beside it as NAME.garbled, or NAME.garbled.1, .2, ...
// when that exists: no earlier copy is ever overwritten.
bool KeepCopy(const std::string& path) {
    for (int n = 0; n < 10000; n++) {
        std::string name = path + ".garbled" + (n ? "." + std::to_string(n) : std::string());
        if (!Exists(name)) return CopyFile(path, name);
    }
    return false;
}

// Sets the value in its line, or in a new line at the end of its group, or
// in a new group at the end of the file. Earlier lines of the same setting
// go, so the file says each thing once.
void SetValue(IniFile& file, const std::wstring& group, const std::wstring& name, const std::string& value) {
    const IniLine* last = Find(file, group, name);
    std::vector<IniLine> lines;
    long groupEnd = -1;  // where the last line of the group's last section went
    bool inGroup = false;
    for (const IniLine& line : file.lines) {
        bool same = line.kind == LineSetting && line.group == group && line.name == name;
        if (same && &line != last) continue;
        if (line.kind == LineUnreadable) continue;
        lines.push_back(line);
        if (&line == last) {
            std::string rawName = Trimmed(line.text.substr(0, line.text.find('=')));
            lines.back().text = rawName + '=' + RawValueOf(value);
        }
        if (line.kind == LineGroup) inGroup = line.group == group;
        if (inGroup && line.kind != LineBlank) groupEnd = (long)lines.size() - 1;
    }
    if (!last) {
        IniLine added{RawNameOf(name) + '=' + RawValueOf(value), LineSetting, group, name, value};
        if (groupEnd >= 0) {
            lines.insert(lines.begin() + groupEnd + 1, added);
        } else {
            if (!lines.empty() && lines.back().kind != LineBlank) lines.push_back(IniLine{"", LineBlank, {}, {}, {}});
            lines.push_back(IniLine{'[' + RawNameOf(group) + ']', LineGroup, group, {}, {}});
            lines.push_back(added);
        }
    }
    file.lines = lines;
}

std::string TextOf(const IniFile& file) {
    std::string text = file.byteOrderMark ? "\xEF\xBB\xBF" : "";
    for (const IniLine& line : file.lines) text += line.text + file.lineBreak;
    return text;
}

// The folder of a settings file in the user's configuration folder may not
// be there yet on a fresh system.
void MakeFolderOf(const std::string& path) {
    std::error_code error;
    std::filesystem::path folder = FileSystemPathOf(path).parent_path();
    // Nothing to make of a bare root such as Windows' "\\.".
    if (folder.has_relative_path()) std::filesystem::create_directories(folder, error);
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
    MakeFolderOf(path);
    PlatformFile* f = FileOpen(WidePathOf(path).c_str(), "wb");
    if (!f) return false;
    bool written = FileWrite(f, bytes.data(), 1, bytes.size()) == bytes.size();
    return FileClose(f) == 0 && written;
}

}  // namespace

std::string SettingsFileOfEnvironment() {
    const char* file = std::getenv("ZEB_SETTINGS");
    return file ? file : "";
}

bool IniReadText(const std::string& path, const wchar_t* group, const wchar_t* name, std::wstring* text) {
    IniFile scratch;
    const IniFile* file = path.empty() ? nullptr : ParsedFile(path, &scratch);
    if (!file) return false;
    const IniLine* line = Find(*file, group, name);
    if (!line) return false;
    *text = WideOf(line->value);
    return true;
}

bool IniWriteText(const std::string& path, const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    std::string value = Utf8Of(text);
    // A line break or another control character has no place in a line.
    if (path.empty() || HasControlCharacters(value) || HasControlCharacters(Utf8Of(group)) || HasControlCharacters(Utf8Of(name))) return false;
    // A save reads the file anew, whatever a load has read.
    reading.taken = false;
    std::string bytes;
    bool missing = false;
    // A file that is there but cannot be read is not overwritten, nor is a
    // FIFO, a device or a folder; a link to nowhere names the file to create.
    if (!ReadBytes(path, &bytes, &missing) && !missing) return false;
    // A file larger than any settings file would need a larger copy than ZEB
    // keeps, and it holds nothing ZEB reads: it stays as it is.
    if (bytes.size() > LargestSettingsFile) return false;
    IniFile file = Parse(bytes);
    SetValue(file, group, name, value);
    std::string composed = TextOf(file);
    // The new text counts only if it gives back what was set, and fits.
    IniFile written = Parse(composed);
    const IniLine* back = Find(written, group, name);
    if (!back || back->value != value || composed.size() > LargestSettingsFile) return false;
    if (file.lostSomething && !KeepCopy(path)) return false;
    return WriteBytes(path, composed);
}

bool StoreReadText(const wchar_t* group, const wchar_t* name, wchar_t* buffer, int capacity, int* length) {
    if (length) *length = 0;
    if (!buffer || capacity <= 0 || !group || !name) return false;
    std::wstring text;
    std::string file = SettingsFileOfEnvironment();
    bool found = file.empty() ? SystemStoreRead(group, name, &text) : IniReadText(file, group, name, &text);
    if (!found) return false;
    size_t count = text.size() < (size_t)(capacity - 1) ? text.size() : (size_t)(capacity - 1);
    text.copy(buffer, count);
    buffer[count] = L'\0';
    if (length) *length = (int)count;
    return true;
}

void StoreBeginReading() { reading.depth++; }

void StoreEndReading() {
    if (reading.depth > 0 && --reading.depth == 0) {
        reading.taken = false;
        reading.file = IniFile();
    }
}

bool StoreWriteText(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    if (!group || !name || !text) return false;
    std::string file = SettingsFileOfEnvironment();
    return file.empty() ? SystemStoreWrite(group, name, text) : IniWriteText(file, group, name, text);
}
