// The settings records and their text values in the settings store, after
// the table in settings.h. Every value is taken on its own: what is missing or
// unreadable takes its default.
#include "settings/settings.h"

#include <cstdlib>
#include <cwchar>

// Both records stay zero until LoadSettings fills them; the general options dialog then edits
// appSettings in place before storing it.
AppSettings appSettings;
ViewSettings viewSettings;

namespace {

// Like the C library's wide-text to long conversion, but without its
// undefined results for numbers beyond the range of long.
long DecimalFromText(const wchar_t* text) {
    while (*text == L' ' || *text == L'\t' || *text == L'\n' || *text == L'\r' || *text == L'\f' || *text == L'\v') text++;
    bool negative = false;
    if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
    // Digits add up unsigned, so an overlong number wraps instead of being undefined. Reading
    // stops at the first non-digit: "200ms" gives 200, and empty text gives 0.
    unsigned long value = 0;
    while (*text >= L'0' && *text <= L'9') value = value * 10u + (unsigned long)(*text++ - L'0');
    return negative ? (long)(0ul - value) : (long)value;
}

bool FlagFromText(const wchar_t* text) {
    // Only text beginning with "No" is off. Empty text, "no" and "Yes" are all on.
    return !(text[0] == L'N' && text[1] == L'o');
}

// Numbers and flags are read through a scratch buffer of their capacity.
enum : int { ScratchCapacity = 6 };

// Checked at compile time because ReadSchemaText writes up to a row's capacity. Every number and
// flag row, at 4 or 6 characters, must fit the 6-character scratch buffer.
constexpr bool ScratchHoldsEveryNumberAndFlag() {
    for (const SettingSchema& s : settingsSchema) {
        if (s.kind != SettingText && s.capacity > ScratchCapacity) return false;
    }
    return true;
}
static_assert(ScratchHoldsEveryNumberAndFlag());

long ReadNumber(SettingId id, unsigned number) {
    wchar_t scratch[ScratchCapacity];
    // The result can be ignored because a missing value already arrives as its default. For
    // example, TimeOut reads "200" and gives 200.
    ReadSchemaText(id, number, scratch);
    return DecimalFromText(scratch);
}

bool ReadFlag(SettingId id, unsigned number) {
    wchar_t scratch[ScratchCapacity];
    ReadSchemaText(id, number, scratch);
    return FlagFromText(scratch);
}

}  // namespace

void SettingName(SettingId id, unsigned number, wchar_t name[SettingNameCapacity]) {
    // The row number fills the name's format, so "Index%1u" with 3 gives "Index3". A single
    // value's name has no conversion, so the number drops out.
    std::swprintf(name, SettingNameCapacity, settingsSchema[id].name, number);
}

bool ReadSetting(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText, wchar_t* destination, uint16_t capacity) {
    // With no room even for the terminator, the destination is left untouched.
    if (capacity == 0) return false;
    int length = 0;
    if (StoreReadText(key, name, destination, capacity, &length)) {
        // Termination is forced at the last slot, whatever the store wrote.
        destination[capacity - 1] = L'\0';
        return true;
    }
    // The default is cut to capacity - 1 characters; wcsncpy pads any shorter default with zeros.
    std::wcsncpy(destination, defaultText, capacity - 1);
    destination[capacity - 1] = L'\0';
    return false;
}

void ShowSettingsNotSaved(HWindow owner) {
    ShowMessageBox(owner, L"Einstellungen konnten nicht\ngespeichert werden!", L"Fehler", BoxOk | BoxIconStop);
}

bool WriteSetting(const wchar_t* key, const wchar_t* name, const wchar_t* text) {
    return StoreWriteText(key, name, text);
}

bool ReadSchemaText(SettingId id, unsigned number, wchar_t* destination) {
    const SettingSchema& s = settingsSchema[id];
    wchar_t name[SettingNameCapacity];
    wchar_t defaultText[SettingNameCapacity] = L"";
    SettingName(id, number, name);
    // Defaults are formats too. "A%u Temp" for analog row 2 gives "A2 Temp", and colour row 5 with
    // "%02u" gives "05". A row without a default reads as empty text.
    if (s.defaultText) std::swprintf(defaultText, SettingNameCapacity, s.defaultText, number);
    return ReadSetting(s.group, name, defaultText, destination, s.capacity);
}

bool WriteSchemaText(SettingId id, unsigned number, const wchar_t* text) {
    wchar_t name[SettingNameCapacity];
    SettingName(id, number, name);
    return WriteSetting(settingsSchema[id].group, name, text);
}

bool WriteSchemaNumber(SettingId id, unsigned number, unsigned value) {
    wchar_t text[12];
    // "%3u" writes 50 as " 50", which DecimalFromText reads back as 50 because it skips the
    // leading space.
    std::swprintf(text, 12, settingsSchema[id].format, value);
    return WriteSchemaText(id, number, text);
}

bool WriteSchemaFlag(SettingId id, unsigned number, bool on) {
    return WriteSchemaText(id, number, on ? L"Yes" : L"No");
}

void LoadSettings() {
    // Every read of the start-up pass happens between StoreBeginReading and StoreEndReading.
    StoreBeginReading();
    ReadSchemaText(SettingComPort, 0, appSettings.comPort);
    appSettings.timeOutMs = (uint16_t)ReadNumber(SettingTimeOut, 0);
    appSettings.tryOuts = (uint8_t)ReadNumber(SettingTryOuts, 0);
    appSettings.confirmCritical = ReadFlag(SettingCheck, 0);
    appSettings.germanCsv = ReadFlag(SettingGerman, 0);
    for (unsigned i = 0; i < 3; i++) ReadSchemaText(SettingAnalogName, i + 1, appSettings.analogName[i]);
    // Flag rows 0..7 go to valueShown, 8..15 to curveShown, and 16 to timeShown. For example,
    // Flag11 sets curveShown[3].
    for (unsigned i = 0; i < 17; i++) {
        uint8_t on = ReadFlag(SettingViewFlag, i) ? 1 : 0;
        if (i < 8) viewSettings.valueShown[i] = on;
        else if (i < 16) viewSettings.curveShown[i - 8] = on;
        else viewSettings.timeShown = on;
    }
    for (unsigned i = 0; i < 8; i++) {
        long index = ReadNumber(SettingColorIndex, i);
        // The index is clamped to 0..13, so "99" gives 13 and "-5" gives 0. A missing value falls
        // back to its own row number.
        viewSettings.colorIndex[i] = index < 0 ? 0 : index >= 13 ? 13 : (int32_t)index;
    }
    StoreEndReading();
}
