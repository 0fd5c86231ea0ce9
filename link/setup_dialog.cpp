// The logger setup dialog (3500): shows the UniLog's status and settings as
// the logger reports them once the dialog is open, and writes changed settings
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

// The byte of the list's selected choice; `none` when nothing is selected.
uint8_t ChosenValue(HWindow dialog, int id, const SettingChoices& choices, uint8_t none) {
    int entry = ListSelection(dialog, id);
    return entry >= 0 && entry < choices.count ? choices.entries[entry].value : none;
}

// The number in a control read as an unsigned decimal integer; 0 when the
// text starts with no digit, 4294967295 when it is larger.
uint32_t ControlNumber(HWindow dialog, int id) {
    wchar_t text[32];
    text[0] = L'\0';
    GetControlText(dialog, id, text, 32);
    const wchar_t* p = text;
    while (*p == L' ' || *p == L'\t') p++;
    uint64_t value = 0;
    for (; *p >= L'0' && *p <= L'9'; p++) {
        value = value * 10 + (uint64_t)(*p - L'0');
        if (value > 0xFFFFFFFFu) return 0xFFFFFFFFu;
    }
    return (uint32_t)value;
}

// The settings as the dialog's controls show them.
LoggerSettings SettingsFromSetupDialog(HWindow d) {
    LoggerSettings s;
    s.storageRate = ChosenValue(d, SetupStorageRate, storageRateChoices, 2);

    s.bladeCount = (uint8_t)(ControlNumber(d, SetupBlades) % 256);
    if (s.bladeCount == 0) s.bladeCount = 2;

    uint32_t amperes = ControlNumber(d, SetupAutoCurrent);
    s.autoCurrent = GetCheck(d, SetupAutoCurrentOn) ? 0x80 : 0;
    if (amperes >= 1 && amperes <= 125) s.autoCurrent = (uint8_t)(s.autoCurrent + amperes);

    s.rxStart = (uint8_t)((GetCheck(d, SetupRxStartOn) ? 0x80 : 0) + ChosenValue(d, SetupRxPulse, rxPulseChoices, 0));

    uint32_t seconds = ControlNumber(d, SetupAutoTime);
    s.autoTime = 0;
    if (seconds >= 1 && seconds <= 125) s.autoTime = (uint8_t)((GetCheck(d, SetupAutoTimeOn) ? 0x80 : 0) + seconds / 5 * 5);

    // With no entry selected the logger's own default, 80 A, is sent.
    s.currentSensor = ChosenValue(d, SetupSensor, currentSensorChoices, 0);
    s.a1Mode = ChosenValue(d, SetupA1Mode, a1ModeChoices, 0);
    return s;
}

void WriteSettings(HWindow setupDialog) {
    SendSettings(setupDialog, SetupStatus, SettingsFromSetupDialog(setupDialog));
}

void ClearMemory(HWindow setupDialog) {
    SendClearMemory(setupDialog, SetupStatus);
}

void ShowLoggerSettings(HWindow d, const LoggerSettings& s) {
    SelectIfListed(d, SetupStorageRate, ChoiceIndexOf(storageRateChoices, s.storageRate));
    SetNumber(d, SetupBlades, s.bladeCount);
    SetCheck(d, SetupAutoCurrentOn, (s.autoCurrent & 0x80) != 0);
    SetNumber(d, SetupAutoCurrent, s.autoCurrent & 0x7F);
    SetCheck(d, SetupRxStartOn, (s.rxStart & 0x80) != 0);
    int pulse = s.rxStart & 0x7F;
    // A pulse width's entry counts from the first width's byte; a byte that
    // lands outside the list leaves it without a selection.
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
    InitDialogFrame(d);
}

// Asked once the dialog is on the screen: a logger that does not answer
// keeps the line busy for up to a minute, and the user should see the
// dialog (and the busy cursor) meanwhile, not the window it opened from.
void ShowLoggerStatus(HWindow d) {
    if (QueryStatus(d, SetupStatus)) ShowLoggerSettings(d, SettingsFromStatusReply());
    else ShowDefaultSettings(d);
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
    case MsgShown:
        ShowLoggerStatus(dialog);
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
