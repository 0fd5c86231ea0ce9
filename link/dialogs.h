// Dialog procedures of the logger link: setup 3500, live view 2500, readout 4000.
#pragma once

#include "platform/platform.h"

#include <cstdint>

intptr_t SetupDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t LiveDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t ReadoutDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);

bool PollLiveSample(HWindow dialog);
void ShowRecordingPanel(HWindow dialog, uint8_t r, bool rebuild);
