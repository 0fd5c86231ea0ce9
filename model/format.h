// The one place for the channels' scaling, number formats, labels and units,
// and for the tabs that list the recordings. The formatters return text; the
// dialogs put it into their controls (the Show functions below, in
// model/show_text.cpp) and zeb-cli prints it.
#pragma once

#include "model/channels.h"
#include "model/store.h"
#include "platform/platform.h"

#include <cstddef>

enum : int { FormatCapacity = 32 };

// One formatted field, short enough for every control and table cell.
struct FieldText {
    wchar_t text[FormatCapacity];  // terminated
};

// Scale codes: 0 = /10 "%.1f", 1 = /100 "%.2f", 2 = /1000 "%.3f".
void FormatScaled(wchar_t* buffer, size_t capacity, float value, int scaleCode, const wchar_t* unit);
void FormatUnsigned(wchar_t* buffer, size_t capacity, uint32_t value, const wchar_t* unit);
FieldText ScaledText(float value, int scaleCode);
FieldText UnsignedText(uint32_t value);  // "%8lu"
// The text of channel k of a sample as the views show it.
FieldText ChannelValueText(const Sample& s, int channel);

// The two spellings of the fixed channels' row labels.
enum LabelForm { LabelLive, LabelTable };
// The row label of channel k. The analog channels are named by the recording:
// analog 1 by its mode (always 0 for now, see channels.h), analog 2 and 3 by
// the sensor flags, else by the names of the general options.
const wchar_t* ChannelLabel(int channel, LabelForm form, uint8_t analog1Mode, uint8_t sensorFlags);
// The unit the graph writes after the value of channel k of this sample.
const wchar_t* ChannelUnit(int channel, const Sample& s);
// " Aufz.Nr %3u ": the tab of recording r.
FieldText RecordingTabText(uint8_t r);

// The value of channel c of a sample as a number in the channel's own units
// (rxVoltage, voltage, current, rpm, altitude, analog 1..3).
double ChannelRawValue(const Sample& s, int channel);

// Into dialog controls (model/show_text.cpp).
void ShowScaled(HWindow dialog, int id, float value, int scaleCode);
// The channels whose bit is set in mask, into consecutive controls from firstId.
void ShowChannelValues(HWindow dialog, int firstId, const Sample& s, uint8_t mask);
// The three analog labels into firstId .. firstId + 2.
void ShowAnalogLabels(HWindow dialog, int firstId, uint8_t analog1Mode, uint8_t sensorFlags);
void FillRecordingTabs(HWindow dialog, int tabId, int selected);
