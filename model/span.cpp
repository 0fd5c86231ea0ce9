// The span figures over the store, and the one rule by which the CSV file and
// the spans sum the current and the power over time.
#include "model/span.h"

namespace {

// The analog inputs mark a sample without a value with -1000.
bool HasValue(const Sample& s, int c, int64_t value) {
    // -1000 counts as "no value" only when the input chosen by this sample's sensor flags carries
    // the marker; on other channels it is an ordinary value.
    return !(value == -1000 && ChannelInputOf(c, SampleSensorFlags(s)).noValueMarker);
}

// One channel over the samples first..last, a pass of its own: with the
// channel a constant, its field and its marker test fold into the loop.
template <int c>
void ChannelPass(const Sample* samples, uint32_t first, uint32_t last, ChannelSpanFigures& ch) {
    const ChannelSpec& spec = channelTable[c];
    int64_t sum = 0, low = 0, high = 0;
    uint32_t count = 0;
    for (uint32_t i = first; i <= last; i++) {
        const Sample& s = samples[i];
        int64_t v = ChannelValue(s, spec);
        if (!HasValue(s, c, v)) continue;
        // The first sample with a value sets both low and high, so no sentinel is needed. Samples
        // without a value are skipped entirely.
        if (count == 0 || v < low) low = v;
        if (count == 0 || v > high) high = v;
        count++;
        sum += v;
    }
    ch.valueCount = count;
    ch.minimum = low;
    ch.maximum = high;
    // With no valued sample, valueCount, minimum, maximum and mean all stay 0.
    ch.mean = count > 0 ? (double)sum / (double)count : 0.0;
}

typedef void (*ChannelPassFunction)(const Sample*, uint32_t, uint32_t, ChannelSpanFigures&);
// Entry c must be ChannelPass<c>, because ComputeSpanFigures calls the passes by index.
const ChannelPassFunction channelPass[ChannelCount] = {ChannelPass<0>, ChannelPass<1>, ChannelPass<2>, ChannelPass<3>,
                                                       ChannelPass<4>, ChannelPass<5>, ChannelPass<6>, ChannelPass<7>};

}  // namespace

// The milliseconds are made single precision first, then divided in double, as the CSV column
// does: 1500 ms gives 1.5 s.
float SampleSeconds(const Sample& s) { return (float)((double)(float)SampleTimeMs(s) / 1000.0); }
// Volts from 10 mV units: 1234 gives 12.34 V.
float SampleVolts(const Sample& s) { return (float)((double)SampleVoltage(s) / 100.0); }
float SampleAmperes(const Sample& s) { return (float)((double)s.current / 100.0); }

float NextIntegral(IntegralRun& run, float t, float value, double divisor) {
    // The first call, with NoPreviousTime, and any backward time reset the sum to 0, so the first
    // sample adds nothing.
    if (t < run.previousTime) {
        run.sum = 0.0f;
    } else {
        // A rectangle holding the later sample's value: from 1.0 s to 1.5 s at 2 A, the step is
        // 1.0 A·s, and divided by 3.6 that adds 0.2778 mAh.
        float step = (t - run.previousTime) * value;
        run.sum = (float)((double)run.sum + (double)step / divisor);
    }
    run.previousTime = t;
    return run.sum;
}

bool ComputeSpanFigures(uint8_t r, uint32_t a, uint32_t b, SpanFigures* figures) {
    if (r >= recordingIndex.recordingCount) return false;
    uint32_t count = RecordingSampleCount(r);
    // False for an unknown or empty recording, before any figure is written.
    if (count == 0) return false;
    if (b < a) {
        uint32_t swap = a;
        a = b;
        b = swap;
    }
    // Offsets are clamped to the last sample: with 100 samples, b = 500 becomes 99.
    if (a >= count) a = count - 1;
    if (b >= count) b = count - 1;
    SpanFigures& f = *figures;
    // Zeroes every figure, including peakPower, which the loop then seeds from the first sample.
    f = SpanFigures{};
    f.recording = r;
    f.first = recordingIndex.firstSample[r] + a;
    f.last = recordingIndex.firstSample[r] + b;
    const Sample* samples = sampleStore.samples;
    IntegralRun charge = {NoPreviousTime, 0.0f};
    IntegralRun work = {NoPreviousTime, 0.0f};
    double powerSum = 0.0;
    for (uint32_t i = f.first; i <= f.last; i++) {
        const Sample& s = samples[i];
        float t = SampleSeconds(s);
        float current = SampleAmperes(s);
        // The power as the CSV's column has it: voltage times current in single precision.
        float power = SampleVolts(s) * current;
        f.capacity = NextIntegral(charge, t, current, AmpereSecondsPerMah);
        f.energy = NextIntegral(work, t, power, WattSecondsPerWh);
        // The first sample sets the peak even when its power is negative.
        if (i == f.first || power > f.peakPower) f.peakPower = power;
        powerSum += (double)power;
    }
    for (int c = 0; c < ChannelCount; c++) channelPass[c](samples, f.first, f.last, f.channel[c]);
    const Sample& firstSample = samples[f.first];
    const Sample& lastSample = samples[f.last];
    // Taken from the recorded times, not from the sample count.
    f.seconds = ((double)SampleTimeMs(lastSample) - (double)SampleTimeMs(firstSample)) / 1000.0;
    // The span holds at least one sample, so the divisor is never 0.
    f.meanPower = powerSum / (double)(f.last - f.first + 1);
    for (int c = 0; c < ChannelCount; c++) {
        ChannelSpanFigures& ch = f.channel[c];
        ch.atFirst = ChannelValue(firstSample, channelTable[c]);
        ch.atLast = ChannelValue(lastSample, channelTable[c]);
        ch.atFirstHasValue = HasValue(firstSample, c, ch.atFirst);
        ch.atLastHasValue = HasValue(lastSample, c, ch.atLast);
    }
    return true;
}

bool SamplesWithin(uint8_t r, double fromSeconds, double toSeconds, uint32_t* a, uint32_t* b) {
    if (r >= recordingIndex.recordingCount) return false;
    uint32_t first = recordingIndex.firstSample[r], end = first + RecordingSampleCount(r);
    // from walks forward past samples earlier than fromSeconds and to walks back past later ones;
    // a negative bound skips its walk. For example, with times 0, 500, 1000 and 1500 ms and bounds
    // 0.4 to 1.2 s, the offsets are 1..2.
    uint32_t from = first, to = end;
    const Sample* samples = sampleStore.samples;
    while (fromSeconds >= 0 && from < end && SampleTimeMs(samples[from]) < fromSeconds * 1000 - 1e-6) from++;
    while (toSeconds >= 0 && to > from && SampleTimeMs(samples[to - 1]) > toSeconds * 1000 + 1e-6) to--;
    // Equal ends mean no sample lies in the range, and this includes an empty recording.
    if (from >= to) return false;
    *a = from - first;
    *b = to - 1 - first;
    return true;
}
