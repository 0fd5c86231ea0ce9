// The settings store over QSettings: the registry below HKCU\Software\ZEB on
// Windows, ZEB.conf in the user's configuration folder elsewhere, or the INI
// file named by ZEB_SETTINGS. Every value is text; groups are the store's keys.
#include "platform/platform.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <QVariant>

#include <cstdlib>
#include <memory>

namespace {

// A fresh QSettings per operation: it looks at the file anew each time (so a
// file changed by hand or by a test is seen) and writes through at once, so a
// crash later on cannot lose a saved setting.
std::unique_ptr<QSettings> OpenStore() {
    const char* file = std::getenv("ZEB_SETTINGS");
    if (file && *file) {
        return std::make_unique<QSettings>(QString::fromLocal8Bit(file), QSettings::IniFormat);
    }
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\ZEB"), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEB"));
#endif
}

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

// A line of an INI file: blank, a comment after ';', a section header in
// brackets, or a key = value pair (a value may go on after a trailing backslash).
bool IsIniLine(const QString& line, bool continued) {
    QString trimmed = line.trimmed();
    if (continued || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';'))) return true;
    if (trimmed.startsWith(QLatin1Char('['))) return trimmed.contains(QLatin1Char(']'));
    return trimmed.contains(QLatin1Char('='));
}

// QSettings reads nearly anything as INI, and says so only on the first read
// of a file, so a file that is plainly not a settings file is caught here:
// zero bytes (what a power cut leaves of a file), text that is not UTF-8, a
// size no settings file has, or a line that is none of the INI kinds.
bool IsGarbled(const QSettings& store) {
    QFile file(store.fileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return false;
    if (file.size() > 65536) return true;
    QByteArray bytes = file.readAll();
    if (bytes.contains('\0')) return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return true;
    bool continued = false;
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (!IsIniLine(line, continued)) return true;
        continued = line.endsWith(QLatin1Char('\\'));
    }
    return false;
}

// A garbled file is moved aside before the first write, so the save produces
// a clean file and the damaged one is still there to look at.
void SetAside(const QSettings& store) {
    QString path = store.fileName();
    QString aside = path + QStringLiteral(".garbled");
    QFile::remove(aside);
    QFile::rename(path, aside);
}

}  // namespace

bool StoreReadText(const wchar_t* group, const wchar_t* name, wchar_t* buffer, int capacity, int* length) {
    if (length) *length = 0;
    if (!buffer || capacity <= 0) return false;
    std::unique_ptr<QSettings> store = OpenStore();
    // A garbled file is not trusted for any value: every setting takes its default.
    if (store->status() == QSettings::AccessError || IsGarbled(*store)) return false;
    QVariant value = store->value(KeyOf(group, name));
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
    std::unique_ptr<QSettings> store = OpenStore();
    if (IsGarbled(*store)) {
        SetAside(*store);
        store = OpenStore();
    }
    store->setValue(KeyOf(group, name), QString::fromWCharArray(text));
    store->sync();
    return store->status() == QSettings::NoError;
}

void StoreSync() {
    // Every write has already gone through; syncing once more costs little and
    // keeps the promise of the header should that ever change.
    OpenStore()->sync();
}
