// The UniLog's command vocabulary over the byte transport: the 15-byte
// command frames (status, write settings, clear memory), the status text,
// the settings as the setup dialog edits them, and the single letters of the
// menu's "UniLog Start" and "UniLog Stop".
#include "link/commands.h"

#include "link/serial_link.h"
#include "link/setting_choices.h"

#include <cwchar>

namespace {

// Sends a command frame and reads the one-byte acknowledgement; the status
// line gets the outcome. True only when the logger answered 0x6A.
bool SendForAcknowledge(HWindow dialog, int statusId, uint8_t command, const uint8_t* payload,
                        const wchar_t* doneText, const wchar_t* refusedText) {
    if (!ConnectLogger(dialog, statusId)) return false;
    BuildCommandFrame(command, payload);
    if (!SendBytes(dialog, statusId, CommandFrameSize) || !ReceiveBytes(dialog, statusId, 1)) return false;
    if (frameBuffer[0] != Acknowledge) {
        ReportLinkFailure(dialog, statusId, LinkRefused, refusedText);
        return false;
    }
    WriteStatusLine(dialog, statusId, doneText);
    return true;
}

// The byte of the list's selected choice; `none` when nothing is selected.
uint8_t ChosenValue(HWindow dialog, int id, const SettingChoices& choices, uint8_t none) {
    int entry = ListSelection(dialog, id);
    return entry >= 0 && entry < choices.count ? choices.entries[entry].value : none;
}

}  // namespace

void BuildCommandFrame(uint8_t command, const uint8_t* payload) {
    frameBuffer[CmdLead] = CmdLeadFirst;
    frameBuffer[CmdLead + 1] = CmdLeadSecond;
    frameBuffer[CmdCode] = command;
    for (int i = 0; i < CommandPayloadSize; i++) frameBuffer[CmdPayload + i] = payload ? payload[i] : 0;
    // The first lead byte is left out of the sum.
    uint8_t sum = 0;
    for (int i = CmdLead + 1; i < CmdSum; i++) sum = (uint8_t)(sum + frameBuffer[i]);
    frameBuffer[CmdSum] = sum;
}

void FormatStatusText(wchar_t* buffer, int capacity) {
    uint16_t records = frameBuffer[StatusNoRecords] ? 0 : ReadBigEndian16(StatusRecords);
    unsigned percent = (unsigned)((float)records / 259.0f + 0.5f);
    double firmware = frameBuffer[StatusFirmware] / 100.0;
    unsigned serial = ReadBigEndian16(StatusSerial);
    std::swprintf(buffer, (size_t)capacity, L"Speicher %u%% Firmware v%3.2f (SN%u)", percent, firmware, serial);
}

LoggerSettings SettingsFromStatusReply() {
    const uint8_t* s = frameBuffer + StatusSettings;
    return LoggerSettings{s[0], s[1], s[2], s[3], s[4], s[5], frameBuffer[StatusA1Mode]};
}

bool QueryStatus(HWindow dialog, int statusId) {
    if (!ConnectLogger(dialog, statusId)) return false;
    BuildCommandFrame(CmdStatus, nullptr);
    if (!SendBytes(dialog, statusId, CommandFrameSize) || !ReceiveBytes(dialog, statusId, FrameSize)) return false;
    wchar_t text[80];
    FormatStatusText(text, 80);
    WriteStatusLine(dialog, statusId, text);
    return true;
}

bool SendSettings(HWindow dialog, int statusId, const LoggerSettings& s) {
    const uint8_t payload[CommandPayloadSize] = {s.storageRate, s.bladeCount, s.autoCurrent, s.rxStart,
                                 s.autoTime, s.currentSensor, s.a1Mode, 0, 0, 0, 0};
    return SendForAcknowledge(dialog, statusId, CmdWriteSettings, payload,
                              L"Einstellungen gesetzt.", L"Übertragungsfehler!");
}

bool SendClearMemory(HWindow dialog, int statusId) {
    return SendForAcknowledge(dialog, statusId, CmdClearMemory, nullptr,
                              L"Löschinfo im UniLog gesetzt.", L"Fehler bei Löschung!");
}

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

void SendCommandLetter(HWindow owner, uint8_t letter) {
    bool sent = ConnectLogger(owner, 0);
    if (sent) {
        frameBuffer[0] = letter;
        sent = SendBytes(owner, 0, 1);
    }
    if (!sent) ShowMessageBox(owner, L"Kommando konnte nicht\ngesendet werden!", L"Hinweis", BoxOk | BoxIconExclamation);
}

void ApplyStartExclusion(LoggerSettings& s, StartSwitch switched) {
    const uint8_t on = 0x80;
    if (switched == SwitchedRxStart) {
        if (s.rxStart & on) s.autoCurrent = (uint8_t)(s.autoCurrent & ~on);
        s.autoTime = (uint8_t)(s.autoTime & ~on);
    } else if ((s.autoCurrent & on) || (s.autoTime & on)) {
        s.rxStart = (uint8_t)(s.rxStart & ~on);
    }
}
