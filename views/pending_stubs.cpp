// Placeholders until the views land; delete this file when they do.
#include "views/views.h"
// Zero-initialised palette, recording and colour-pick globals and brushes, plus four dialog
// procedures that report every message as handled and end their dialog on any command or close
// message.
const Color Palette[PaletteSize] = {};
uint8_t currentRecording;
uint8_t pickedColor;
HBrush cellBrush[8];
HBrush swatchBrush[PaletteSize];
intptr_t DetailsDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
// Ends its dialog with result 1; the other three end with 0.
intptr_t GraphDialogProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 1); return 1; }
intptr_t DisplayOptionsProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
intptr_t ColorPickerProc(HWindow d, MessageKind m, uintptr_t, intptr_t) { if (m == MsgCommand || m == MsgClose) EndDialog(d, 0); return 1; }
