// The byte transport to the UniLog: the one port, the one frame buffer, the
// handshake, sends, receives with checksum test, and the out-of-memory report.
#pragma once

#include "platform/platform.h"
#include "platform/serial.h"

#include <cstdint>

struct SerialPort {
    HSerial handle;                // nullptr: closed
    SerialTimeouts savedTimeouts;  // the port's own time-outs, restored on close
};
extern SerialPort serialPort;

enum : int { FrameSize = 24 };
extern uint8_t frameBuffer[FrameSize];

// A status line is a text control of the calling dialog: (dialog, id).
// statusId 0 means none: failures are then silent.
bool ConnectLogger(HWindow dialog, int statusId);
void ClosePort();
bool SendBytes(HWindow dialog, int statusId, int count);
bool ReceiveBytes(HWindow dialog, int statusId, int count);
// One read of up to 24 bytes into the frame buffer; false on a device error.
bool ReadReply(int* received);
uint16_t ReadBigEndian16(int offset);
// Forgets bytes that arrived while no answer was awaited; after a damaged
// answer also waits until its rest has come (quiet for timeOutMs).
void DiscardStaleBytes(bool afterDamagedAnswer);
// Shows "Nicht genügend Speicher !" when block is null; true if shown.
bool ReportOutOfMemory(const void* block, HWindow owner);
// 1 + bytes 0..21 as unsigned 16-bit.
uint16_t FrameChecksum(const uint8_t* frame);

// Where the link's texts go: by default SetControlText(dialog, id, text) when
// id is not 0. The command-line tool installs its own sink.
typedef void (*StatusSink)(HWindow dialog, int id, const wchar_t* text);
void SetStatusSink(StatusSink sink);
void WriteStatusLine(HWindow dialog, int id, const wchar_t* text);
