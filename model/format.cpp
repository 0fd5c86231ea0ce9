// Scaling, number formats, labels and units of the eight channels, as the
// channel table of model/channels.h gives them.
#include "model/format.h"

#include <cwchar>

namespace {

// Indexed by scale code, and the number of decimals always matches the divisor. For example, a raw
// 1234 with code 1 is divided by 100 and printed as "12.34".
const float scaleDivisor[3] = {10.0f, 100.0f, 1000.0f};
const wchar_t* const scaleFormat[3] = {L"%.1f", L"%.2f", L"%.3f"};

// A small negative value rounds to "-0.0" in printf; it is shown as "0.0".
void DropMinusOfZero(wchar_t* text) {
    // Only a minus followed by nothing but zeros and points is dropped, so "-0.0" loses its minus
    // while "-0.01" keeps it because of the 1.
    if (text[0] != L'-') return;
    for (const wchar_t* p = text + 1; *p; p++) {
        if (*p != L'0' && *p != L'.') return;
    }
    // Moves everything after the minus, terminator included, one place left, so "-0.0" becomes
    // "0.0".
    std::wmemmove(text, text + 1, std::wcslen(text));
}

void AppendUnit(wchar_t* buffer, size_t capacity, const wchar_t* unit) {
    // With a null unit the text stays as formatted; otherwise the unit follows a space, and only
    // when at least two slots are free past the text.
    if (!unit) return;
    size_t used = std::wcslen(buffer);
    if (used + 1 < capacity) std::swprintf(buffer + used, capacity - used, L" %ls", unit);
}

// The modes from 2 up are all speed. The mode is 0 for now (SampleAnalog1Mode).
int Analog1ModeIndex(uint8_t mode) { return mode > 2 ? 2 : mode; }

}  // namespace

void FormatScaled(wchar_t* buffer, size_t capacity, float value, int scaleCode, const wchar_t* unit) {
    // A scale code out of 0..2 falls back to 0, that is /10 with one decimal.
    if (scaleCode < 0 || scaleCode > 2) scaleCode = 0;
    float scaled = value / scaleDivisor[scaleCode];
    std::swprintf(buffer, capacity, scaleFormat[scaleCode], (double)scaled);
    // Runs before the unit is appended. For example, value -0.3 with code 0 gives -0.03, printed
    // "-0.0" and shown as "0.0".
    DropMinusOfZero(buffer);
    AppendUnit(buffer, capacity, unit);
}

void FormatUnsigned(wchar_t* buffer, size_t capacity, uint32_t value, const wchar_t* unit) {
    // Right-aligned in eight columns: 1500 becomes "    1500".
    std::swprintf(buffer, capacity, L"%8lu", (unsigned long)value);
    AppendUnit(buffer, capacity, unit);
}

FieldText ScaledText(float value, int scaleCode) {
    FieldText t;
    FormatScaled(t.text, FormatCapacity, value, scaleCode, nullptr);
    return t;
}

FieldText UnsignedText(uint32_t value) {
    FieldText t;
    FormatUnsigned(t.text, FormatCapacity, value, nullptr);
    return t;
}

FieldText ChannelValueText(const Sample& s, int channel) {
    const ChannelInput& input = ChannelInputOf(channel, SampleSensorFlags(s));
    // An input whose scale code is ScaleWhole takes its text from the sample's rpm field, unscaled
    // and unsigned, whichever channel is asked.
    if (input.scaleCode == ScaleWhole) return UnsignedText(s.rpm);
    int64_t value = ChannelValue(s, channelTable[channel]);
    // Only inputs that carry the no-value marker show "%" for -1000, where ScaledText with code 0
    // would print "-100.0".
    if (input.noValueMarker && value == -1000) return FieldText{L"%"};
    return ScaledText((float)value, input.scaleCode);
}

const wchar_t* ChannelLabel(int channel, LabelForm form, uint8_t analog1Mode, uint8_t sensorFlags) {
    // A channel out of range gives an empty label.
    if (channel < 0 || channel >= ChannelCount) return L"";
    if (channel == Analog1Channel) return analog1ModeLabels[Analog1ModeIndex(analog1Mode)];
    // The analog channels past the fixed ones are named by the input that the sensor flags select,
    // so form only matters for the fixed channels.
    if (channel >= FixedChannelCount) return ChannelInputOf(channel, sensorFlags).label;
    return form == LabelLive ? channelTable[channel].liveLabel : channelTable[channel].tableLabel;
}

const wchar_t* ChannelUnit(int channel, const Sample& s) {
    // Analog 1 takes its unit from this sample's mode; the other channels take theirs from the
    // input that this sample's sensor flags select.
    if (channel == Analog1Channel) return analog1ModeUnits[Analog1ModeIndex(SampleAnalog1Mode(s))];
    return ChannelInputOf(channel, SampleSensorFlags(s)).graphUnit;
}

FieldText RecordingTabText(uint8_t r) {
    FieldText t;
    // RecordingNumber is the tag shifted right by 3 plus 1, so a first record with tag 0x08 gives
    // " Aufz.Nr   2 ".
    std::swprintf(t.text, FormatCapacity, L" Aufz.Nr %3u ", RecordingNumber(r));
    return t;
}

// Unscaled: no scale code and no marker test are applied.
double ChannelRawValue(const Sample& s, int channel) { return (double)ChannelValue(s, channelTable[channel]); }
