// Dialog procedures of the logger link: setup 3500, live view 2500, readout 4000.
#pragma once

#include "link/readout.h"
#include "platform/platform.h"

#include <cstdint>

intptr_t SetupDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t LiveDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t ReadoutDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);

bool PollLiveSample(HWindow dialog);
void ShowRecordingPanel(HWindow dialog, uint8_t r, bool rebuild);
// How the readout dialog watches a readout: its figures and bar follow it.
ReadoutWatch DialogReadoutWatch(HWindow dialog);
// Writes the figures into 4002 to 4005 (empties them when the readout starts)
// and, while the loop runs, repaints them at once.
void ShowReadoutProgress(HWindow dialog, ReadoutStage stage, const ReadoutFigures& figures);
