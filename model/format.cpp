// Scaling, number formats, labels and units of the eight channels.
#include "model/format.h"

#include "settings/settings.h"

#include <cwchar>

namespace {

const float scaleDivisor[3] = {10.0f, 100.0f, 1000.0f};
const wchar_t* const scaleFormat[3] = {L"%.1f", L"%.2f", L"%.3f"};

void AppendUnit(wchar_t* buffer, size_t capacity, const wchar_t* unit) {
    if (!unit) return;
    size_t used = std::wcslen(buffer);
    if (used + 1 < capacity) std::swprintf(buffer + used, capacity - used, L" %ls", unit);
}

}  // namespace

void FormatScaled(wchar_t* buffer, size_t capacity, float value, int scaleCode, const wchar_t* unit) {
    if (scaleCode < 0 || scaleCode > 2) scaleCode = 0;
    float scaled = value / scaleDivisor[scaleCode];
    std::swprintf(buffer, capacity, scaleFormat[scaleCode], (double)scaled);
    AppendUnit(buffer, capacity, unit);
}

void FormatUnsigned(wchar_t* buffer, size_t capacity, uint32_t value, const wchar_t* unit) {
    std::swprintf(buffer, capacity, L"%8lu", (unsigned long)value);
    AppendUnit(buffer, capacity, unit);
}

void ShowScaled(HWindow dialog, int id, float value, int scaleCode) {
    wchar_t text[FormatCapacity];
    FormatScaled(text, FormatCapacity, value, scaleCode, nullptr);
    SetControlText(dialog, id, text);
}

void ShowUnsigned(HWindow dialog, int id, uint32_t value) {
    wchar_t text[FormatCapacity];
    FormatUnsigned(text, FormatCapacity, value, nullptr);
    SetControlText(dialog, id, text);
}

// The analog rows show "%" for the no-value marker -1000, except where the
// input is a servo pulse or the internal temperature: those have no marker.
static void FormatAnalog(wchar_t* buffer, size_t capacity, int16_t value, int scaleCode, bool markerApplies) {
    if (markerApplies && value == -1000) {
        std::swprintf(buffer, capacity, L"%%");
        return;
    }
    FormatScaled(buffer, capacity, (float)value, scaleCode, nullptr);
}

void FormatChannelValue(wchar_t* buffer, size_t capacity, const Sample& s, int channel) {
    uint8_t flags = SampleSensorFlags(s);
    switch (channel) {
    case 0: FormatScaled(buffer, capacity, (float)s.rxVoltage, 1, nullptr); break;
    case 1: FormatScaled(buffer, capacity, (float)SampleVoltage(s), 1, nullptr); break;
    case 2: FormatScaled(buffer, capacity, (float)s.current, 1, nullptr); break;
    case 3: FormatUnsigned(buffer, capacity, s.rpm, nullptr); break;
    case 4: FormatScaled(buffer, capacity, (float)s.altitude, 0, nullptr); break;
    case 5: FormatAnalog(buffer, capacity, SampleAnalog(s, 1), 0, true); break;
    case 6:
        if (IsServoInput(flags)) FormatAnalog(buffer, capacity, SampleAnalog(s, 2), 2, false);
        else FormatAnalog(buffer, capacity, SampleAnalog(s, 2), 0, true);
        break;
    default:
        FormatAnalog(buffer, capacity, SampleAnalog(s, 3), 0, !IsInternalTemperature(flags));
        break;
    }
}

void ShowChannelValues(HWindow dialog, int firstId, const Sample& s, uint8_t mask) {
    int id = firstId;
    for (int k = 0; k < ChannelCount; k++) {
        if (!(mask & (1u << k))) continue;
        wchar_t text[FormatCapacity];
        FormatChannelValue(text, FormatCapacity, s, k);
        SetControlText(dialog, id, text);
        id++;
    }
}

void ShowAnalogLabels(HWindow dialog, int firstId, uint8_t analog1Mode, uint8_t sensorFlags) {
    const wchar_t* first = analog1Mode == 0 ? L"Temp. (°C)"
                         : analog1Mode == 1 ? appSettings.analogName[0]
                                            : L"Geschw. (km/h)";
    SetControlText(dialog, firstId, first);
    SetControlText(dialog, firstId + 1, IsServoInput(sensorFlags) ? L"Servoimpuls (ms)" : appSettings.analogName[1]);
    SetControlText(dialog, firstId + 2,
                   IsInternalTemperature(sensorFlags) ? L"Temp. Intern (°C)" : appSettings.analogName[2]);
}

void FillRecordingTabs(HWindow dialog, int tabId, int selected) {
    TabDeleteAll(dialog, tabId);
    for (int r = 0; r < recordingIndex.recordingCount; r++) {
        wchar_t text[FormatCapacity];
        std::swprintf(text, FormatCapacity, L" Aufz.Nr %3u ", RecordingNumber((uint8_t)r));
        TabInsert(dialog, tabId, r, text);
    }
    TabSelect(dialog, tabId, selected);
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
