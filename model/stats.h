// Per-recording figures (sample count, time, capacity), minima and maxima,
// as the Minimum / Maximum dialog (views/minmax_dialog.cpp) and zeb-cli show them.
#pragma once

#include "model/format.h"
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

// The figures of recording r as the dialogs show them.
struct RecordingFigures {
    FieldText samples;   // sample count, "%8lu"
    FieldText seconds;   // duration in seconds, three decimals
    FieldText capacity;  // capacity in mAh, one decimal
};
RecordingFigures RecordingFiguresText(uint8_t r);
// One row of the Minimum / Maximum table.
struct MinMaxRow {
    const wchar_t* label;  // the channel's row label
    FieldText minimum;
    FieldText maximum;
};
// The eight rows of recording r (computes recordingStats). Analog 2 and 3 are
// labelled by the recording's first sample's sensor flags; analog 1 by the
// analog-1 mode, which is 0 (temperature) for every sample as long as the
// record carries no mode (SampleAnalog1Mode).
void MinMaxRows(uint8_t r, MinMaxRow rows[ChannelCount]);

// Into dialog controls (model/show_text.cpp): sample count, duration and,
// when asked, capacity into firstId .. firstId + 2.
void ShowRecordingFigures(HWindow dialog, uint8_t r, int firstId, bool withCapacity);
