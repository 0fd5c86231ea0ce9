// The settings records, read once at start-up and written back on an explicit save.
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

void LoadSettings();
bool ReadSetting(const wchar_t* key, const wchar_t* name, const wchar_t* defaultText, wchar_t* destination, uint16_t capacity);
bool WriteSetting(const wchar_t* key, const wchar_t* name, const wchar_t* text);
// The conversions of the store, shared with the tests.
long DecimalFromText(const wchar_t* text);
bool FlagFromText(const wchar_t* text);

// When the user saves, the general options dialog sends this command to its
// parent before the new values take effect; the app closes the port there, so
// the next operation of the link opens it anew with the new name and time-out.
enum : int { CmdOptionsSaved = 3099 };
intptr_t GeneralOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
