// The analysis picture. Every size is laid out from the text widths of the
// carried face, so a window, a PNG and an SVG of one state agree to the pixel
// on every backend.
#include "views/analysis_view.h"

#include "model/format.h"
#include "model/span.h"
#include "platform/truetype_text.h"
#include "settings/settings.h"
#include "views/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cwchar>
#include <utility>

namespace {

const Color Black = 0x000000, White = 0xFFFFFF, GridColor = 0xD8D8D8, HeaderBack = 0xE8E8E8, HiddenText = 0x909090;
const Color PowerColor = MakeColor(230, 120, 0), CapacityColor = MakeColor(90, 40, 160);
const Color CursorColor[2] = {MakeColor(0, 0, 0), MakeColor(200, 0, 0)};
// Gap is the margin in pixels between the window's edge, the legend, the plot and the table.
// CursorReach is how many pixels from a cursor's column a press still finds that cursor.
enum : int { Gap = 6, TickLength = 4, TableColumns = 7, CursorReach = 4 };

// ---------------------------------------------------------------------------
// The recording's samples and the curves derived from them

const Sample* SamplesOf(uint8_t r, uint32_t* count) {
    *count = r < recordingIndex.recordingCount ? RecordingSampleCount(r) : 0;
    // A recording number out of range, or an empty recording, gives null with count 0. Otherwise
    // the pointer is into the shared sample store at the recording's first sample.
    return *count ? &sampleStore.samples[recordingIndex.firstSample[r]] : nullptr;
}

// The sample nearest to a time; the earlier of two as near.
uint32_t NearestSample(const Sample* samples, uint32_t count, double ms) {
    // Requires count > 0. Past the last sample the result is the last sample. Otherwise the sample
    // before the first one at or after ms wins ties: samples at 100 and 200 ms with ms 150 give
    // the one at 100.
    uint32_t low = FirstAtOrAfter(samples, count, ms);
    if (low >= count) return count - 1;
    if (low > 0 && ms - SampleTimeMs(samples[low - 1]) <= SampleTimeMs(samples[low]) - ms) return low - 1;
    return low;
}

// Requires r to be a recording that has at least one sample.
const Sample& FirstSampleOf(uint8_t r) { return sampleStore.samples[recordingIndex.firstSample[r]]; }

// Power (W) and the capacity used so far (mAh) per sample, as the CSV's
// columns compute them.
struct DerivedSeries {
    std::vector<float> power, capacity;
};
// Power is volts × amperes at each sample. Capacity is the running integral of current over the
// sample times, kept in `charge` and handed to NextIntegral with the conversion to mAh.
DerivedSeries DeriveSeries(const Sample* samples, uint32_t count) {
    DerivedSeries d;
    d.power.resize(count);
    d.capacity.resize(count);
    IntegralRun charge{NoPreviousTime, 0.0f};
    for (uint32_t i = 0; i < count; i++) {
        float t = SampleSeconds(samples[i]), current = SampleAmperes(samples[i]);
        d.power[i] = SampleVolts(samples[i]) * current;
        d.capacity[i] = NextIntegral(charge, t, current, AmpereSecondsPerMah);
    }
    return d;
}

bool CurveShown(const AnalysisState& s, int curve) { return s.shownCurves & (1u << curve); }
bool NeedsDerived(const AnalysisState& s) { return CurveShown(s, PowerCurve) || CurveShown(s, CapacityCurve); }

// The derived series of the recording [0] and of the overlay [1], made once
// per picture; empty when no derived curve is shown.
struct Derived {
    DerivedSeries of[2];
};

const Sample* OverlaySamples(const AnalysisState& s, uint32_t* count) {
    *count = 0;
    // There is no overlay when it is unset (negative), equal to the recording itself, or beyond
    // the uint8_t range.
    if (s.overlay < 0 || s.overlay == s.recording || s.overlay > 255) return nullptr;
    return SamplesOf((uint8_t)s.overlay, count);
}

// The series stay empty when neither power nor capacity is shown. BuildCurves, CurveExtents and
// BuildTable index them only when a derived curve is shown.
Derived DeriveFor(const AnalysisState& s) {
    Derived d;
    if (!NeedsDerived(s)) return d;
    uint32_t count = 0;
    if (const Sample* samples = SamplesOf(s.recording, &count)) d.of[0] = DeriveSeries(samples, count);
    if (const Sample* samples = OverlaySamples(s, &count)) d.of[1] = DeriveSeries(samples, count);
    return d;
}

const wchar_t* CurveLabel(uint8_t r, int curve) {
    if (curve == PowerCurve) return L"Leistung (W)";
    if (curve == CapacityCurve) return L"Kapazität (mAh)";
    const Sample& s = FirstSampleOf(r);
    // A channel's label depends on the analog 1 mode and the sensor flags of the recording's first
    // sample.
    return ChannelLabel(curve, LabelTable, SampleAnalog1Mode(s), SampleSensorFlags(s));
}

const wchar_t* CurveUnit(uint8_t r, int curve) {
    if (curve == PowerCurve) return L"(W)";
    if (curve == CapacityCurve) return L"(mAh)";
    const wchar_t* unit = ChannelUnit(curve, FirstSampleOf(r));
    // A channel without a unit gets the empty string, so GroupAxes puts all such curves on one
    // axis.
    return unit ? unit : L"";
}

Color CurveColor(int curve) {
    if (curve == PowerCurve) return PowerColor;
    if (curve == CapacityCurve) return CapacityColor;
    return PaletteColor(viewSettings.colorIndex[curve]);
}

// Halfway to the plot's background: the overlaid recording.
Color Lighter(Color c) {
    // Each 8-bit colour channel is averaged with the plot background's: 200 against 250 gives 225.
    Color out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned v = (c >> shift) & 0xFFu, b = (PlotBackground >> shift) & 0xFFu;
        out |= ((v + b) / 2) << shift;
    }
    return out;
}

// ---------------------------------------------------------------------------
// A curve's column minima and maxima in its own unit

struct CurveColumns {
    bool byPoints = false;
    std::vector<double> low, high;   // per column; NaN where the column is empty
    std::vector<double> x, value;    // points; NaN value where the line breaks
};

// Raw envelope values are multiplied by unit to get the curve's own unit. Empty columns and break
// points become NaN, which AddCurve reads as gaps in the line.
void FromEnvelope(const Envelope& e, double unit, CurveColumns* out) {
    out->byPoints = e.byPoints;
    if (!e.byPoints) {
        out->low.resize(e.columns.size());
        out->high.resize(e.columns.size());
        for (size_t i = 0; i < e.columns.size(); i++) {
            const EnvelopeColumn& c = e.columns[i];
            out->low[i] = c.filled ? c.low * unit : NAN;
            out->high[i] = c.filled ? c.high * unit : NAN;
        }
        return;
    }
    for (const EnvelopePoint& p : e.points) {
        out->x.push_back(p.x);
        out->value.push_back(p.hasValue ? p.value * unit : NAN);
    }
}

// The same for a derived series: the samples nearest a column are its own.
void SeriesColumns(const Sample* samples, uint32_t count, const std::vector<float>& values, double fromMs, double toMs,
                   int columns, CurveColumns* out) {
    // Makes the same choice as BuildEnvelope for a derived series. end is the first sample
    // strictly after toMs, since nextafter steps just past toMs.
    uint32_t first = FirstAtOrAfter(samples, count, fromMs);
    uint32_t end = FirstAtOrAfter(samples, count, std::nextafter(toMs, toMs + 1.0));
    // Columns per millisecond. A view of zero length maps every sample to column 0.
    double perPixel = toMs > fromMs ? (columns - 1) / (toMs - fromMs) : 0.0;
    // With at least one sample per column, each column keeps the minimum and maximum of its
    // samples. With fewer samples, points are kept instead.
    if (end > first && end - first >= (uint32_t)columns) {
        out->low.assign((size_t)columns, NAN);
        out->high.assign((size_t)columns, NAN);
        for (uint32_t i = first; i < end; i++) {
            // In view the column is never left of 0: adding a half and
            // cutting rounds as lround would, without its call.
            double at = ((double)SampleTimeMs(samples[i]) - fromMs) * perPixel;
            // Clamped to the last column, because rounding can reach one column past it.
            long x = std::min(at > 0 ? (long)(at + 0.5) : 0L, (long)columns - 1);
            double v = values[i];
            if (std::isnan(out->low[(size_t)x]) || v < out->low[(size_t)x]) out->low[(size_t)x] = v;
            if (std::isnan(out->high[(size_t)x]) || v > out->high[(size_t)x]) out->high[(size_t)x] = v;
        }
        return;
    }
    out->byPoints = true;
    // The points include one sample beyond each edge where one exists, so lines run on to the
    // plot's sides. AddCurve cuts them there.
    for (uint32_t i = first > 0 ? first - 1 : 0; i < std::min(count, end + 1); i++) {
        out->x.push_back(((double)SampleTimeMs(samples[i]) - fromMs) * perPixel);
        out->value.push_back(values[i]);
    }
}

struct CurveSet {
    int curve;
    bool overlay;
    CurveColumns columns;
};

// Every curve shown, of the recording and of the overlay.
std::vector<CurveSet> BuildCurves(const AnalysisState& s, const Derived& derived, int columns) {
    std::vector<CurveSet> sets;
    uint32_t count = 0;
    const Sample* samples = SamplesOf(s.recording, &count);
    if (!samples) return sets;
    double fromMs = s.fromSeconds * 1000.0, toMs = s.toSeconds * 1000.0;
    for (int pass = 0; pass < 2; pass++) {
        const Sample* data = samples;
        uint32_t n = count;
        double shift = 0;
        if (pass == 1) {
            data = OverlaySamples(s, &n);
            if (!data) break;
            // The overlay's window is the view moved by the difference of the two first sample
            // times. Its start therefore lines up with the recording's start.
            shift = (double)SampleTimeMs(data[0]) - SampleTimeMs(samples[0]);
        }
        Envelope e;
        // The first sample's sensor flags set the units for every sample of this pass.
        uint8_t flags = SampleSensorFlags(data[0]);
        for (int k = 0; k < AnalysisCurveCount; k++) {
            if (!CurveShown(s, k)) continue;
            CurveSet set{k, pass == 1, {}};
            // Curves below ChannelCount are channels and come from the envelope. The others are
            // power and capacity, which come from the derived series.
            if (k < ChannelCount) {
                BuildEnvelope(data, n, k, fromMs + shift, toMs + shift, columns, &e);
                FromEnvelope(e, ChannelUnitValue(k, flags), &set.columns);
            } else {
                SeriesColumns(data, n, k == PowerCurve ? derived.of[pass].power : derived.of[pass].capacity, fromMs + shift, toMs + shift,
                              columns, &set.columns);
            }
            sets.push_back(std::move(set));
        }
    }
    return sets;
}

// One channel of a sample into its range; with a constant channel the
// compiler reads the field straight, as the envelope's passes do.
template <int c>
inline void Take(const Sample& sample, uint16_t shown, int64_t* low, int64_t* high) {
    if (!(shown & (1u << c))) return;
    int64_t v = ChannelValue(sample, channelTable[c]);
    // A raw -1000 is skipped only where the channel's input, for these sensor flags, uses it as
    // the no-value marker.
    if (v == -1000 && ChannelInputOf(c, SampleSensorFlags(sample)).noValueMarker) return;
    if (v < low[c]) low[c] = v;
    if (v > high[c]) high[c] = v;
}

// The fold expression calls Take once for each channel index, each with its index as a
// compile-time constant.
template <int... c>
inline void TakeAll(const Sample& sample, uint16_t shown, int64_t* low, int64_t* high, std::integer_sequence<int, c...>) {
    (Take<c>(sample, shown, low, high), ...);
}

// What each curve shown has in view, in its own unit, in one pass over the
// samples for all channels; the samples just beyond the edges count when
// none lies in view, as the lines run on to them.
void CurveExtents(const AnalysisState& s, const Derived& derived, double low[AnalysisCurveCount],
                  double high[AnalysisCurveCount]) {
    std::fill(low, low + AnalysisCurveCount, INFINITY);
    std::fill(high, high + AnalysisCurveCount, -INFINITY);
    uint32_t count = 0;
    const Sample* samples = SamplesOf(s.recording, &count);
    if (!samples) return;
    for (int pass = 0; pass < 2; pass++) {
        const Sample* data = samples;
        uint32_t n = count;
        double shift = 0;
        if (pass == 1) {
            data = OverlaySamples(s, &n);
            if (!data) break;
            shift = (double)SampleTimeMs(data[0]) - SampleTimeMs(samples[0]);
        }
        double fromMs = s.fromSeconds * 1000.0 + shift, toMs = s.toSeconds * 1000.0 + shift;
        // The nearest samples to the two edges bound the scan. Then each edge sample moves inward
        // if it lies outside the view, unless that would leave none. Example: samples at 0, 1000
        // and 2000 ms with a view of 900..1900 keep only the one at 1000. A view of 1100..1200
        // also keeps the one at 1000, as the only sample near.
        uint32_t first = NearestSample(data, n, fromMs), end = NearestSample(data, n, toMs) + 1;
        if (SampleTimeMs(data[first]) < fromMs && first + 1 < end) first++;
        if (SampleTimeMs(data[end - 1]) > toMs && end - 1 > first) end--;
        double unit[ChannelCount];
        int64_t rawLow[ChannelCount], rawHigh[ChannelCount];
        for (int c = 0; c < ChannelCount; c++) {
            unit[c] = ChannelUnitValue(c, SampleSensorFlags(data[0]));
            rawLow[c] = INT64_MAX;
            rawHigh[c] = INT64_MIN;
        }
        for (uint32_t i = first; i < end; i++) {
            TakeAll(data[i], s.shownCurves, rawLow, rawHigh, std::make_integer_sequence<int, ChannelCount>{});
        }
        for (int c = 0; c < ChannelCount; c++) {
            // A channel that is not shown, or has no value in the range, leaves its extent
            // unchanged.
            if (rawLow[c] > rawHigh[c]) continue;
            low[c] = std::min(low[c], rawLow[c] * unit[c]);
            high[c] = std::max(high[c], rawHigh[c] * unit[c]);
        }
        if (NeedsDerived(s)) {
            for (int k : {PowerCurve, CapacityCurve}) {
                const std::vector<float>& v = k == PowerCurve ? derived.of[pass].power : derived.of[pass].capacity;
                // The derived series have one value per sample of their recording, so the same
                // indices apply.
                for (uint32_t i = first; i < end; i++) {
                    low[k] = std::min(low[k], (double)v[i]);
                    high[k] = std::max(high[k], (double)v[i]);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Value axes: one per unit

struct ValueAxis {
    std::wstring unit;
    uint16_t curves;  // bit k: curve k is drawn against it
    AxisTicks ticks;
    int width;        // of its labels
    int x;            // its line: the plot's edge for the first, then outwards
    bool left;
};

// Curves share an axis exactly when their unit strings are equal. The axes come in the order of
// each unit's first curve.
std::vector<ValueAxis> GroupAxes(const AnalysisState& s) {
    std::vector<ValueAxis> axes;
    for (int k = 0; k < AnalysisCurveCount; k++) {
        if (!CurveShown(s, k)) continue;
        std::wstring unit = CurveUnit(s.recording, k);
        size_t g = 0;
        while (g < axes.size() && axes[g].unit != unit) g++;
        if (g == axes.size()) axes.push_back(ValueAxis{unit, 0, {}, 0, 0, true});
        axes[g].curves = (uint16_t)(axes[g].curves | (1u << k));
    }
    return axes;
}

// Returns the finest resolution among an axis's curves, with 0.01 for the derived curves. An axis
// with no curves would stay at 1e9, but GroupAxes makes no empty axis.
double ResolutionOf(uint8_t r, uint16_t curves) {
    double resolution = 1e9;
    for (int k = 0; k < AnalysisCurveCount; k++) {
        if (!(curves & (1u << k))) continue;
        resolution = std::min(resolution, k < ChannelCount ? ChannelUnitValue(k, SampleSensorFlags(FirstSampleOf(r))) : 0.01);
    }
    return resolution;
}

// ---------------------------------------------------------------------------
// The table

struct TableCells {
    std::vector<std::vector<std::wstring>> rows;
    int headerRow;   // the row of column names
    int firstTotal;  // the first row of the totals
};

std::wstring Text(const FieldText& t) { return t.text; }

std::wstring Number(double v, int decimals) {
    wchar_t t[32];
    // Values that would round to zero are printed as 0, so no "-0.00" appears: -0.004 with two
    // decimals prints 0.00.
    std::swprintf(t, 32, L"%.*f", decimals, std::fabs(v) < 0.5 * std::pow(10.0, -decimals) ? 0.0 : v);
    return t;
}

std::wstring Elapsed(double seconds) {
    wchar_t t[AxisTextCapacity];
    FormatElapsed(t, AxisTextCapacity, seconds, true);
    return t;
}

// The offsets of the span: A..B, else what is in view.
bool SpanOf(const AnalysisState& s, uint32_t* a, uint32_t* b) {
    uint32_t count = 0;
    if (!SamplesOf(s.recording, &count)) return false;
    if (s.hasCursorA && s.hasCursorB) {
        *a = std::min(s.cursorA, count - 1);
        *b = std::min(s.cursorB, count - 1);
        if (*b < *a) std::swap(*a, *b);
        return true;
    }
    if (SamplesWithin(s.recording, std::max(0.0, s.fromSeconds), std::max(0.0, s.toSeconds), a, b)) return true;
    *a = 0;
    *b = count - 1;
    return true;
}

// Requires a ≤ b, both within v. Fills start, end, difference, minimum, maximum and mean, each
// with two decimals.
void DerivedRow(const std::wstring& label, const std::vector<float>& v, uint32_t a, uint32_t b,
                std::vector<std::wstring>* row) {
    double low = v[a], high = v[a], sum = 0;
    for (uint32_t i = a; i <= b; i++) {
        low = std::min(low, (double)v[i]);
        high = std::max(high, (double)v[i]);
        sum += v[i];
    }
    *row = {label, Number(v[a], 2), Number(v[b], 2), Number((double)v[b] - v[a], 2), Number(low, 2), Number(high, 2),
            Number(sum / (b - a + 1), 2)};
}

TableCells BuildTable(const AnalysisState& s, const Derived& derived) {
    TableCells t{};
    uint32_t a = 0, b = 0;
    SpanFigures f{};
    // If the span cannot be computed, the table is empty, with headerRow and firstTotal at 0.
    if (!SpanOf(s, &a, &b) || !ComputeSpanFigures(s.recording, a, b, &f)) return t;
    bool cursors = s.hasCursorA && s.hasCursorB;
    double ta = AnalysisSampleSeconds(s, a), tb = AnalysisSampleSeconds(s, b);
    t.rows.push_back({cursors ? L"Zeit A" : L"Anfang", Elapsed(ta)});
    t.rows.push_back({cursors ? L"Zeit B" : L"Ende", Elapsed(tb)});
    t.rows.push_back({L"Δt", Elapsed(tb - ta)});
    // The header's row number is kept so that painting can shade it and leave space above it.
    t.headerRow = (int)t.rows.size();
    t.rows.push_back({L"Kanal", cursors ? L"A" : L"Anfang", cursors ? L"B" : L"Ende", cursors ? L"B − A" : L"Differenz",
                      L"Min", L"Max", L"Mittel"});
    SpanChannelRow rows[ChannelCount];
    SpanChannelRows(f, rows);
    for (int c = 0; c < ChannelCount; c++) {
        if (!CurveShown(s, c)) continue;
        const SpanChannelRow& r = rows[c];
        t.rows.push_back({r.label, Text(r.atFirst), Text(r.atLast), Text(r.difference), Text(r.minimum), Text(r.maximum),
                          Text(r.mean)});
    }
    if (NeedsDerived(s)) {
        const DerivedSeries& d = derived.of[0];
        for (int k : {PowerCurve, CapacityCurve}) {
            if (!CurveShown(s, k)) continue;
            t.rows.emplace_back();
            DerivedRow(CurveLabel(s.recording, k), k == PowerCurve ? d.power : d.capacity, a, b, &t.rows.back());
        }
    }
    // The first total's row number is kept so that painting can leave space above it.
    t.firstTotal = (int)t.rows.size();
    SpanTotalRow totals[SpanTotalCount];
    SpanTotalRows(f, totals);
    // The totals start at TotalCapacity, leaving out the seconds total, which the Δt row above
    // already gives.
    for (int i = TotalCapacity; i < SpanTotalCount; i++) t.rows.push_back({totals[i].label, Text(totals[i].value)});
    return t;
}

struct TableGeometry {
    int column[TableColumns];  // widths
    int width;
};

TableGeometry MeasureTable(const TableCells& t, int cell) {
    TableGeometry g{};
    int pad = cell / 3 + 3;
    for (const auto& row : t.rows) {
        // A label and value line (times, totals) spans the numbers' columns
        // only with its value: the first column must hold its label.
        for (size_t i = 0; i < row.size() && i < TableColumns; i++) {
            // Each column is as wide as its widest cell plus padding. Rows with fewer cells leave
            // the later columns as they are.
            g.column[i] = std::max(g.column[i], TrueTypeTextWidth(cell, false, row[i].c_str()) + pad);
        }
    }
    for (int w : g.column) g.width += w;
    return g;
}

int TextWidth(int cell, const wchar_t* text) { return TrueTypeTextWidth(cell, false, text); }

// ---------------------------------------------------------------------------
// Picture items

void Fill(PlotPicture& p, Rect box, Color color) {
    PlotItem item{};
    item.kind = PlotFill;
    item.color = color;
    item.box = box;
    p.items.push_back(std::move(item));
}

void Line(PlotPicture& p, Color color, std::vector<Point> points) {
    // Fewer than two points draw nothing.
    if (points.size() < 2) return;
    PlotItem item{};
    item.kind = PlotLine;
    item.color = color;
    item.points = std::move(points);
    p.items.push_back(std::move(item));
}

void Text(PlotPicture& p, int x, int y, TextAlign align, int cell, Color color, Color back, std::wstring text) {
    PlotItem item{};
    item.kind = PlotText;
    item.x = x;
    item.y = y;
    item.align = align;
    item.fontHeight = cell;
    item.color = color;
    item.back = back;
    item.text = std::move(text);
    p.items.push_back(std::move(item));
}

// From the unit line's top to the plot's.
int UnitLine(int cell) { return cell + cell / 2 + 2; }

// The text cell height follows the window size, clamped to 11..18 pixels. Width 1600 and height
// 900 give min(20, 16) = 16.
int CellOf(int width, int height) { return std::clamp(std::min(height / 45, width / 100), 11, 18); }

// A curve's polylines within the plot: per column a stroke from its maximum
// to its minimum and on to the next column's, or lines through the samples.
void AddCurve(PlotPicture& p, const Rect& plot, const AxisTicks& axis, const CurveColumns& c, Color color) {
    int rows = plot.bottom - plot.top;
    // Maps a value to a row, clamped inside the plot, so values off the axis draw on its edge.
    auto rowOf = [&](double v) { return plot.top + std::clamp(ValuePixel(axis, v, rows), 0, rows - 1); };
    std::vector<Point> run;
    auto flush = [&]() {
        // Line needs two points, so the last point of each run is extended one pixel to the right.
        // A run of one point still shows.
        if (run.size() == 1) run.push_back(Point{run[0].x + 1, run[0].y});
        else if (!run.empty()) run.push_back(Point{run.back().x + 1, run.back().y});
        Line(p, color, std::move(run));
        run.clear();
    };
    auto add = [&](Point q) {
        // A point equal to the one before it is not added again.
        if (run.empty() || run.back().x != q.x || run.back().y != q.y) run.push_back(q);
    };
    if (!c.byPoints) {
        // Each column's stroke starts where the one before ended and ends on
        // the side nearer the next column, so the join stays in the column
        // and a spike of one column never leans into its neighbour.
        int exit = 0;
        for (size_t i = 0; i < c.low.size(); i++) {
            if (std::isnan(c.low[i])) {
                flush();
                continue;
            }
            int x = plot.left + (int)i, top = rowOf(c.high[i]), bottom = rowOf(c.low[i]);
            int entry = run.empty() ? top : exit;
            top = std::min(top, entry);
            bottom = std::max(bottom, entry);
            bool endAtTop = false;
            if (i + 1 < c.low.size() && !std::isnan(c.low[i + 1])) {
                // The middle row of the next column decides which end of this column's stroke lies
                // nearer to it.
                int next = (rowOf(c.high[i + 1]) + rowOf(c.low[i + 1])) / 2;
                endAtTop = std::abs(next - top) < std::abs(next - bottom);
            }
            add(Point{x, entry});
            add(Point{x, endAtTop ? bottom : top});
            add(Point{x, endAtTop ? top : bottom});
            exit = endAtTop ? top : bottom;
        }
        flush();
        return;
    }
    // The last column of the plot, counted from its left edge.
    double right = plot.right - plot.left - 1;
    for (size_t i = 0; i < c.x.size(); i++) {
        if (std::isnan(c.value[i])) {
            flush();
            continue;
        }
        double x = c.x[i], v = c.value[i];
        // A neighbour beyond an edge: the line is cut where it crosses it.
        if (x < 0 || x > right) {
            bool hasNext = i + 1 < c.x.size() && !std::isnan(c.value[i + 1]);
            bool hasPrevious = i > 0 && !std::isnan(c.value[i - 1]);
            size_t j = x < 0 ? i + 1 : i - 1;
            // A point outside the plot is skipped when it has no valued neighbour inside, or when
            // its neighbour has the same x, where the interpolation would divide by zero.
            if ((x < 0 && !hasNext) || (x > right && !hasPrevious) || c.x[j] == x) continue;
            double edge = x < 0 ? 0 : right;
            // Linear interpolation to the edge: x -3 with value 10 and a neighbour at x 2 with
            // value 20 gives 16 at x 0.
            v = v + (c.value[j] - v) * (edge - x) / (c.x[j] - x);
            x = edge;
        }
        add(Point{plot.left + (int)std::lround(x), rowOf(v)});
    }
    flush();
}


// Half-open: right and bottom lie outside.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The columns of time t on the plot, or -1 outside it.
int ColumnOfTime(const AnalysisState& s, const AnalysisLayout& l, double t) {
    int columns = l.plot.right - l.plot.left;
    double span = s.toSeconds - s.fromSeconds;
    // A tolerance of 1e-9 s admits times that lie just outside the view only through rounding.
    if (span <= 0 || t < s.fromSeconds - 1e-9 || t > s.toSeconds + 1e-9) return -1;
    // fromSeconds maps to the plot's first column and toSeconds to its last. A view of 0..10 s on
    // 101 columns puts 2.5 s at left + 25.
    return l.plot.left + (int)std::lround((t - s.fromSeconds) * (columns - 1) / span);
}

// The whole layout and the axes it sets out, shared by the picture and the
// hit tests.
struct Frame {
    Derived derived;
    AnalysisLayout layout;
    std::vector<ValueAxis> axes;
    TableCells table;
    TableGeometry tableSize;
    int timeGap;
};

// Lays out in order: derived series, then the table, whose width fixes its rectangle at the right.
// Then the legend, wrapped left of the table, and finally the axes, whose widths set the plot's
// left and right edges. The legend and the plot fill the space left of the table, so the table
// must be measured first.
Frame FrameOf(const AnalysisState& s, int width, int height) {
    Frame f{};
    AnalysisLayout& l = f.layout;
    l.width = width;
    l.height = height;
    l.cell = CellOf(width, height);
    int cell = l.cell;
    f.derived = DeriveFor(s);
    f.table = BuildTable(s, f.derived);
    f.tableSize = MeasureTable(f.table, cell);
    l.table = Rect{width - Gap - f.tableSize.width, Gap, width - Gap, height - Gap};
    // The legend: one entry per curve, wrapped onto as many lines as it takes.
    int x = Gap, y = Gap, right = l.table.left - 2 * Gap;
    uint32_t count = 0;
    bool any = SamplesOf(s.recording, &count) != nullptr;
    // The legend lists every curve, shown or hidden, but only when the recording has samples.
    for (int k = 0; any && k < AnalysisCurveCount; k++) {
        int w = cell + 4 + TextWidth(cell, CurveLabel(s.recording, k));
        // An entry that would pass the table wraps to a new line, unless it is the first on its
        // line.
        if (x > Gap && x + w > right) {
            x = Gap;
            y += cell + 2;
        }
        l.legend[l.legendCount++] = LegendEntry{k, Rect{x, y, x + w, y + cell}};
        x += w + cell;
    }
    // A line for the units and the cursors' letters above the plot, clear of
    // the top tick labels, which stand half a line above its edge.
    int plotTop = y + cell + Gap + UnitLine(cell);
    int plotBottom = height - Gap - 2 * cell;
    // Each axis spans what its curves have in view, as wide as its widest
    // label; the first lies on the plot's left, the second on its right,
    // and so on outwards.
    f.axes = GroupAxes(s);
    double lowest[AnalysisCurveCount], highest[AnalysisCurveCount];
    CurveExtents(s, f.derived, lowest, highest);
    int leftRoom = Gap, rightRoom = Gap;
    for (size_t g = 0; g < f.axes.size(); g++) {
        ValueAxis& a = f.axes[g];
        double low = INFINITY, high = -INFINITY;
        for (int k = 0; k < AnalysisCurveCount; k++) {
            // Combines the extents of all curves on this axis.
            if (a.curves & (1u << k)) low = std::min(low, lowest[k]), high = std::max(high, highest[k]);
        }
        // An axis with no values in view gets the range 0..0.
        if (!std::isfinite(low)) low = high = 0;
        // Adjacent value labels stay at least two lines apart.
        a.ticks = ValueAxisTicks(low, high, ResolutionOf(s.recording, a.curves), plotBottom - plotTop, 2 * cell + 4);
        // Even-numbered axes go on the left and odd-numbered ones on the right: axes 0 and 2 left,
        // 1 and 3 right.
        a.left = g % 2 == 0;
        a.width = TextWidth(cell, a.unit.c_str());
        for (int i = 0; i < a.ticks.count; i++) a.width = std::max(a.width, TextWidth(cell, a.ticks.tick[i].text));
        a.width += TickLength + cell / 2 + 2;
        (a.left ? leftRoom : rightRoom) += a.width;
    }
    l.plot = Rect{leftRoom, plotTop, l.table.left - Gap - rightRoom, plotBottom};
    // The plot keeps at least 16 columns, even when the axes and table leave less room.
    if (l.plot.right - l.plot.left < 16) l.plot.right = l.plot.left + 16;
    int leftAt = l.plot.left, rightAt = l.plot.right;
    for (ValueAxis& a : f.axes) {
        if (a.left) {
            // Left axes stand just left of the plot's first column and step outwards by their
            // widths. Right axes start at plot.right.
            a.x = leftAt - 1;
            leftAt -= a.width;
        } else {
            a.x = rightAt;
            rightAt += a.width;
        }
    }
    // Time ticks stay at least one label's width plus two cells apart.
    f.timeGap = TextWidth(cell, L"00:00.0") + 2 * cell;
    return f;
}

}  // namespace

// The shown curves start from the settings' channel choices, so power and capacity start hidden.
// The view spans the whole recording, or 0..0 when it is empty.
AnalysisState AnalysisStateOf(uint8_t r) {
    AnalysisState s{};
    s.recording = r;
    s.overlay = -1;
    for (int c = 0; c < ChannelCount; c++) {
        if (viewSettings.curveShown[c]) s.shownCurves = (uint16_t)(s.shownCurves | (1u << c));
    }
    uint32_t count = 0;
    if (const Sample* samples = SamplesOf(r, &count)) {
        s.fromSeconds = SampleTimeMs(samples[0]) / 1000.0;
        s.toSeconds = SampleTimeMs(samples[count - 1]) / 1000.0;
    }
    return s;
}

double AnalysisSampleSeconds(const AnalysisState& s, uint32_t offset) {
    uint32_t count = 0;
    const Sample* samples = SamplesOf(s.recording, &count);
    if (!samples) return 0;
    // An offset past the end is read as the last sample.
    return SampleTimeMs(samples[std::min(offset, count - 1)]) / 1000.0;
}

uint32_t AnalysisSampleNear(const AnalysisState& s, double seconds) {
    uint32_t count = 0;
    const Sample* samples = SamplesOf(s.recording, &count);
    return samples ? NearestSample(samples, count, seconds * 1000.0) : 0;
}

AnalysisLayout LayOutAnalysis(const AnalysisState& state, int width, int height) {
    // The whole frame, table and axes included, is built just for its layout.
    return FrameOf(state, width, height).layout;
}

std::vector<std::wstring> AnalysisTableLines(const AnalysisState& state) {
    std::vector<std::wstring> lines;
    for (const auto& row : BuildTable(state, DeriveFor(state)).rows) {
        std::wstring line;
        // The cells of each row are joined with tabs.
        for (size_t i = 0; i < row.size(); i++) line += (i ? L"\t" : L"") + row[i];
        lines.push_back(line);
    }
    return lines;
}

bool AnalysisSampleAt(const AnalysisState& s, const AnalysisLayout& l, int x, int y, uint32_t* offset) {
    uint32_t count = 0;
    const Sample* samples = SamplesOf(s.recording, &count);
    if (!samples || !Contains(l.plot, x, y)) return false;
    int columns = l.plot.right - l.plot.left;
    // Maps the column back to a time, the inverse of ColumnOfTime. max(1, …) keeps a one-column
    // plot from dividing by zero.
    double t = s.fromSeconds + (s.toSeconds - s.fromSeconds) * (x - l.plot.left) / std::max(1, columns - 1);
    *offset = NearestSample(samples, count, t * 1000.0);
    return true;
}

int AnalysisCursorColumn(const AnalysisState& s, const AnalysisLayout& l, int which) {
    bool set = which == 0 ? s.hasCursorA : s.hasCursorB;
    if (!set || s.recording >= recordingIndex.recordingCount) return -1;
    return ColumnOfTime(s, l, AnalysisSampleSeconds(s, which == 0 ? s.cursorA : s.cursorB));
}

int AnalysisCursorNear(const AnalysisState& s, const AnalysisLayout& l, int x, int y) {
    // A press counts from the unit line above the plot down to its bottom, and CursorReach pixels
    // to either side. The nearer cursor wins, and A wins a tie because the comparison is strict.
    if (y < l.plot.top - UnitLine(l.cell) || y >= l.plot.bottom || x < l.plot.left - CursorReach || x >= l.plot.right + CursorReach) {
        return -1;
    }
    int best = -1, distance = CursorReach + 1;
    for (int which = 0; which < 2; which++) {
        int column = AnalysisCursorColumn(s, l, which);
        if (column >= 0 && std::abs(column - x) < distance) {
            best = which;
            distance = std::abs(column - x);
        }
    }
    return best;
}

int AnalysisLegendAt(const AnalysisLayout& l, int x, int y) {
    for (int i = 0; i < l.legendCount; i++) {
        if (Contains(l.legend[i].box, x, y)) return l.legend[i].curve;
    }
    return -1;
}

bool BuildAnalysisPicture(const AnalysisState& s, int width, int height, PlotPicture* picture, std::wstring* problem) {
    uint32_t count = 0;
    if (!SamplesOf(s.recording, &count)) {
        *problem = s.recording < recordingIndex.recordingCount ? L"Die Aufzeichnung ist leer" : L"Diese Aufzeichnung gibt es nicht";
        return false;
    }
    *picture = PlotPicture{};
    PlotPicture& p = *picture;
    p.width = width;
    p.height = height;
    Frame f = FrameOf(s, width, height);
    const AnalysisLayout& l = f.layout;
    const Rect& plot = l.plot;
    int cell = l.cell, columns = plot.right - plot.left;
    p.plot = plot;
    p.firstSample = recordingIndex.firstSample[s.recording];
    p.endSample = p.firstSample + count;
    p.firstSeconds = s.fromSeconds;
    p.lastSeconds = s.toSeconds;
    // The ground around the plot and the plot's own, each pixel filled once.
    Fill(p, Rect{0, 0, width, plot.top}, White);
    Fill(p, Rect{0, plot.bottom, width, height}, White);
    Fill(p, Rect{0, plot.top, plot.left, plot.bottom}, White);
    Fill(p, Rect{plot.right, plot.top, width, plot.bottom}, White);
    Fill(p, plot, PlotBackground);

    std::vector<CurveSet> curves = BuildCurves(s, f.derived, columns);
    AxisTicks time = TimeAxisTicks(s.fromSeconds, s.toSeconds, columns, f.timeGap);

    // Grid: the time ticks and the first axis's values.
    for (int i = 0; i < time.count; i++) {
        int x = plot.left + time.tick[i].pixel;
        Line(p, GridColor, {Point{x, plot.top}, Point{x, plot.bottom}});
    }
    // Horizontal grid lines follow only the first axis's ticks.
    if (!f.axes.empty()) {
        for (int i = 0; i < f.axes[0].ticks.count; i++) {
            int y = plot.top + f.axes[0].ticks.tick[i].pixel;
            Line(p, GridColor, {Point{plot.left, y}, Point{plot.right, y}});
        }
    }
    // The overlay first, so the recording itself lies on top.
    for (int pass = 1; pass >= 0; pass--) {
        for (const CurveSet& c : curves) {
            if (c.overlay != (pass == 1)) continue;
            // Each curve's bit is set on exactly one axis, the one for its unit, so each curve is
            // drawn once.
            for (const ValueAxis& a : f.axes) {
                if (a.curves & (1u << c.curve)) {
                    AddCurve(p, plot, a.ticks, c.columns, c.overlay ? Lighter(CurveColor(c.curve)) : CurveColor(c.curve));
                }
            }
        }
    }
    // The plot's frame.
    Line(p, Black, {Point{plot.left - 1, plot.top - 1}, Point{plot.right, plot.top - 1}, Point{plot.right, plot.bottom},
                    Point{plot.left - 1, plot.bottom}, Point{plot.left - 1, plot.top - 1}});

    // Time axis.
    for (int i = 0; i < time.count; i++) {
        int x = plot.left + time.tick[i].pixel;
        Line(p, Black, {Point{x, plot.bottom}, Point{x, plot.bottom + TickLength}});
        int w = TextWidth(cell, time.tick[i].text);
        // Labels at the ends are aligned inward when centring them would push them more than Gap
        // past the plot's edge.
        TextAlign align = x - w / 2 < plot.left - Gap ? AlignLeft : x + w / 2 > plot.right + Gap ? AlignRight : AlignCenter;
        Text(p, x, plot.bottom + TickLength + 1, align, cell, Black, White, time.tick[i].text);
    }
    Text(p, plot.right, plot.bottom + TickLength + 1 + cell, AlignRight, cell, Black, White, L"Zeit (m:ss)");

    // Value axes, their labels in the colour of their first curve.
    for (const ValueAxis& a : f.axes) {
        int first = 0;
        while (!(a.curves & (1u << first))) first++;
        Color color = CurveColor(first);
        if (color == White || color == 0xFFFF00 || color == 0x00FFFF) color = Black;  // unreadable on white
        Line(p, Black, {Point{a.x, plot.top}, Point{a.x, plot.bottom}});
        for (int i = 0; i < a.ticks.count; i++) {
            int y = plot.top + a.ticks.tick[i].pixel;
            int end = a.left ? a.x - TickLength : a.x + TickLength + 1;
            Line(p, Black, {Point{a.x, y}, Point{end, y}});
            // Labels are centred on their tick but kept within half a line of the plot's top and
            // bottom.
            Text(p, a.left ? end - 1 : end + 1, std::clamp(y - cell / 2, plot.top - cell / 2, plot.bottom - cell / 2),
                 a.left ? AlignRight : AlignLeft, cell, color, White, a.ticks.tick[i].text);
        }
        Text(p, a.left ? a.x : a.x + 1, plot.top - UnitLine(cell), a.left ? AlignRight : AlignLeft, cell, color, White, a.unit);
    }

    // Legend: a mark in the curve's colour and its name; hidden curves grey.
    for (int i = 0; i < l.legendCount; i++) {
        const LegendEntry& e = l.legend[i];
        bool shown = CurveShown(s, e.curve);
        int mid = e.box.top + cell / 2;
        Color color = shown ? CurveColor(e.curve) : HiddenText;
        Fill(p, Rect{e.box.left, mid - 2, e.box.left + cell, mid + 2}, color);
        Text(p, e.box.left + cell + 4, e.box.top, AlignLeft, cell, shown ? Black : HiddenText, White,
             CurveLabel(s.recording, e.curve));
    }

    // Cursors: a line across the plot and the letter above it.
    for (int which = 0; which < 2; which++) {
        int x = AnalysisCursorColumn(s, l, which);
        if (x < 0) continue;
        Line(p, CursorColor[which], {Point{x, plot.top}, Point{x, plot.bottom}});
        Text(p, x, plot.top - UnitLine(cell), AlignCenter, cell, CursorColor[which], White, which == 0 ? L"A" : L"B");
    }

    // The table: numbers right-aligned in their columns; the header shaded.
    int y = l.table.top, pad = cell / 4 + 1;
    for (size_t r = 0; r < f.table.rows.size(); r++) {
        const auto& row = f.table.rows[r];
        bool header = (int)r == f.table.headerRow;
        // Half a line of space goes before the header and before the first total.
        if ((int)r == f.table.headerRow || (int)r == f.table.firstTotal) y += cell / 2;
        Color back = header ? HeaderBack : White;
        if (header) Fill(p, Rect{l.table.left, y, l.table.right, y + cell + 2}, HeaderBack);
        int x = l.table.left;
        for (size_t i = 0; i < row.size() && i < TableColumns; i++) {
            int w = f.tableSize.column[i];
            // The first column's text is left-aligned; every other column is right-aligned to its
            // cell's right edge less the padding.
            if (i == 0) Text(p, x + pad, y + 1, AlignLeft, cell, Black, back, row[i]);
            else Text(p, x + w - pad, y + 1, AlignRight, cell, Black, back, row[i]);
            x += w;
        }
        y += cell + 2;
    }
    return true;
}
