// Placeholders until the Min/Max dialog lands; delete this file when it does.
#include "model/stats.h"
intptr_t MinMaxDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
