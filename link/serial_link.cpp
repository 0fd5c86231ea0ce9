// The byte transport to the UniLog: opening and configuring the one port,
// the 'T'/'F' handshake, sends, receives with their checksum test, and the
// status line through which every failure reaches the user.
#include "link/serial_link.h"

#include "link/commands.h"
#include "model/byte_order.h"
#include "model/store.h"
#include "platform/blocked_wait.h"
#include "settings/settings.h"

#include <cstring>
#include <cwchar>

SerialPort serialPort;
uint8_t frameBuffer[FrameSize];

namespace {

// The usual causes of a refused open are a user outside the group "dialout"
// on Linux and another program that holds the port; saying which spares the
// user a search. Both still fit the status line.
const wchar_t* const failureTexts[] = {
    L"",                               // LinkOk
    L"ComPort-Open Fehler!",           // LinkNoPort
    L"ComPort-Open Fehler! (belegt)",  // LinkPortBusy
    L"ComPort-Open Fehler! (Rechte)",  // LinkNoPermission
    L"ComPort-Open Fehler!",           // LinkOpenFailed
    L"ComPort-DCB Fehler!",            // LinkLineFailed
    L"UniLog nicht bereit!",           // LinkNotReady
    L"Kein UniLog gefunden!",          // LinkNotFound
    L"ComPort-Sende Fehler!",          // LinkSendFailed
    L"Keine Antwort!",                 // LinkNoAnswer
    L"Verbindungsfehler!",             // LinkBadChecksum
    L"",                               // LinkRefused
};
static_assert(sizeof failureTexts / sizeof failureTexts[0] == LinkRefused + 1, "one text per failure");

LinkFailure lastFailure = LinkOk;
// A try whose read a stop cut short may still be answered: the logger's
// late byte would otherwise be taken for the answer to the next request.
bool answerMayFollow = false;

LinkFailure OpenFailure(SerialOpenError error) {
    switch (error) {
    case SerialOpenNoDevice: return LinkNoPort;
    case SerialOpenBusy: return LinkPortBusy;
    case SerialOpenNoPermission: return LinkNoPermission;
    default: return LinkOpenFailed;
    }
}

void ControlSink(HWindow dialog, int id, const wchar_t* text) {
    if (dialog) SetControlText(dialog, id, text);
}

StatusSink statusSink = ControlSink;

// True when the settings can hold this port name ("COM1:" ... "COM9:").
bool FitsTheSettings(const wchar_t* name) {
    return std::wcslen(name) < sizeof appSettings.comPort / sizeof appSettings.comPort[0];
}

bool OpenPort(HWindow dialog, int statusId) {
    SerialOpenError error = SerialOpenOk;
    HSerial handle = SerialOpen(appSettings.comPort, &error);
    if (!handle) {
        ReportLinkFailure(dialog, statusId, OpenFailure(error));
        return false;
    }
    serialPort.handle = handle;
    if (!SerialGetTimeouts(handle, &serialPort.savedTimeouts)) serialPort.savedTimeouts = SerialTimeouts{0, 0, 0, 0, 0};
    uint32_t ms = appSettings.timeOutMs;
    SerialTimeouts timeouts = {ms, ms, ms, ms, ms};
    (void)SerialSetTimeouts(handle, &timeouts);
    if (!SerialSetLine115200_8N1(handle)) {
        ClosePort();
        ReportLinkFailure(dialog, statusId, LinkLineFailed);
        return false;
    }
    return true;
}

bool HandshakeOnce() {
    frameBuffer[0] = LetterHandshake;
    return SendBytes(nullptr, 0, 1) && ReceiveBytes(nullptr, 0, 1) && frameBuffer[0] == LetterFound;
}

}  // namespace

LinkFailure LastLinkFailure() { return lastFailure; }

bool IsPortFailure(LinkFailure failure) {
    return failure == LinkNoPort || failure == LinkPortBusy || failure == LinkNoPermission || failure == LinkOpenFailed;
}

const wchar_t* LinkFailureText(LinkFailure failure) {
    return failure >= LinkOk && failure <= LinkRefused ? failureTexts[failure] : L"";
}

void ReportLinkFailure(HWindow dialog, int statusId, LinkFailure failure, const wchar_t* text) {
    lastFailure = failure;
    WriteStatusLine(dialog, statusId, text ? text : LinkFailureText(failure));
}

void SetStatusSink(StatusSink sink) {
    statusSink = sink ? sink : ControlSink;
}

void WriteStatusLine(HWindow dialog, int id, const wchar_t* text) {
    if (id != 0) statusSink(dialog, id, text);
}

bool UsePortOfThisRun(const PortOption& option) {
    if (option.kind == PortOptionName && FitsTheSettings(option.name)) {
        std::wcscpy(appSettings.comPort, option.name);
        return true;
    }
    char device[1024];
    if (option.kind == PortOptionName) {
        // Looked up now, as the port would be: [Ports], else the system's own device.
        if (!SerialDevicePath(option.name, device, sizeof device)) return false;
    } else if (option.kind == PortOptionDevice && std::strlen(option.device) < sizeof device) {
        std::strcpy(device, option.device);
    } else {
        return false;
    }
    if (ComPortNumber(appSettings.comPort) <= 0) std::wcscpy(appSettings.comPort, L"COM1:");
    SerialOverridePort(appSettings.comPort, device);
    return true;
}

bool ConnectLogger(HWindow dialog, int statusId) {
    lastFailure = LinkOk;
    // A port whose adapter was pulled out stays dead even when it is plugged
    // in again; open it anew rather than handshake into the void.
    if (serialPort.handle && SerialHungUp(serialPort.handle)) ClosePort();
    if (!serialPort.handle && !OpenPort(dialog, statusId)) return false;
    if (answerMayFollow) (void)SerialDiscardInput(serialPort.handle, 0, 0);
    answerMayFollow = false;
    // A logger that stays silent keeps the tries going for close to a minute
    // with the defaults: the user's ways out of the dialog (or the main
    // window's close button) end them. The try under way gets one time-out
    // more for its answer, not the whole frame's limit its read waits for,
    // and the operation ends as after its last try. An operation that
    // accepts a stop of its own (the readout) keeps it.
    bool ownStop = !BlockedWaitStopAccepted();
    if (ownStop) AcceptBlockedWaitStop(true);
    CutBlockedWaitOnStop(true, appSettings.timeOutMs);
    bool found = false;
    for (unsigned attempt = 0; attempt < appSettings.tryOuts; attempt++) {
        found = HandshakeOnce();
        if (found || BlockedWaitStopRequested()) break;
        SleepMs(appSettings.timeOutMs);
        if (BlockedWaitStopRequested()) break;
    }
    CutBlockedWaitOnStop(false);
    answerMayFollow = !found && BlockedWaitStopRequested();
    if (ownStop && found) DeclineBlockedWaitStop();
    else if (ownStop) AcceptBlockedWaitStop(false);
    if (found) {
        lastFailure = LinkOk;  // the tries that went unanswered are forgotten
        return true;
    }
    ReportLinkFailure(dialog, statusId, frameBuffer[0] == LetterNotReady ? LinkNotReady : LinkNotFound);
    return false;
}

void ClosePort() {
    if (!serialPort.handle) return;
    (void)SerialSetTimeouts(serialPort.handle, &serialPort.savedTimeouts);
    SerialClose(serialPort.handle);
    serialPort.handle = nullptr;
    answerMayFollow = false;
}

bool SendBytes(HWindow dialog, int statusId, int count) {
    int written = 0;
    bool ok = serialPort.handle && count >= 1 && count <= FrameSize &&
              SerialWrite(serialPort.handle, frameBuffer, count, &written) && written == count;
    if (!ok) ReportLinkFailure(dialog, statusId, LinkSendFailed);
    return ok;
}

bool ReadReply(int* received) {
    int got = 0;
    bool ok = serialPort.handle && SerialRead(serialPort.handle, frameBuffer, FrameSize, &got);
    if (received) *received = got;
    return ok;
}

ReplyVerdict JudgeReply(const uint8_t* reply, bool readOk, int received, int expected, bool dataRecord) {
    if (received <= 0) return ReplySilent;
    if (!readOk || received != expected) return ReplyWrongLength;
    if (expected != FrameSize) return ReplyGood;
    if (!FrameChecksumRight(reply)) return ReplyBadChecksum;
    if (dataRecord && (reply[RecTag] & RecordKindMask) != 0) return ReplyNotData;
    return ReplyGood;
}

ReplyVerdict FetchReply(int expected, bool dataRecord) {
    int received = 0;
    bool ok = ReadReply(&received);
    return JudgeReply(frameBuffer, ok, received, expected, dataRecord);
}

bool ReceiveBytes(HWindow dialog, int statusId, int count) {
    ReplyVerdict verdict = FetchReply(count, false);
    if (verdict == ReplyGood) return true;
    ReportLinkFailure(dialog, statusId, verdict == ReplyBadChecksum ? LinkBadChecksum : LinkNoAnswer);
    return false;
}

// The logger sends only when asked, so a byte waiting before a request
// belongs to an earlier answer: one byte too many, or the rest of an answer
// that was broken by a pause. Read as the start of the next answer it would
// shift every later answer against its 24-byte frame, and no repeat request
// could bring the line back into step. The rest of an answer can only still
// be coming when it was short, or when bytes beyond its 24 were waiting; a
// whole frame with a wrong checksum is asked for again at once, as a wait
// there would cost a time-out per damaged answer. The wait is bounded, so
// that a line that never stops babbling costs each request two time-outs.
void DiscardStaleBytes(ReplyVerdict last) {
    if (!serialPort.handle) return;
    bool beyond = SerialDiscardInput(serialPort.handle, 0, 0);
    if (last != ReplyWrongLength && !(last == ReplyBadChecksum && beyond)) return;
    uint32_t quietMs = appSettings.timeOutMs;
    SerialDiscardInput(serialPort.handle, quietMs, 2 * quietMs);
}

uint16_t ReadBigEndian16(int offset) {
    if (offset < 0 || offset > FrameSize - 2) return 0;
    return GetBe16(frameBuffer + offset);
}

uint16_t FrameChecksum(const uint8_t* frame) {
    uint16_t sum = 1;
    for (int i = 0; i < RecChecksum; i++) sum = (uint16_t)(sum + frame[i]);
    return sum;
}

bool FrameChecksumRight(const uint8_t* frame) { return FrameChecksum(frame) == GetBe16(frame + RecChecksum); }
