// Puts the formatters' texts into dialog controls: the channel values and
// analog labels of the live view, the Min/Max table and the details table,
// the recording tabs and a recording's figures.
#include "model/format.h"
#include "model/stats.h"

void ShowScaled(HWindow dialog, int id, float value, int scaleCode) {
    SetControlText(dialog, id, ScaledText(value, scaleCode).text);
}

void ShowChannelValues(HWindow dialog, int firstId, const Sample& s, uint8_t mask) {
    int id = firstId;
    for (int k = 0; k < ChannelCount; k++) {
        if (!(mask & (1u << k))) continue;
        SetControlText(dialog, id, ChannelValueText(s, k).text);
        id++;
    }
}

void ShowAnalogLabels(HWindow dialog, int firstId, uint8_t analog1Mode, uint8_t sensorFlags) {
    for (int i = 0; i < 3; i++) {
        SetControlText(dialog, firstId + i, ChannelLabel(5 + i, LabelTable, analog1Mode, sensorFlags));
    }
}

void FillRecordingTabs(HWindow dialog, int tabId, int selected) {
    TabDeleteAll(dialog, tabId);
    for (int r = 0; r < recordingIndex.recordingCount; r++) {
        TabInsert(dialog, tabId, r, RecordingTabText((uint8_t)r).text);
    }
    TabSelect(dialog, tabId, selected);
}

void ShowRecordingFigures(HWindow dialog, uint8_t r, int firstId, bool withCapacity) {
    RecordingFigures figures = RecordingFiguresText(r);
    SetControlText(dialog, firstId, figures.samples.text);
    SetControlText(dialog, firstId + 1, figures.seconds.text);
    if (withCapacity) SetControlText(dialog, firstId + 2, figures.capacity.text);
}
