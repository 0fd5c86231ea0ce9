// The settings records and their text values in the settings store. Every
// value is read on its own: what is missing or unreadable takes its default.
#include "settings/settings.h"

#include <cstdlib>
#include <cwchar>
#include <cwctype>

AppSettings appSettings;
ViewSettings viewSettings;

long DecimalFromText(const wchar_t* text) {
    // Like the C library's wide-text to long conversion, but without its
    // undefined results for numbers beyond the range of long.
    while (*text == L' ' || *text == L'\t' || *text == L'\n' || *text == L'\r' || *text == L'\f' || *text == L'\v') text++;
    bool negative = false;
    if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
    unsigned long value = 0;
    while (*text >= L'0' && *text <= L'9') value = value * 10u + (unsigned long)(*text++ - L'0');
    return negative ? (long)(0ul - value) : (long)value;
}

bool FlagFromText(const wchar_t* text) {
    return !(text[0] == L'N' && text[1] == L'o');
}

bool ReadSetting(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText, wchar_t* destination, uint16_t capacity) {
    if (capacity == 0) return false;
    int length = 0;
    if (StoreReadText(key, name, destination, capacity, &length)) {
        destination[capacity - 1] = L'\0';
        return true;
    }
    std::wcsncpy(destination, defaultText, capacity - 1);
    destination[capacity - 1] = L'\0';
    return false;
}

bool WriteSetting(const wchar_t* key, const wchar_t* name, const wchar_t* text) {
    return StoreWriteText(key, name, text);
}

namespace {

long ReadNumber(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText) {
    wchar_t scratch[4];
    ReadSetting(key, name, defaultText, scratch, 4);
    return DecimalFromText(scratch);
}

bool ReadFlag(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText) {
    wchar_t scratch[4];
    ReadSetting(key, name, defaultText, scratch, 4);
    return FlagFromText(scratch);
}

}  // namespace

void LoadSettings() {
    ReadSetting(L"Defaults", L"ComPort", L"COM1:", appSettings.comPort, 6);
    appSettings.timeOutMs = (uint16_t)ReadNumber(L"Defaults", L"TimeOut", L"200");
    appSettings.tryOuts = (uint8_t)ReadNumber(L"Defaults", L"TryOuts", L"10");
    appSettings.confirmCritical = ReadFlag(L"Defaults", L"Check", L"No");
    appSettings.germanCsv = ReadFlag(L"Defaults", L"German", L"Yes");
    const wchar_t* const analogNames[3] = {L"Analog1", L"Analog2", L"Analog3"};
    const wchar_t* const analogDefaults[3] = {L"A1 Temp", L"A2 Temp", L"A3 Temp"};
    for (int i = 0; i < 3; i++) ReadSetting(L"Sensor", analogNames[i], analogDefaults[i], appSettings.analogName[i], 15);
    for (unsigned i = 0; i < 17; i++) {
        wchar_t name[8];
        std::swprintf(name, 8, L"Flag%02u", i);
        uint8_t on = ReadFlag(L"Views", name, L"Yes") ? 1 : 0;
        if (i < 8) viewSettings.valueShown[i] = on;
        else if (i < 16) viewSettings.curveShown[i - 8] = on;
        else viewSettings.timeShown = on;
    }
    for (unsigned i = 0; i < 8; i++) {
        wchar_t name[8];
        wchar_t defaultText[4];
        std::swprintf(name, 8, L"Index%1u", i);
        std::swprintf(defaultText, 4, L"%02u", i);
        long index = ReadNumber(L"Color", name, defaultText);
        viewSettings.colorIndex[i] = index < 0 ? 0 : index >= 13 ? 13 : (int32_t)index;
    }
}
