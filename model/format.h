// The one place for the channels' scaling, number formats, labels and units,
// and for the tabs that list the recordings.
#pragma once

#include "model/store.h"
#include "platform/platform.h"

#include <cstddef>

enum : int { ChannelCount = 8, FormatCapacity = 32 };

// Scale codes: 0 = /10 "%.1f", 1 = /100 "%.2f", 2 = /1000 "%.3f".
void FormatScaled(wchar_t* buffer, size_t capacity, float value, int scaleCode, const wchar_t* unit);
void FormatUnsigned(wchar_t* buffer, size_t capacity, uint32_t value, const wchar_t* unit);
void ShowScaled(HWindow dialog, int id, float value, int scaleCode);
void ShowUnsigned(HWindow dialog, int id, uint32_t value);
// The text of channel k of a sample as the views show it.
void FormatChannelValue(wchar_t* buffer, size_t capacity, const Sample& s, int channel);
void ShowChannelValues(HWindow dialog, int firstId, const Sample& s, uint8_t mask);
void ShowAnalogLabels(HWindow dialog, int firstId, uint8_t analog1Mode, uint8_t sensorFlags);
void FillRecordingTabs(HWindow dialog, int tabId, int selected);
// The value of channel c of a sample as a number in the channel's own units
// (rxVoltage, voltage, current, rpm, altitude, analog 1..3).
double ChannelRawValue(const Sample& s, int channel);
