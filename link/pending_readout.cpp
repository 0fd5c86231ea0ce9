// Placeholders until the readout and live dialogs land; delete this file when they do.
#include "link/dialogs.h"

intptr_t LiveDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
intptr_t ReadoutDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
