// The minimum and the maximum of every pixel column, so that a peak of a
// single sample shows at any zoom, and the sample points once zoomed in.
#include "views/analysis.h"

#include "model/channels.h"

#include <algorithm>
#include <cmath>

namespace {

struct ColumnMap {
    double fromMs;
    double perPixel;  // columns per ms
};

double ColumnOf(const ColumnMap& map, uint32_t timeMs) { return ((double)timeMs - map.fromMs) * map.perPixel; }

// Widens a column by a run of values.
void Merge(EnvelopeColumn& column, int32_t low, int32_t high) {
    if (!column.filled) {
        column = EnvelopeColumn{low, high, true};
        return;
    }
    if (low < column.low) column.low = low;
    if (high > column.high) column.high = high;
}

template <int c>
void FillColumns(const Sample* samples, uint32_t first, uint32_t end, const ColumnMap& map, int columns,
                 EnvelopeColumn* out) {
    const ChannelSpec& spec = channelTable[c];
    // The samples of one column follow each other: their run is kept in
    // registers and merged into the column once it ends.
    long run = -1;
    int32_t low = 0, high = 0;
    for (uint32_t i = first; i < end; i++) {
        const Sample& s = samples[i];
        int32_t v = (int32_t)ChannelValue(s, spec);
        if (v == -1000 && ChannelInputOf(c, SampleSensorFlags(s)).noValueMarker) continue;
        // The samples in view lie at or right of column 0: adding a half
        // and cutting rounds as lround would, without its call.
        double at = ColumnOf(map, SampleTimeMs(s));
        long x = at > 0 ? (long)(at + 0.5) : 0;
        if (x >= columns) x = columns - 1;
        if (x != run) {
            if (run >= 0) Merge(out[run], low, high);
            run = x;
            low = high = v;
            continue;
        }
        if (v < low) low = v;
        if (v > high) high = v;
    }
    if (run >= 0) Merge(out[run], low, high);
}

typedef void (*FillFunction)(const Sample*, uint32_t, uint32_t, const ColumnMap&, int, EnvelopeColumn*);
const FillFunction fillColumns[ChannelCount] = {FillColumns<0>, FillColumns<1>, FillColumns<2>, FillColumns<3>,
                                                FillColumns<4>, FillColumns<5>, FillColumns<6>, FillColumns<7>};

}  // namespace

uint32_t FirstAtOrAfter(const Sample* samples, uint32_t count, double timeMs) {
    uint32_t low = 0, high = count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        if ((double)SampleTimeMs(samples[middle]) < timeMs) low = middle + 1;
        else high = middle;
    }
    return low;
}

void BuildEnvelope(const Sample* samples, uint32_t count, int c, double fromMs, double toMs, int columns,
                   Envelope* envelope) {
    Envelope& e = *envelope;
    e.columns.clear();
    e.points.clear();
    e.byPoints = false;
    if (c < 0 || c >= ChannelCount || columns < 1 || count == 0 || !samples) return;
    if (toMs < fromMs) std::swap(fromMs, toMs);
    ColumnMap map{fromMs, toMs > fromMs ? (double)(columns - 1) / (toMs - fromMs) : 0.0};
    uint32_t first = FirstAtOrAfter(samples, count, fromMs);
    uint32_t end = FirstAtOrAfter(samples, count, std::nextafter(toMs, toMs + 1.0));
    if (end < first) end = first;
    if (end - first >= (uint32_t)columns) {
        e.columns.assign((size_t)columns, EnvelopeColumn{0, 0, false});
        fillColumns[c](samples, first, end, map, columns, e.columns.data());
        return;
    }
    // Zoomed in: the lines run on to the samples just outside the view.
    e.byPoints = true;
    uint32_t from = first > 0 ? first - 1 : 0;
    uint32_t to = end < count ? end + 1 : count;
    const ChannelSpec& spec = channelTable[c];
    for (uint32_t i = from; i < to; i++) {
        const Sample& s = samples[i];
        int32_t v = (int32_t)ChannelValue(s, spec);
        bool hasValue = !(v == -1000 && ChannelInputOf(c, SampleSensorFlags(s)).noValueMarker);
        e.points.push_back(EnvelopePoint{ColumnOf(map, SampleTimeMs(s)), v, hasValue});
    }
}
