// The UniLog's command frames, status reply and single-letter commands.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum : uint8_t {
    LetterHandshake = 'T', LetterFound = 'F', LetterNotReady = 'W',
    LetterStart = 'S', LetterStop = 's', LetterLive = 'v',
    LetterReadout = 'r', LetterNext = 'l', LetterRepeat = 'w',
    Acknowledge = 0x6A
};
enum CommandCode : uint8_t { CmdStatus = 1, CmdWriteSettings = 2, CmdClearMemory = 3 };
enum : int { CommandFrameSize = 15 };

// The seven setting bytes, in the encoding of both status reply and write.
struct LoggerSettings {
    uint8_t storageRate;     // 0 = 1/16 s ... 7 = 10 s
    uint8_t bladeCount;
    uint8_t autoCurrent;     // bit 7 on, bits 0-6 amperes
    uint8_t rxStart;         // bit 7 on, bits 0-6: 0 receiver active, 11..19 pulse width
    uint8_t autoTime;        // bit 7 on, bits 0-6 seconds
    uint8_t currentSensor;   // 0 = 80 A, 1 = 150 A, 2 = 400 A, 3 = 20 A
    uint8_t a1Mode;          // 0 temperature, 1 millivolt, 2 speed 250, 3 speed 450
};

// Builds a command frame into the frame buffer (payload: 11 bytes or null).
void BuildCommandFrame(uint8_t command, const uint8_t* payload);
// The status text "Speicher %u%% Firmware v%3.2f (SN%u)" of the reply in the frame buffer.
void FormatStatusText(wchar_t* buffer, int capacity);
LoggerSettings SettingsFromStatusReply();

bool QueryStatus(HWindow dialog, int statusId);
// Sends a settings frame and reads the acknowledgement; writes the outcome to
// the status line. Used by the setup dialog and the command-line tool.
bool SendSettings(HWindow dialog, int statusId, const LoggerSettings& settings);
bool SendClearMemory(HWindow dialog, int statusId);
// Controls of the setup dialog 3500 that WriteSettings reads.
enum SetupControl {
    SetupStatus = 3501, SetupStorageRate = 3502, SetupBlades = 3503, SetupBladeArrows = 3504,
    SetupSensor = 3505, SetupA1Mode = 3506, SetupRxStartOn = 3507, SetupRxPulse = 3508,
    SetupAutoCurrentOn = 3509, SetupAutoCurrent = 3510, SetupAutoTimeOn = 3511, SetupAutoTime = 3512,
    SetupClear = 3513, SetupWrite = 3514
};
// The number in a control read as an unsigned decimal integer; 0 when the
// text starts with no digit, 4294967295 when it is larger.
uint32_t ControlNumber(HWindow dialog, int id);
// The settings as the setup dialog's controls show them.
LoggerSettings SettingsFromSetupDialog(HWindow setupDialog);
void WriteSettings(HWindow setupDialog);
void ClearMemory(HWindow setupDialog);
void SendCommandLetter(HWindow owner, uint8_t letter);
