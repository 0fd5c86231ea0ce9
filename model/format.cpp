// Scaling, number formats, labels and units of the eight channels.
#include "model/format.h"

#include "resources/channel_labels.h"
#include "settings/settings.h"

#include <cwchar>

namespace {

const float scaleDivisor[3] = {10.0f, 100.0f, 1000.0f};
const wchar_t* const scaleFormat[3] = {L"%.1f", L"%.2f", L"%.3f"};

// A small negative value rounds to "-0.0" in printf; it is shown as "0.0".
void DropMinusOfZero(wchar_t* text) {
    if (text[0] != L'-') return;
    for (const wchar_t* p = text + 1; *p; p++) {
        if (*p != L'0' && *p != L'.') return;
    }
    std::wmemmove(text, text + 1, std::wcslen(text));
}

void AppendUnit(wchar_t* buffer, size_t capacity, const wchar_t* unit) {
    if (!unit) return;
    size_t used = std::wcslen(buffer);
    if (used + 1 < capacity) std::swprintf(buffer + used, capacity - used, L" %ls", unit);
}

// The analog rows show "%" for the no-value marker -1000, except where the
// input is a servo pulse or the internal temperature: those have no marker.
FieldText AnalogText(int16_t value, int scaleCode, bool markerApplies) {
    if (markerApplies && value == -1000) return FieldText{L"%"};
    return ScaledText((float)value, scaleCode);
}

}  // namespace

void FormatScaled(wchar_t* buffer, size_t capacity, float value, int scaleCode, const wchar_t* unit) {
    if (scaleCode < 0 || scaleCode > 2) scaleCode = 0;
    float scaled = value / scaleDivisor[scaleCode];
    std::swprintf(buffer, capacity, scaleFormat[scaleCode], (double)scaled);
    DropMinusOfZero(buffer);
    AppendUnit(buffer, capacity, unit);
}

void FormatUnsigned(wchar_t* buffer, size_t capacity, uint32_t value, const wchar_t* unit) {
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
    uint8_t flags = SampleSensorFlags(s);
    switch (channel) {
    case 0: return ScaledText((float)s.rxVoltage, 1);
    case 1: return ScaledText((float)SampleVoltage(s), 1);
    case 2: return ScaledText((float)s.current, 1);
    case 3: return UnsignedText(s.rpm);
    case 4: return ScaledText((float)s.altitude, 0);
    case 5: return AnalogText(SampleAnalog(s, 1), 0, true);
    case 6:
        if (IsServoInput(flags)) return AnalogText(SampleAnalog(s, 2), 2, false);
        return AnalogText(SampleAnalog(s, 2), 0, true);
    default: return AnalogText(SampleAnalog(s, 3), 0, !IsInternalTemperature(flags));
    }
}

const wchar_t* ChannelLabel(int channel, LabelForm form, uint8_t analog1Mode, uint8_t sensorFlags) {
    switch (channel) {
    case 5:
        return analog1Mode == 0 ? L"Temp. (°C)" : analog1Mode == 1 ? appSettings.analogName[0] : L"Geschw. (km/h)";
    case 6: return IsServoInput(sensorFlags) ? L"Servoimpuls (ms)" : appSettings.analogName[1];
    case 7: return IsInternalTemperature(sensorFlags) ? L"Temp. Intern (°C)" : appSettings.analogName[2];
    default:
        if (channel < 0 || channel > 4) return L"";
        return form == LabelLive ? liveChannelLabels[channel] : tableChannelLabels[channel];
    }
}

const wchar_t* ChannelUnit(int channel, const Sample& s) {
    // Analog 1 follows its mode, limited to 0..2.
    static const wchar_t* const analog1Units[3] = {L"(C°)", L"(mV)", L"(km/h)"};
    switch (channel) {
    case 0:
    case 1: return L"(V)";
    case 2: return L"(A)";
    case 3: return L"(UpM)";
    case 4: return L"(m)";
    case 5: {
        uint8_t mode = SampleAnalog1Mode(s);
        return analog1Units[mode > 2 ? 2 : mode];
    }
    case 6: return IsServoInput(SampleSensorFlags(s)) ? L"(ms)" : L"(C°)";
    default: return L"(C°)";
    }
}

FieldText RecordingTabText(uint8_t r) {
    FieldText t;
    std::swprintf(t.text, FormatCapacity, L" Aufz.Nr %3u ", RecordingNumber(r));
    return t;
}

double ChannelRawValue(const Sample& s, int channel) {
    switch (channel) {
    case 0: return s.rxVoltage;
    case 1: return SampleVoltage(s);
    case 2: return s.current;
    case 3: return s.rpm;
    case 4: return s.altitude;
    default: return SampleAnalog(s, channel - 4);
    }
}
