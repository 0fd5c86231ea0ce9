// The UniLog's command frames, status reply and single-letter commands.
//
// Command frame, 15 bytes, ZEB to the logger
//   offset size  meaning
//        0    2  0xC0 0x03
//        2    1  command: 1 status query, 2 write settings, 3 clear memory
//        3   11  payload: for write settings the seven setting bytes in the
//                order of LoggerSettings, then four zeros; otherwise zeros
//       14    1  sum of bytes 1..13 modulo 256
//
// Status reply, 24 bytes, the logger's answer to command 1
//   offset size  meaning
//        0    6  not interpreted
//        6    2  u16 big-endian: records in the logger's memory
//        8    1  firmware version x 100
//        9    1  non-zero: the memory figure is computed from 0 records
//       10    6  settings: storage rate, blades, autostart current, receiver
//                start, autostart time, current sensor
//       16    2  u16 big-endian serial number
//       18    1  setting: A1 mode
//       19    3  not interpreted
//       22    2  u16 big-endian checksum, as in a record (model/store.h)
//
// The handshake, start, stop, live poll and readout are single letters; write
// settings and clear memory are acknowledged by one byte 0x6A.
#pragma once

#include "platform/platform.h"
#include "resources/dialog_ids.h"

#include <cstdint>

enum : uint8_t {
    LetterHandshake = 'T', LetterFound = 'F', LetterNotReady = 'W',
    LetterStart = 'S', LetterStop = 's', LetterLive = 'v',
    LetterReadout = 'r', LetterNext = 'l', LetterRepeat = 'w',
    Acknowledge = 0x6A
};
enum CommandCode : uint8_t { CmdStatus = 1, CmdWriteSettings = 2, CmdClearMemory = 3 };
enum CommandFrameOffset : int {
    CmdLead = 0,           // the two lead bytes
    CmdCode = 2,           // CommandCode
    CmdPayload = 3,        // CommandPayloadSize bytes
    CmdSum = 14,           // sum of bytes 1..13
    CommandPayloadSize = 11,
    CommandFrameSize = 15
};
enum : uint8_t { CmdLeadFirst = 0xC0, CmdLeadSecond = 0x03 };
enum StatusOffset : int {
    StatusRecords = 6,    // u16 big-endian
    StatusFirmware = 8,   // version x 100
    StatusNoRecords = 9,  // non-zero: show the memory as empty
    StatusSettings = 10,  // storage rate .. current sensor, bytes 10-15
    StatusSerial = 16,    // u16 big-endian
    StatusA1Mode = 18
};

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

// The receiver start and the autostarts exclude each other, as the setup
// dialog's boxes do. When the receiver start is switched (on or off), an "on"
// switches the current autostart off, and the time autostart goes off in any
// case; when an autostart is switched and either autostart is then on, the
// receiver start goes off. The two autostarts may be on together. Only the
// on-bits change; the values beside them stay.
enum StartSwitch { SwitchedRxStart, SwitchedAutostart };
void ApplyStartExclusion(LoggerSettings& settings, StartSwitch switched);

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
void SendCommandLetter(HWindow owner, uint8_t letter);
