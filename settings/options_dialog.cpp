// The general options dialog (3000): serial port, time-out, tries, the
// confirmation of critical logger functions, the CSV format and the names of
// the analog channels. Only "Einstellungen Speichern" changes anything.
#include "settings/settings.h"

#include "resources/dialog_ids.h"
#include "resources/frame.h"
#include "resources/resources.h"

#include <cwchar>

namespace {

enum : int {
    IdComPort = OptionsComPort, IdTimeOut = OptionsTimeOut, IdTryOuts = OptionsTryOuts, IdConfirm = OptionsConfirm,
    IdGermanCsv = OptionsGermanCsv, IdAnalog1 = OptionsFirstAnalogName, IdSave = OptionsSave
};
enum : int { PortCount = 8, TimeOutCount = 10, TryOutsCount = 20 };

// Fills a list with `count` entries "format" of first, first + step, ... and
// selects `selected`; an index outside the list leaves it without selection.
void FillList(HWindow dialog, int id, const wchar_t* format, unsigned first, unsigned step, int count, int selected) {
    ListReset(dialog, id);
    for (int i = 0; i < count; i++) {
        wchar_t text[8];
        std::swprintf(text, 8, format, first + step * (unsigned)i);
        ListAdd(dialog, id, text);
    }
    ListSelect(dialog, id, selected >= 0 && selected < count ? selected : -1);
}

int PortEntryOf(const wchar_t* comPort) {
    for (int i = 0; i < PortCount; i++) {
        wchar_t text[8];
        std::swprintf(text, 8, L"COM%1u:", (unsigned)i + 1);
        if (std::wcscmp(text, comPort) == 0) return i;
    }
    return 0;
}

void ShowSettings(HWindow dialog) {
    FillList(dialog, IdComPort, L"COM%1u:", 1, 1, PortCount, PortEntryOf(appSettings.comPort));
    FillList(dialog, IdTimeOut, L"%3ums", 50, 50, TimeOutCount, appSettings.timeOutMs / 50 - 1);
    FillList(dialog, IdTryOuts, L"%2u", 1, 1, TryOutsCount, appSettings.tryOuts - 1);
    SetCheck(dialog, IdConfirm, appSettings.confirmCritical);
    SetCheck(dialog, IdGermanCsv, appSettings.germanCsv);
    for (int i = 0; i < 3; i++) {
        // The names keep 14 characters: more would be cut silently at save.
        EditSetLimit(dialog, IdAnalog1 + i, (int)(sizeof appSettings.analogName[i] / sizeof(wchar_t)) - 1);
        SetControlText(dialog, IdAnalog1 + i, appSettings.analogName[i]);
    }
}

// A list without selection keeps the value it could not show: a stored
// time-out of 20 ms stays 20 ms instead of becoming 0 ms.
void TakeSettings(HWindow dialog) {
    int port = ListSelection(dialog, IdComPort);
    if (port >= 0) std::swprintf(appSettings.comPort, 6, L"COM%1u:", (unsigned)port + 1);
    int timeOut = ListSelection(dialog, IdTimeOut);
    if (timeOut >= 0) appSettings.timeOutMs = (uint16_t)(timeOut * 50 + 50);
    int tries = ListSelection(dialog, IdTryOuts);
    if (tries >= 0) appSettings.tryOuts = (uint8_t)(tries + 1);
    appSettings.confirmCritical = GetCheck(dialog, IdConfirm);
    appSettings.germanCsv = GetCheck(dialog, IdGermanCsv);
    for (int i = 0; i < 3; i++) GetControlText(dialog, IdAnalog1 + i, appSettings.analogName[i], 15);
}

// Stops at the first value the store refuses: the rest would fail alike.
bool StoreSettings() {
    bool stored = WriteSchemaText(SettingComPort, 0, appSettings.comPort) &&
                  WriteSchemaNumber(SettingTimeOut, 0, appSettings.timeOutMs) &&
                  WriteSchemaNumber(SettingTryOuts, 0, appSettings.tryOuts) &&
                  WriteSchemaFlag(SettingCheck, 0, appSettings.confirmCritical) &&
                  WriteSchemaFlag(SettingGerman, 0, appSettings.germanCsv);
    for (unsigned i = 0; stored && i < 3; i++) stored = WriteSchemaText(SettingAnalogName, i + 1, appSettings.analogName[i]);
    return stored;
}

void SaveSettings(HWindow dialog) {
    SendMessageTo(ParentOf(dialog), MsgCommand, MakeWParam(CmdOptionsSaved, NotifyClicked), 0);
    TakeSettings(dialog);
    if (!StoreSettings()) ShowSettingsNotSaved(dialog);
    SendMessageTo(dialog, MsgClose, 0, 0);
}

}  // namespace

intptr_t GeneralOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case MsgInitDialog:
        ShowSettings(dialog);
        InitDialogFrame(dialog);
        return 1;
    case MsgCommand:
        if (LowWord(wParam) == IdSave) SaveSettings(dialog);
        else if (LowWord(wParam) == 1) SendMessageTo(dialog, MsgClose, 0, 0);
        return 1;
    case MsgClose:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
