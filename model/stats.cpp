// Minimum and maximum per channel and the figures of one recording.
#include "model/stats.h"

#include "model/format.h"

// Filled by ComputeRecordingStats and read back by MinMaxRows, so it holds the last recording
// computed.
RecordingStats recordingStats;

namespace {

template <typename T>
void Widen(T value, T& minimum, T& maximum) {
    if (value < minimum) minimum = value;
    if (value > maximum) maximum = value;
}

// which 0 is the voltage and 1..3 are the analog inputs. These live only in the raw bytes, so the
// extremes are read out, widened and written back.
void WidenRaw16(const Sample& s, int which, Sample& minBlock, Sample& maxBlock) {
    int16_t v = which == 0 ? SampleVoltage(s) : SampleAnalog(s, which);
    int16_t lo = which == 0 ? SampleVoltage(minBlock) : SampleAnalog(minBlock, which);
    int16_t hi = which == 0 ? SampleVoltage(maxBlock) : SampleAnalog(maxBlock, which);
    Widen(v, lo, hi);
    if (which == 0) {
        SetSampleVoltage(minBlock, lo);
        SetSampleVoltage(maxBlock, hi);
    } else {
        SetSampleAnalog(minBlock, which, lo);
        SetSampleAnalog(maxBlock, which, hi);
    }
}

}  // namespace

// Both blocks start as copies of the first sample, so fields that are never widened keep that
// sample's values. The end entry firstSample[r + 1] must already be written, as CloseRecordings
// does.
void ComputeRecordingStats(uint8_t r) {
    uint16_t f = recordingIndex.firstSample[r];
    uint16_t e = recordingIndex.firstSample[r + 1];
    Sample& lo = recordingStats.minSample;
    Sample& hi = recordingStats.maxSample;
    lo = sampleStore.samples[f];
    hi = sampleStore.samples[f];
    for (uint32_t i = (uint32_t)f + 1; i < e; i++) {
        const Sample& s = sampleStore.samples[i];
        Widen(s.rxVoltage, lo.rxVoltage, hi.rxVoltage);
        Widen(s.current, lo.current, hi.current);
        Widen(s.rpm, lo.rpm, hi.rpm);
        Widen(s.altitude, lo.altitude, hi.altitude);
        for (int which = 0; which <= 3; which++) WidenRaw16(s, which, lo, hi);
    }
}

// Mean current in 10 mA times the last sample's time in ms, divided by 36000, gives tenths of mAh.
// For example, a mean of 100 over 3600000 ms gives 10000, which code 0 shows as "1000.0".
float RecordingCapacity(uint8_t r) {
    uint16_t f = recordingIndex.firstSample[r];
    uint16_t e = recordingIndex.firstSample[r + 1];
    float sum = 0.0f;
    for (uint32_t i = f; i < e; i++) sum += (float)sampleStore.samples[i].current;
    float t = (float)SampleTimeMs(sampleStore.samples[e - 1]);
    float n = (float)(uint16_t)(e - f);
    return (float)((double)sum * (((double)t / 36000.0) / (double)n));
}

RecordingFigures RecordingFiguresText(uint8_t r) {
    uint16_t e = recordingIndex.firstSample[r + 1];
    // The time is shown with code 2: 12345 ms gives "12.345".
    return RecordingFigures{UnsignedText(RecordingSampleCount(r)),
                            ScaledText((float)SampleTimeMs(sampleStore.samples[e - 1]), 2),
                            ScaledText(RecordingCapacity(r), 0)};
}

void MinMaxRows(uint8_t r, MinMaxRow rows[ChannelCount]) {
    ComputeRecordingStats(r);
    const Sample& first = sampleStore.samples[recordingIndex.firstSample[r]];
    // The analog-1 mode is read from the spare slot past the last sample, and the sensor flags
    // from the recording's first sample.
    const Sample& spare = sampleStore.samples[sampleStore.sampleCount];
    for (int c = 0; c < ChannelCount; c++) {
        rows[c] = MinMaxRow{ChannelLabel(c, LabelTable, SampleAnalog1Mode(spare), SampleSensorFlags(first)),
                            ChannelValueText(recordingStats.minSample, c),
                            ChannelValueText(recordingStats.maxSample, c)};
    }
}
