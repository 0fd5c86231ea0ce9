// The byte transport to the UniLog: the one port, the one frame buffer, the
// handshake, sends, the one judge of every reply.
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

// Why the link failed. Each failure shows its designed text in the status
// line; callers without a status line (zeb-cli) judge by the kind.
enum LinkFailure {
    LinkOk,            // nothing has failed since the last connect
    LinkNoPort,        // the port name maps to no device
    LinkPortBusy,      // another program holds the port
    LinkNoPermission,  // the user may not open the port (Linux: group dialout)
    LinkOpenFailed,    // the port would not open for another reason
    LinkLineFailed,    // 115200 baud 8N1 could not be set
    LinkNotReady,      // the logger answered the handshake with 'W'
    LinkNotFound,      // no 'F' to any handshake
    LinkSendFailed,    // a request could not be sent
    LinkNoAnswer,      // no answer, or one of the wrong length
    LinkBadChecksum,   // a 24-byte answer whose checksum is wrong
    LinkRefused        // the logger did not acknowledge a write or a clear
};
// The last failure since ConnectLogger began (LinkOk when none).
LinkFailure LastLinkFailure();
// True for the failures of opening the port, where the device is worth naming.
bool IsPortFailure(LinkFailure failure);
// The status text of a failure; LinkOk and LinkRefused have none of their
// own (a refusal is told in the words of the command that was refused).
const wchar_t* LinkFailureText(LinkFailure failure);
// Notes the failure and writes its text (or `text`, when given) to the status line.
void ReportLinkFailure(HWindow dialog, int statusId, LinkFailure failure, const wchar_t* text = nullptr);

// The port of this run as --port names it, for zeb and zeb-cli alike: a
// port name the settings can hold ("COM3:", "COM3") becomes the settings'
// port; any other port name ("COM12") and a device path keep the settings'
// port name, which a .lov file's header records, and point it at that
// port's device for this run. False for an override or an invalid option.
bool UsePortOfThisRun(const PortOption& option);

// A status line is a text control of the calling dialog: (dialog, id).
// statusId 0 means none: failures are then silent.
bool ConnectLogger(HWindow dialog, int statusId);
void ClosePort();
bool SendBytes(HWindow dialog, int statusId, int count);
bool ReceiveBytes(HWindow dialog, int statusId, int count);
// One read of up to 24 bytes into the frame buffer; false on a device error.
bool ReadReply(int* received);

// What a reply is worth. The status query, the readout and the live view
// judge their replies here and act on the outcome each in its own way.
enum ReplyVerdict {
    ReplyGood,         // as many bytes as asked; a 24-byte one with its checksum right
    ReplySilent,       // not a byte came
    ReplyWrongLength,  // fewer or more bytes than asked, or the device failed in the read
    ReplyBadChecksum,  // 24 bytes whose checksum is wrong (a frame of zeros too)
    ReplyNotData       // a sound record that holds no sample (asked for data records only)
};
// Judges `received` bytes of `reply`, read with the outcome `readOk`, against
// the `expected` count (1 or 24); with `dataRecord` a sound 24-byte record
// must also be a data record.
ReplyVerdict JudgeReply(const uint8_t* reply, bool readOk, int received, int expected, bool dataRecord);
// Reads one reply into the frame buffer and judges it.
ReplyVerdict FetchReply(int expected, bool dataRecord);
uint16_t ReadBigEndian16(int offset);
// Forgets bytes that arrived while no answer was awaited. After a damaged
// answer whose rest may still be coming (`last` is the verdict on it) also
// waits until it has come: the line quiet for timeOutMs.
void DiscardStaleBytes(ReplyVerdict last);
// 1 + bytes 0..21 as unsigned 16-bit: what a 24-byte reply carries at 22..23.
uint16_t FrameChecksum(const uint8_t* frame);
// True when a 24-byte frame carries its own checksum: the readout's test of
// every record, and the .lov reader's of the records a file keeps.
bool FrameChecksumRight(const uint8_t* frame);

// Where the link's texts go: by default SetControlText(dialog, id, text) when
// id is not 0. The command-line tool installs its own sink.
typedef void (*StatusSink)(HWindow dialog, int id, const wchar_t* text);
void SetStatusSink(StatusSink sink);
void WriteStatusLine(HWindow dialog, int id, const wchar_t* text);
