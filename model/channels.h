// The eight channels of a sample in one table: where each value lives, how it
// is scaled, and every view's own texts for it side by side. The views name
// the channels differently on purpose (the Live view spells the receiver
// voltage out, the Details view has short names and no unit for rpm, the CSV
// has its own titles); the table keeps each view's texts, it does not merge them.
#pragma once

#include "model/byte_order.h"
#include "model/store.h"
#include "resources/channel_labels.h"
#include "settings/settings.h"

#include <cstdint>

// Where a channel's value lives: a decoded member of the Sample, or a signed
// 16-bit field of the record bytes.
enum ChannelField : uint8_t { FieldRxVoltage, FieldCurrent, FieldRpm, FieldAltitude, FieldRecordWord };
// The sensor flag that puts another input on a channel.
enum ChannelSwitch : uint8_t { SwitchedNever, SwitchedByServo, SwitchedByInternalTemperature };
// The scale code of a whole number ("%8lu"); the others are those of FormatScaled.
enum : int8_t { ScaleWhole = -1 };

// One input a channel can carry, with each view's texts for it.
struct ChannelInput {
    int8_t scaleCode;            // 0 /10 "%.1f", 1 /100 "%.2f", 2 /1000 "%.3f", or ScaleWhole
    bool noValueMarker;          // -1000 means no value: "%" in the dialogs, an empty CSV cell
    const wchar_t* label;        // the analog rows' label in the dialogs (fixed rows: the templates')
    const wchar_t* detailsName;  // the Details view's row name
    const wchar_t* graphUnit;    // the unit after the Graph's value label
    const wchar_t* csvTitle;     // the CSV column's title
};

struct ChannelSpec {
    ChannelField field;          // where the value lives
    uint8_t recordOffset;        // FieldRecordWord: the field's offset in the record
    ChannelSwitch switched;      // which sensor flag selects `other`
    const wchar_t* liveLabel;    // the Live view's template label (fixed rows only)
    const wchar_t* tableLabel;   // the Minimum / Maximum and display options' label (fixed rows only)
    const wchar_t* detailsUnit;  // the Details view's unit beside the row name
    ChannelInput plain;          // the input as the sensor flags leave it
    ChannelInput other;          // the input the flag switches to (SwitchedNever: unused)
};

enum : int { ChannelCount = 8, Analog1Channel = 5, ServoChannel = 6, FixedChannelCount = 5 };

// The analog names (appSettings.analogName) are the user's and may change
// while the program runs; the table points at them, not at a copy.
inline constexpr ChannelSpec channelTable[ChannelCount] = {
    {FieldRxVoltage, 0, SwitchedNever, liveChannelLabels[0], tableChannelLabels[0], L"(V)",
     {1, false, nullptr, L"RX-Spg", L"(V)", L"Empfspg (V)"}, {}},
    {FieldRecordWord, RecVoltage, SwitchedNever, liveChannelLabels[1], tableChannelLabels[1], L"(V)",
     {1, false, nullptr, L"Spannung", L"(V)", L"Spannung (V)"}, {}},
    {FieldCurrent, 0, SwitchedNever, liveChannelLabels[2], tableChannelLabels[2], L"(A)",
     {1, false, nullptr, L"Strom", L"(A)", L"Strom (A)"}, {}},
    {FieldRpm, 0, SwitchedNever, liveChannelLabels[3], tableChannelLabels[3], L"",
     {ScaleWhole, false, nullptr, L"Drehzahl", L"(UpM)", L"Drehzahl (rpm)"}, {}},
    {FieldAltitude, 0, SwitchedNever, liveChannelLabels[4], tableChannelLabels[4], L"(m)",
     {0, false, nullptr, L"Höhe", L"(m)", L"Höhe (m)"}, {}},
    // Analog 1's label and graph unit follow the analog-1 mode (analog1ModeLabels below).
    {FieldRecordWord, RecAnalog1, SwitchedNever, nullptr, nullptr, L"",
     {0, true, nullptr, appSettings.analogName[0], nullptr, appSettings.analogName[0]}, {}},
    {FieldRecordWord, RecAnalog2, SwitchedByServo, nullptr, nullptr, L"",
     {0, true, appSettings.analogName[1], appSettings.analogName[1], L"(C°)", appSettings.analogName[1]},
     {2, false, L"Servoimpuls (ms)", L"Servoimp.", L"(ms)", L"Servoimpuls (ms)"}},
    {FieldRecordWord, RecAnalog3, SwitchedByInternalTemperature, nullptr, nullptr, L"",
     {0, true, appSettings.analogName[2], appSettings.analogName[2], L"(C°)", appSettings.analogName[2]},
     {0, false, L"Temp. Intern (°C)", L"Temp Intern", L"(C°)", L"Temp intern (°C)"}},
};

// Analog 1 by the analog-1 mode, limited to 0..2: temperature, millivolt,
// speed. The record has no field that carries the mode, so every caller passes
// SampleAnalog1Mode's 0; the texts of the other modes wait for a logger that
// shows where it sends its mode.
inline constexpr const wchar_t* analog1ModeLabels[3] = {L"Temp. (°C)", appSettings.analogName[0], L"Geschw. (km/h)"};
inline constexpr const wchar_t* analog1ModeUnits[3] = {L"(C°)", L"(mV)", L"(km/h)"};

// True when the sensor flags put channel c's other input on it.
inline bool ChannelSwitched(int c, uint8_t sensorFlags) {
    switch (channelTable[c].switched) {
    case SwitchedByServo: return IsServoInput(sensorFlags);
    case SwitchedByInternalTemperature: return IsInternalTemperature(sensorFlags);
    default: return false;
    }
}

// The input channel c carries under these sensor flags.
inline const ChannelInput& ChannelInputOf(int c, uint8_t sensorFlags) {
    return ChannelSwitched(c, sensorFlags) ? channelTable[c].other : channelTable[c].plain;
}

// The value of a channel in its own units, read straight from the sample; with
// a constant channel the compiler folds the choice away, so the graph's
// innermost loop reads it without a call.
inline int64_t ChannelValue(const Sample& s, const ChannelSpec& channel) {
    switch (channel.field) {
    case FieldRxVoltage: return s.rxVoltage;
    case FieldCurrent: return s.current;
    case FieldRpm: return s.rpm;
    case FieldAltitude: return s.altitude;
    default: return (int16_t)GetLe16(s.raw + channel.recordOffset);
    }
}
