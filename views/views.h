// The details table, the graph, the display options and the colour picker.
#pragma once

#include "platform/platform.h"

#include <cstdint>

enum : int { PaletteSize = 14 };
extern const Color Palette[PaletteSize];
extern uint8_t currentRecording;
extern uint8_t pickedColor;
extern HBrush cellBrush[8];
extern HBrush swatchBrush[PaletteSize];

intptr_t DetailsDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t GraphDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t DisplayOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t ColorPickerProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
