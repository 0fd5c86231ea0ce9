// The settings store over QSettings: the registry below HKCU\Software\ZEB on
// Windows, ZEB.conf in the user's configuration folder elsewhere, or the INI
// file named by ZEB_SETTINGS. Every value is text; groups are the store's keys.
//
// An INI file is read value by value: what ZEB cannot read of it (a value that
// is not UTF-8, a line that is no setting) takes its default alone. Before a
// save rewrites such a file, the file as it was is kept beside it.
#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

enum : qint64 { LargestSettingsFile = 65536 };  // far more than any settings file holds

QString IniFileName() {
    const char* file = std::getenv("ZEB_SETTINGS");
    if (file && *file) return QString::fromLocal8Bit(file);
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    return QString();  // the native store is no text file
#else
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEB")).fileName();
#endif
}

#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
// A fresh QSettings per operation writes through at once, so a crash later on
// cannot lose a saved setting.
std::unique_ptr<QSettings> OpenNativeStore() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\ZEB"), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEB"));
#endif
}
#endif

QString KeyOf(const wchar_t* group, const wchar_t* name) {
    return QString::fromWCharArray(group) + QLatin1Char('/') + QString::fromWCharArray(name);
}

// QSettings turns an unquoted INI value with commas into a list; the text the
// user wrote is the items joined again.
bool TextOfValue(const QVariant& value, QString* text) {
    if (value.typeId() == QMetaType::QStringList) {
        *text = value.toStringList().join(QLatin1Char(','));
        return true;
    }
    if (!value.canConvert<QString>()) return false;
    *text = value.toString();
    return true;
}

// ---------------------------------------------------------------------------
// What ZEB reads of an INI file

struct IniText {
    bool isText = true;          // no zero bytes, no size a settings file never has
    bool lostSomething = false;  // it held something ZEB could not read
    QByteArray readable;         // the lines ZEB reads, comments left out
};

bool IsUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString ignored = utf8.decode(bytes);
    return !utf8.hasError();
}

// A value's quotes close before the line ends; an open one would run on into
// the lines below. A backslash escapes the next character, and an unquoted
// ';' starts a comment.
bool QuotesClose(const QByteArray& line) {
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); i++) {
        char c = line[i];
        if (c == '\\') i++;
        else if (c == '"') quoted = !quoted;
        else if (c == ';' && !quoted) break;
    }
    return !quoted;
}

// Text has no control characters but the tab (and the line break of a line
// that goes on in the next).
bool HasControlCharacters(const QByteArray& line) {
    for (char c : line) {
        if (((unsigned char)c < 0x20 && c != '\t' && c != '\n') || c == 0x7F) return true;
    }
    return false;
}

// Group and key names are plain words, as ZEB's own are: letters, digits,
// '_', '-', '.', ':' and blanks, and ':' as QSettings writes it ("%3A"). Other
// characters in a name mean something else to QSettings (a '\\' or "%2F"
// nests groups), so such a line would not come back as it was read.
bool IsPlainName(const QByteArray& name) {
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); i++) {
        char c = name[i];
        if (std::isalnum((unsigned char)c) || std::strchr("_-.: ", c)) continue;
        if (c == '%' && name.mid(i + 1, 2).toUpper() == "3A") {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

bool IsSetting(const QByteArray& line) {
    qsizetype equals = line.indexOf('=');
    return equals > 0 && IsPlainName(line.left(equals).trimmed()) && !HasControlCharacters(line) && QuotesClose(line) &&
           IsUtf8(line);
}

// Lines end at LF, CR or CR LF; one that ends in an odd number of backslashes
// goes on in the next, as QSettings reads it.
QList<QByteArray> LogicalLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    QByteArray line;
    for (qsizetype i = 0; i <= bytes.size(); i++) {
        char c = i < bytes.size() ? bytes[i] : '\n';
        if (c != '\n' && c != '\r') {
            line += c;
            continue;
        }
        if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') i++;
        qsizetype slashes = 0;
        while (slashes < line.size() && line[line.size() - 1 - slashes] == '\\') slashes++;
        if (slashes % 2 == 1 && i < bytes.size()) {
            line += '\n';
            continue;
        }
        lines.append(line);
        line.clear();
    }
    return lines;
}

// Sorts every line: blank, comment (';' or '#'), group header, setting, or
// something ZEB cannot read. A broken group header takes the settings below it
// along, as they belong to no group ZEB knows.
IniText SortLines(const QByteArray& bytes) {
    IniText text;
    if (bytes.size() > LargestSettingsFile || bytes.contains('\0')) {
        text.isText = false;
        text.lostSomething = true;
        return text;
    }
    bool inGoodGroup = true;
    for (const QByteArray& line : LogicalLines(bytes)) {
        QByteArray trimmed = line.trimmed();
        bool keep = false;
        if (trimmed.isEmpty()) {
            keep = true;
        } else if (trimmed[0] == ';' || trimmed[0] == '#') {
            continue;
        } else if (trimmed[0] == '[') {
            qsizetype close = trimmed.indexOf(']');
            inGoodGroup = close > 0 && IsPlainName(trimmed.mid(1, close - 1).trimmed());
            keep = inGoodGroup;
        } else {
            keep = inGoodGroup && IsSetting(line);
        }
        if (keep) text.readable += line + '\n';
        else text.lostSomething = true;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Reading: QSettings parses only the readable lines, from a scratch copy

struct ParsedFile {
    IniText text;
    QHash<QString, QVariant> values;
};

bool WriteWhole(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

bool Parse(const QString& scratch, QHash<QString, QVariant>* values) {
    QSettings parser(scratch, QSettings::IniFormat);
    for (const QString& key : parser.allKeys()) values->insert(key, parser.value(key));
    return parser.status() != QSettings::AccessError;
}

// Identifies one state of a file: a save puts a new file in place, a hand
// edit changes the time stamp to the nanosecond.
QByteArray StateOf(const QString& path) {
#ifndef _WIN32
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0) return QByteArray();
    return QByteArray::number((qulonglong)st.st_dev) + ':' + QByteArray::number((qulonglong)st.st_ino) + ':' +
           QByteArray::number((qlonglong)st.st_size) + ':' + QByteArray::number((qlonglong)st.st_mtim.tv_sec) + '.' +
           QByteArray::number((qlonglong)st.st_mtim.tv_nsec);
#else
    QFileInfo info(path);
    if (!info.exists()) return QByteArray();
    return QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
#endif
}

// The file as ZEB reads it. The parse of the last state seen is kept, so the
// forty values read at start-up cost one parse.
const ParsedFile& ReadIniFile(const QString& path) {
    static QString cachedPath;
    static QByteArray cachedState;
    static ParsedFile cached;
    QByteArray state = StateOf(path);
    if (!state.isEmpty() && path == cachedPath && state == cachedState) return cached;
    cached = ParsedFile();
    cachedPath = path;
    cachedState = state;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return cached;
    cached.text = SortLines(file.read(LargestSettingsFile + 1));
    QTemporaryDir scratch;
    if (!cached.text.isText || !scratch.isValid()) return cached;
    QString copy = scratch.filePath(QStringLiteral("read.ini"));
    if (!WriteWhole(copy, cached.text.readable) || !Parse(copy, &cached.values)) cached.values.clear();
    return cached;
}

// ---------------------------------------------------------------------------
// Writing

// The file as it was, beside it as NAME.garbled, or NAME.garbled.1, .2, ...
// when that exists: no earlier copy is ever overwritten.
bool KeepCopy(const QString& path) {
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly)) return false;
    for (int n = 0; n < 10000; n++) {
        QString name = path + QStringLiteral(".garbled") + (n ? QStringLiteral(".%1").arg(n) : QString());
        QFile copy(name);
        if (!copy.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (copy.exists()) continue;
            return false;
        }
        bool copied = true;
        while (copied && !original.atEnd()) {
            QByteArray block = original.read(1 << 16);
            copied = !block.isEmpty() && copy.write(block) == block.size();
        }
        copied = copied && copy.flush();
#ifndef _WIN32
        copied = copied && fsync(copy.handle()) == 0;
#endif
        if (!copied) copy.remove();
        return copied;
    }
    return false;
}

// QSettings reports success even when a write to its file fell short, so it
// only composes the new text, in a scratch folder; the text counts only when a
// fresh read of it gives back every value.
bool Compose(const QByteArray& readable, const QString& key, const QString& value, QByteArray* composed) {
    QTemporaryDir scratch;
    if (!scratch.isValid()) return false;
    QString first = scratch.filePath(QStringLiteral("a.ini")), second = scratch.filePath(QStringLiteral("b.ini"));
    if (!WriteWhole(first, readable)) return false;
    QHash<QString, QVariant> expected;
    {
        QSettings writer(first, QSettings::IniFormat);
        writer.setValue(key, value);
        writer.sync();
        if (writer.status() == QSettings::AccessError) return false;
        for (const QString& k : writer.allKeys()) expected.insert(k, writer.value(k));
    }
    // Under a new name QSettings cannot answer from what it remembers.
    QHash<QString, QVariant> written;
    if (!QFile::rename(first, second) || !Parse(second, &written) || written != expected) return false;
    QFile result(second);
    if (!result.open(QIODevice::ReadOnly)) return false;
    *composed = result.readAll();
    return true;
}

// The new file replaces the old one whole, or not at all.
bool Replace(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    PlatformFile* file = FileOpen(path.toStdWString().c_str(), "wb");
    if (!file) return false;
    bool written = FileWrite(file, bytes.constData(), 1, (size_t)bytes.size()) == (size_t)bytes.size();
    return FileClose(file) == 0 && written;
}

bool WriteIni(const QString& path, const QString& key, const QString& value) {
    const ParsedFile& current = ReadIniFile(path);
    if (current.text.lostSomething && !KeepCopy(path)) return false;
    QByteArray composed;
    return Compose(current.text.readable, key, value, &composed) && Replace(path, composed);
}

}  // namespace

bool StoreReadText(const wchar_t* group, const wchar_t* name, wchar_t* buffer, int capacity, int* length) {
    if (length) *length = 0;
    if (!buffer || capacity <= 0) return false;
    QString key = KeyOf(group, name);
    QVariant value;
    QString file = IniFileName();
    if (!file.isEmpty()) {
        value = ReadIniFile(file).values.value(key);
    } else {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
        value = OpenNativeStore()->value(key);
#endif
    }
    QString text;
    if (!value.isValid() || !TextOfValue(value, &text)) return false;
    std::wstring wide = text.toStdWString();
    size_t count = wide.size() < (size_t)(capacity - 1) ? wide.size() : (size_t)(capacity - 1);
    wide.copy(buffer, count);
    buffer[count] = L'\0';
    if (length) *length = (int)count;
    return true;
}

bool StoreWriteText(const wchar_t* group, const wchar_t* name, const wchar_t* text) {
    QString file = IniFileName();
    if (!file.isEmpty()) return WriteIni(file, KeyOf(group, name), QString::fromWCharArray(text));
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN)
    std::unique_ptr<QSettings> store = OpenNativeStore();
    store->setValue(KeyOf(group, name), QString::fromWCharArray(text));
    store->sync();
    return store->status() == QSettings::NoError;
#else
    return false;
#endif
}

void StoreSync() {
    // Every write has already gone to the disk whole; nothing waits here.
}
