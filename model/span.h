// What lies between two samples of a recording: per channel the values at
// both ends, their difference, minimum, maximum and mean, and for the span as
// a whole its time, the capacity and the energy used and the power. The
// capacity and the energy are summed sample by sample exactly as the CSV file
// sums its capacity column, with the same rule (NextIntegral), so a span of a
// whole recording ends on the CSV's last capacity to the digit.
#pragma once

#include "model/channels.h"
#include "model/store.h"

#include <cstdint>

// The CSV's own readings of a sample, in single precision as its columns
// hold them: the time in s, the drive voltage in V and the current in A.
float SampleSeconds(const Sample& s);
float SampleVolts(const Sample& s);
float SampleAmperes(const Sample& s);

// A running sum over time of a value, step by step with the value of the
// later sample, restarting where the time goes back.
struct IntegralRun {
    float previousTime;  // time of the step before, s; NoPreviousTime before the first
    float sum;           // the sum so far, in value × s ÷ divisor
};
// Larger than any sample's time, so that the first step starts the sum at 0.
inline constexpr float NoPreviousTime = 999999.875f;
// The next sum after a sample at time t (s) with this value: the difference
// and the product in single precision, the division and the sum in double.
float NextIntegral(IntegralRun& run, float t, float value, double divisor);
// The divisors that make mAh of A·s and Wh of W·s.
inline constexpr double AmpereSecondsPerMah = 3.6;
inline constexpr double WattSecondsPerWh = 3600.0;

// One channel over the span, in the channel's own raw units (ChannelValue).
struct ChannelSpanFigures {
    bool atFirstHasValue;  // the first sample carries a value (not the no-value marker)
    bool atLastHasValue;   // the last sample does
    int64_t atFirst;       // the value at the first sample
    int64_t atLast;        // the value at the last sample
    uint32_t valueCount;   // samples of the span with a value
    int64_t minimum;       // over those samples; 0 when there are none
    int64_t maximum;
    double mean;           // their mean
};

struct SpanFigures {
    uint8_t recording;      // the recording, 0-based
    uint32_t first;         // store index of the span's first sample
    uint32_t last;          // store index of its last sample (included), first <= last
    double seconds;         // time from the first to the last sample, s
    float capacity;         // capacity used over the span, mAh
    float energy;           // energy over the span, Wh
    double meanPower;       // mean of the samples' power, W
    float peakPower;        // the largest power of a sample, W
    ChannelSpanFigures channel[ChannelCount];
};

// The span from sample a to sample b of recording r (offsets from its first
// sample, both included, b before a swapped, both limited to the recording).
// False when r names no recording or an empty one.
bool ComputeSpanFigures(uint8_t r, uint32_t a, uint32_t b, SpanFigures* figures);

// The offsets of the first and the last sample of recording r whose times lie
// within fromSeconds..toSeconds, both included (a bound < 0: the recording's
// start or end). False when no sample lies there.
bool SamplesWithin(uint8_t r, double fromSeconds, double toSeconds, uint32_t* a, uint32_t* b);
