// Per-recording figures (sample count, time, capacity), minima and maxima,
// and the Minimum / Maximum dialog.
#pragma once

#include "model/store.h"
#include "platform/platform.h"

struct RecordingStats {
    Sample maxSample;  // maxima per channel in that channel's field
    Sample minSample;  // minima per channel in that channel's field
};
extern RecordingStats recordingStats;

void ComputeRecordingStats(uint8_t r);
// Capacity of recording r in tenths of mAh by the mean-current rule.
float RecordingCapacity(uint8_t r);
void ShowRecordingFigures(HWindow dialog, uint8_t r, int firstId, bool withCapacity);
void ShowMinMax(HWindow dialog, uint8_t r);
intptr_t MinMaxDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
