// The UniLog's command vocabulary over the byte transport: the 15-byte
// command frames (status, write settings, clear memory), the status text,
// the start exclusion of the settings, and the single letters of the menu's
// "UniLog Start" and "UniLog Stop".
#include "link/commands.h"

#include "link/serial_link.h"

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
