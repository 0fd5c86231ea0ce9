// The byte transport to the UniLog: opening and configuring the one port,
// the 'T'/'F' handshake, sends, receives with their checksum test, and the
// status line through which every failure reaches the user.
#include "link/serial_link.h"

#include "link/commands.h"
#include "settings/settings.h"

SerialPort serialPort;
uint8_t frameBuffer[FrameSize];

namespace {

const wchar_t* const TextOpenFailed = L"ComPort-Open Fehler!";
// The usual cause on Linux is a user outside the group "dialout"; saying so
// spares the user a search. It still fits the status line.
const wchar_t* const TextOpenNoPermission = L"ComPort-Open Fehler! (Rechte)";
const wchar_t* const TextLineFailed = L"ComPort-DCB Fehler!";
const wchar_t* const TextNotReady = L"UniLog nicht bereit!";
const wchar_t* const TextNotFound = L"Kein UniLog gefunden!";
const wchar_t* const TextSendFailed = L"ComPort-Sende Fehler!";
const wchar_t* const TextNoAnswer = L"Keine Antwort!";
const wchar_t* const TextBadChecksum = L"Verbindungsfehler!";

void ControlSink(HWindow dialog, int id, const wchar_t* text) {
    if (dialog) SetControlText(dialog, id, text);
}

StatusSink statusSink = ControlSink;

bool OpenPort(HWindow dialog, int statusId) {
    SerialOpenError error = SerialOpenOk;
    HSerial handle = SerialOpen(appSettings.comPort, &error);
    if (!handle) {
        WriteStatusLine(dialog, statusId, error == SerialOpenNoPermission ? TextOpenNoPermission : TextOpenFailed);
        return false;
    }
    serialPort.handle = handle;
    if (!SerialGetTimeouts(handle, &serialPort.savedTimeouts)) serialPort.savedTimeouts = SerialTimeouts{0, 0, 0, 0, 0};
    uint32_t ms = appSettings.timeOutMs;
    SerialTimeouts timeouts = {ms, ms, ms, ms, ms};
    (void)SerialSetTimeouts(handle, &timeouts);
    if (!SerialSetLine115200_8N1(handle)) {
        ClosePort();
        WriteStatusLine(dialog, statusId, TextLineFailed);
        return false;
    }
    return true;
}

bool HandshakeOnce() {
    frameBuffer[0] = LetterHandshake;
    return SendBytes(nullptr, 0, 1) && ReceiveBytes(nullptr, 0, 1) && frameBuffer[0] == LetterFound;
}

}  // namespace

void SetStatusSink(StatusSink sink) {
    statusSink = sink ? sink : ControlSink;
}

void WriteStatusLine(HWindow dialog, int id, const wchar_t* text) {
    if (id != 0) statusSink(dialog, id, text);
}

bool ConnectLogger(HWindow dialog, int statusId) {
    // A port whose adapter was pulled out stays dead even when it is plugged
    // in again; open it anew rather than handshake into the void.
    if (serialPort.handle && SerialHungUp(serialPort.handle)) ClosePort();
    if (!serialPort.handle && !OpenPort(dialog, statusId)) return false;
    for (unsigned attempt = 0; attempt < appSettings.tryOuts; attempt++) {
        if (HandshakeOnce()) return true;
        SleepMs(appSettings.timeOutMs);
    }
    WriteStatusLine(dialog, statusId, frameBuffer[0] == LetterNotReady ? TextNotReady : TextNotFound);
    return false;
}

void ClosePort() {
    if (!serialPort.handle) return;
    (void)SerialSetTimeouts(serialPort.handle, &serialPort.savedTimeouts);
    SerialClose(serialPort.handle);
    serialPort.handle = nullptr;
}

bool SendBytes(HWindow dialog, int statusId, int count) {
    int written = 0;
    bool ok = serialPort.handle && count >= 1 && count <= FrameSize &&
              SerialWrite(serialPort.handle, frameBuffer, count, &written) && written == count;
    if (!ok) WriteStatusLine(dialog, statusId, TextSendFailed);
    return ok;
}

bool ReadReply(int* received) {
    int got = 0;
    bool ok = serialPort.handle && SerialRead(serialPort.handle, frameBuffer, FrameSize, &got);
    if (received) *received = got;
    return ok;
}

bool ReceiveBytes(HWindow dialog, int statusId, int count) {
    int received = 0;
    if (!ReadReply(&received) || received != count) {
        WriteStatusLine(dialog, statusId, TextNoAnswer);
        return false;
    }
    if (count == FrameSize && FrameChecksum(frameBuffer) != ReadBigEndian16(22)) {
        WriteStatusLine(dialog, statusId, TextBadChecksum);
        return false;
    }
    return true;
}

// The logger sends only when asked, so a byte waiting before a request
// belongs to an earlier answer: one byte too many, or the rest of an answer
// that was broken by a pause. Read as the start of the next answer it would
// shift every later answer against its 24-byte frame, and no repeat request
// could bring the line back into step. The wait is bounded, so that a line
// that never stops babbling still costs each request only two time-outs.
void DiscardStaleBytes(bool afterDamagedAnswer) {
    if (!serialPort.handle) return;
    uint32_t quietMs = afterDamagedAnswer ? appSettings.timeOutMs : 0;
    SerialDiscardInput(serialPort.handle, quietMs, 2 * quietMs);
}

uint16_t ReadBigEndian16(int offset) {
    if (offset < 0 || offset > FrameSize - 2) return 0;
    return (uint16_t)(frameBuffer[offset] * 256 + frameBuffer[offset + 1]);
}

uint16_t FrameChecksum(const uint8_t* frame) {
    uint16_t sum = 1;
    for (int i = 0; i < 22; i++) sum = (uint16_t)(sum + frame[i]);
    return sum;
}

bool ReportOutOfMemory(const void* block, HWindow owner) {
    if (block) return false;
    ErrorBeep();
    ShowMessageBox(owner, L"Nicht genügend Speicher !", L"Fehler", BoxOk | BoxIconStop);
    return true;
}
