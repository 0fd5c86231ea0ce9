// The settings records, read once at start-up and written back on an explicit
// save, and the table of every value the settings store keeps.
#pragma once

#include "platform/platform.h"

#include <cstdint>

struct AppSettings {
    wchar_t comPort[6];         // "COM1:"
    uint16_t timeOutMs;         // serial time-out in ms
    uint8_t tryOuts;            // handshake tries
    bool confirmCritical;       // ask before changing or clearing the logger
    bool germanCsv;             // CSV with decimal comma
    wchar_t analogName[3][15];  // names of analog channels 1..3
};

struct ViewSettings {
    uint8_t valueShown[8];  // value label beside the curve ("Wert")
    uint8_t curveShown[8];  // curve drawn ("Zeige")
    uint8_t timeShown;      // time label ("Zeitwert")
    int32_t colorIndex[8];  // palette index 0..13 per channel row
};

extern AppSettings appSettings;
extern ViewSettings viewSettings;

// How a stored text becomes a field and back.
enum SettingKind : uint8_t {
    SettingText,    // the text itself, at most capacity - 1 characters
    SettingNumber,  // decimal number, as the C library reads one; written with `format`
    SettingFlag,    // off exactly when the text begins with "No"; written as "Yes" or "No"
};

// One value of the store, or a numbered row of them: the name and the default
// are formats of the row's number ("Flag%02u" of 7 is "Flag07").
struct SettingSchema {
    const wchar_t* group;        // key below "ZEB"
    const wchar_t* name;         // value name, or its format for a row
    const wchar_t* defaultText;  // the text in effect while the value is missing; nullptr: none
    SettingKind kind;
    uint16_t capacity;           // characters read, with the terminator
    const wchar_t* format;       // how a number is written back
    unsigned first, count;       // the row's numbers: first .. first + count - 1; count 0: any from first
};

enum SettingId : uint8_t {
    SettingComPort, SettingTimeOut, SettingTryOuts, SettingCheck, SettingGerman,
    SettingAnalogName, SettingViewFlag, SettingColorIndex, SettingLastFolder, SettingFileDialogWidth,
    SettingFileDialogHeight, SettingPortDevice, SettingIdCount
};

// LoadSettings reads them in this order. The file dialogs' folder and size
// and the devices of the port names are read and written where they are
// used; ZEB never writes a port's device, and any "COMn:" may have one.
inline constexpr SettingSchema settingsSchema[SettingIdCount] = {
    // group       name            default     kind           capacity format    first count
    {L"Defaults", L"ComPort",     L"COM1:",   SettingText,   6,    nullptr,  0, 1},
    {L"Defaults", L"TimeOut",     L"200",     SettingNumber, 4,    L"%3u",   0, 1},
    {L"Defaults", L"TryOuts",     L"10",      SettingNumber, 4,    L"%2u",   0, 1},
    {L"Defaults", L"Check",       L"No",      SettingFlag,   4,    nullptr,  0, 1},
    {L"Defaults", L"German",      L"Yes",     SettingFlag,   4,    nullptr,  0, 1},
    {L"Sensor",   L"Analog%u",    L"A%u Temp", SettingText,  15,   nullptr,  1, 3},
    {L"Views",    L"Flag%02u",    L"Yes",     SettingFlag,   4,    nullptr,  0, 17},
    {L"Color",    L"Index%1u",    L"%02u",    SettingNumber, 4,    L"%02u",  0, 8},
    {L"Paths",    L"LastFolder",  nullptr,    SettingText,   1024, nullptr,  0, 1},
    {L"Paths",    L"FileDialogWidth",  nullptr, SettingNumber, 6, L"%u",   0, 1},
    {L"Paths",    L"FileDialogHeight", nullptr, SettingNumber, 6, L"%u",   0, 1},
    {L"Ports",    L"COM%u:",      nullptr,    SettingText,   512,  nullptr,  1, 0},
};
static_assert(sizeof AppSettings::comPort / sizeof(wchar_t) == settingsSchema[SettingComPort].capacity);
static_assert(sizeof AppSettings::analogName[0] / sizeof(wchar_t) == settingsSchema[SettingAnalogName].capacity);
static_assert(settingsSchema[SettingAnalogName].count == 3 && settingsSchema[SettingViewFlag].count == 17 &&
              settingsSchema[SettingColorIndex].count == sizeof ViewSettings::colorIndex / sizeof(int32_t));

enum : int { SettingNameCapacity = 20 };
// The value name of row `number` of a setting ("Flag07"); the first row's
// for a single value.
void SettingName(SettingId id, unsigned number, wchar_t name[SettingNameCapacity]);

void LoadSettings();
// The stored text of row `number` of a setting, or its default; capacity
// as in the table. True when the stored text was taken.
bool ReadSchemaText(SettingId id, unsigned number, wchar_t* destination);
// Writes a field back as the table says; false when the store cannot be written.
bool WriteSchemaText(SettingId id, unsigned number, const wchar_t* text);
bool WriteSchemaNumber(SettingId id, unsigned number, unsigned value);
bool WriteSchemaFlag(SettingId id, unsigned number, bool on);

// The error box of a save of the settings that failed: the values hold in
// this run, but the next start will not find them.
void ShowSettingsNotSaved(HWindow owner);

bool ReadSetting(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText, wchar_t* destination, uint16_t capacity);
bool WriteSetting(const wchar_t* key, const wchar_t* name, const wchar_t* text);

intptr_t GeneralOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
