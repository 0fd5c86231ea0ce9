// The logger setup dialog (3500): shows the UniLog's status and settings as
// the logger reports them when the dialog opens, and writes changed settings
// or marks the logger's memory for clearing. The controls are the only state.
#include "link/dialogs.h"

#include "link/commands.h"
#include "link/setting_choices.h"
#include "resources/frame.h"
#include "settings/settings.h"

#include <cwchar>

namespace {

enum : int { MinBlades = 1, MaxBlades = 99 };

void FillList(HWindow dialog, int id, const SettingChoices& choices) {
    for (int i = 0; i < choices.count; i++) ListAdd(dialog, id, choices.entries[i].listText);
}

// The entry of the byte's choice, or the first entry when the byte has none.
void SelectChoice(HWindow dialog, int id, const SettingChoices& choices, unsigned value) {
    int entry = ChoiceIndexOf(choices, value);
    ListSelect(dialog, id, entry < 0 ? 0 : entry);
}

void SetNumber(HWindow dialog, int id, long value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%ld", value);
    SetControlText(dialog, id, text);
}

// Selects `index` when the list has it, else leaves the list without a selection.
void SelectIfListed(HWindow dialog, int id, int index) {
    ListSelect(dialog, id, index >= 0 && index < ListCount(dialog, id) ? index : -1);
}

void ShowLoggerSettings(HWindow d, const LoggerSettings& s) {
    SelectIfListed(d, SetupStorageRate, ChoiceIndexOf(storageRateChoices, s.storageRate));
    SetNumber(d, SetupBlades, s.bladeCount);
    SetCheck(d, SetupAutoCurrentOn, (s.autoCurrent & 0x80) != 0);
    SetNumber(d, SetupAutoCurrent, s.autoCurrent & 0x7F);
    SetCheck(d, SetupRxStartOn, (s.rxStart & 0x80) != 0);
    int pulse = s.rxStart & 0x7F;
    // A pulse width counts its entry from the first one's; a byte past the
    // list's pulse widths is left without a selection by SelectIfListed.
    SelectIfListed(d, SetupRxPulse, pulse == 0 ? ChoiceIndexOf(rxPulseChoices, 0) : pulse - rxPulseChoices.entries[0].value);
    SetCheck(d, SetupAutoTimeOn, (s.autoTime & 0x80) != 0);
    SetNumber(d, SetupAutoTime, s.autoTime & 0x7F);
    SelectChoice(d, SetupSensor, currentSensorChoices, s.currentSensor);
    SelectChoice(d, SetupA1Mode, a1ModeChoices, s.a1Mode);
}

void ShowDefaultSettings(HWindow d) {
    ListSelect(d, SetupStorageRate, 0);
    SetNumber(d, SetupBlades, 1);
    SetCheck(d, SetupAutoCurrentOn, false);
    SetNumber(d, SetupAutoCurrent, 3);
    SetCheck(d, SetupRxStartOn, false);
    ListSelect(d, SetupRxPulse, 4);
    SetCheck(d, SetupAutoTimeOn, false);
    SetNumber(d, SetupAutoTime, 15);
    ListSelect(d, SetupSensor, 1);
    ListSelect(d, SetupA1Mode, 0);
}

void InitSetupDialog(HWindow d) {
    FillList(d, SetupStorageRate, storageRateChoices);
    FillList(d, SetupRxPulse, rxPulseChoices);
    FillList(d, SetupSensor, currentSensorChoices);
    FillList(d, SetupA1Mode, a1ModeChoices);
    if (QueryStatus(d, SetupStatus)) ShowLoggerSettings(d, SettingsFromStatusReply());
    else ShowDefaultSettings(d);
    InitDialogFrame(d);
}

// A click on one of the three start boxes unticks what it excludes; only the
// boxes take part, the numbers beside them stay.
void StartBoxClicked(HWindow d, StartSwitch switched) {
    const int boxes[3] = {SetupRxStartOn, SetupAutoCurrentOn, SetupAutoTimeOn};
    LoggerSettings s = {};
    uint8_t* bits[3] = {&s.rxStart, &s.autoCurrent, &s.autoTime};
    for (int i = 0; i < 3; i++) *bits[i] = GetCheck(d, boxes[i]) ? 0x80 : 0;
    ApplyStartExclusion(s, switched);
    for (int i = 0; i < 3; i++) {
        if (!*bits[i] && GetCheck(d, boxes[i])) SetCheck(d, boxes[i], false);
    }
}

bool ConfirmedByUser(HWindow d, const wchar_t* question) {
    if (!appSettings.confirmCritical) return true;
    return ShowMessageBox(d, question, L"Sicherheitsfrage", BoxYesNo | BoxIconExclamation) == AnswerYes;
}

void SetupCommand(HWindow d, int id) {
    switch (id) {
    case SetupRxStartOn:
        StartBoxClicked(d, SwitchedRxStart);
        break;
    case SetupAutoCurrentOn:
    case SetupAutoTimeOn:
        StartBoxClicked(d, SwitchedAutostart);
        break;
    case SetupClear:
        if (ConfirmedByUser(d, L"Soll der Speicher\nwirklich gelöscht werden?")) ClearMemory(d);
        break;
    case SetupWrite:
        if (ConfirmedByUser(d, L"Sollen die Einstellungen\nwirklich geändert werden?")) WriteSettings(d);
        break;
    case 1:
        SendMessageTo(d, MsgClose, 0, 0);
        break;
    default:
        break;
    }
}

// Only the arrows change the blade count; the bar has no range of its own.
void BladeArrow(HWindow d, int code) {
    long v = (long)ControlNumber(d, SetupBlades);
    if (code == ScrollLineUp) v--;
    else if (code == ScrollLineDown) v++;
    if (v < MinBlades) v = MinBlades;
    if (v > MaxBlades) v = MaxBlades;
    SetNumber(d, SetupBlades, v);
}

}  // namespace

intptr_t SetupDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case MsgInitDialog:
        InitSetupDialog(dialog);
        return 1;
    case MsgCommand:
        SetupCommand(dialog, LowWord(wParam));
        return 1;
    case MsgHScroll:
        BladeArrow(dialog, LowWord(wParam));
        return 1;
    case MsgClose:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
