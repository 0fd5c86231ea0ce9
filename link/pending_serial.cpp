// Placeholders until the serial link lands; delete this file when it does.
#include "link/commands.h"
#include "link/dialogs.h"
#include "link/serial_link.h"

SerialPort serialPort;
uint8_t frameBuffer[FrameSize];
void ClosePort() {}
bool ReportOutOfMemory(const void* block, HWindow) { return block == nullptr; }
void SendCommandLetter(HWindow, uint8_t) {}
intptr_t SetupDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
