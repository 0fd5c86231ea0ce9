// The parts of the analysis of a flight that need no window: the table of a
// span as text, the axes' round steps, and the minimum and maximum of every
// pixel column. The analysis window draws with them and zeb-cli prints them.
#pragma once

#include "model/format.h"
#include "model/span.h"
#include "model/store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// The table of a span (views/span_table.cpp)

// One channel's row: its name as the Minimum / Maximum dialog gives it and
// its figures in the channel's own decimals with a decimal point; "%" where
// a sample has no value, and in min, max and mean when none of them has one.
struct SpanChannelRow {
    const wchar_t* label;
    FieldText atFirst;     // the value at the span's first sample (cursor A)
    FieldText atLast;      // at its last sample (cursor B)
    FieldText difference;  // last - first
    FieldText minimum;
    FieldText maximum;
    FieldText mean;
};
// The rows of the span's recording, in channel order. The analog rows are
// named by the recording's first sample as Minimum / Maximum names them.
void SpanChannelRows(const SpanFigures& f, SpanChannelRow rows[ChannelCount]);

// The span as a whole, each with its label.
enum SpanTotal { TotalSeconds, TotalCapacity, TotalEnergy, TotalMeanPower, TotalPeakPower, SpanTotalCount };
struct SpanTotalRow {
    const wchar_t* label;  // "Zeit (s)", "Kapazität (mAh)", ...
    FieldText value;       // three decimals for s and Wh, two as the CSV writes mAh and W
};
void SpanTotalRows(const SpanFigures& f, SpanTotalRow rows[SpanTotalCount]);
// The header and the lines of the table, tab-separated: one per channel (name,
// start, end, minimum, maximum, mean), then one per total (name, value).
std::vector<std::wstring> SpanTableLines(const SpanFigures& f);
// Why a part of recording r given in seconds holds no sample, with the
// recording's own first and last time.
std::wstring NoSampleWithinText(uint8_t r);

// ---------------------------------------------------------------------------
// Axes (views/axes.cpp)

enum : int { MaxAxisTicks = 64, AxisTextCapacity = 20 };

struct AxisTick {
    double value;                     // seconds or the value in its unit
    int pixel;                        // along the axis: time from the left, values from the top
    wchar_t text[AxisTextCapacity];  // the tick's label
};
struct AxisTicks {
    double step;     // between two ticks
    double low;      // the value at pixel length - 1 (value axis) or 0 (time axis)
    double high;     // the value at the other end
    int count;       // ticks held
    AxisTick tick[MaxAxisTicks];
};

// Elapsed time as m:ss, from an hour on as h:mm:ss, with tenths when asked.
void FormatElapsed(wchar_t* text, size_t capacity, double seconds, bool tenths);
// The ticks of a time axis from fromSeconds at pixel 0 to toSeconds at pixel
// length - 1: multiples of the smallest round step (0.1 s up to hours) whose
// ticks lie at least minGap pixels apart, labelled with tenths below a step
// of a second.
AxisTicks TimeAxisTicks(double fromSeconds, double toSeconds, int length, int minGap);
// A value axis over minimum..maximum, widened to whole steps of 1, 2 or 5
// times a power of ten, no finer than `resolution` (the channel's last
// decimal) and with ticks at least minGap pixels apart; low at the bottom
// (pixel length - 1), high at the top (pixel 0).
AxisTicks ValueAxisTicks(double minimum, double maximum, double resolution, int length, int minGap);
// The pixel of a value on an axis of `length` pixels.
int TimePixel(const AxisTicks& axis, double seconds, int length);
int ValuePixel(const AxisTicks& axis, double value, int length);

// One raw unit of channel c (ChannelValue, the envelope's values) in the
// channel's own unit as its axis reads it: 0.01 V, 0.1 m, 0.001 ms, 1 rpm.
// It is also the resolution of the channel's value axis.
double ChannelUnitValue(int c, uint8_t sensorFlags);

// The channels of a mask grouped by their unit: each group is one value axis
// (the two voltages share one, so do the temperatures).
struct AxisGroup {
    const wchar_t* unit;   // the graph's unit, "(V)", "(A)", ...
    uint8_t channelMask;   // bit c: channel c is drawn against this axis
};
// Units of the channels as `s` (the recording's first sample) gives them;
// returns the number of groups, in the order of their first channel.
int ValueAxisGroups(const Sample& s, uint8_t shownMask, AxisGroup groups[ChannelCount]);

// ---------------------------------------------------------------------------
// Minimum and maximum per pixel column (views/envelope.cpp)

struct EnvelopeColumn {
    int32_t low;   // the smallest value of the column's samples, raw units
    int32_t high;  // the largest
    bool filled;   // some sample of the column has a value
};
struct EnvelopePoint {
    double x;      // pixel column, may lie just outside 0..columns - 1
    int32_t value; // raw units
    bool hasValue; // false: the no-value marker, the line breaks there
};
struct Envelope {
    bool byPoints;                        // zoomed in: points, else columns
    std::vector<EnvelopeColumn> columns;  // one per pixel column
    std::vector<EnvelopePoint> points;    // the samples in view and one beyond each edge
};

// The first of `count` samples of one recording at or after timeMs (count
// when none), by halving: the samples of a recording come in time order.
uint32_t FirstAtOrAfter(const Sample* samples, uint32_t count, double timeMs);

// Channel c of `count` samples (one recording, in time order) between the
// times fromMs at column 0 and toMs at column columns - 1. With at least as
// many samples in view as columns, each column gets the minimum and the
// maximum of the samples nearest to it, so no single sample is lost;
// with fewer, the samples become points for lines. Takes time in the samples
// in view, plus a binary search for the first.
void BuildEnvelope(const Sample* samples, uint32_t count, int c, double fromMs, double toMs, int columns,
                   Envelope* envelope);
