// The analysis of a flight without a window: the figures of a span against
// hand-computed tables and against the CSV writer's own capacity column, the
// CSV file of a span, the axes' round steps and texts, and the per-column
// envelope that must keep a single-sample spike at every zoom.
#include "files/files.h"
#include "model/span.h"
#include "model/store.h"
#include "settings/settings.h"
#include "support/file_text.h"
#include "support/views_fixture.h"
#include "views/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string TestPath(const std::string& name) {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

std::wstring WidePath(const std::string& name) {
    std::string path = TestPath(name);
    return std::wstring(path.begin(), path.end());
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size()) {
        parts.push_back(text.substr(start, at - start));
    }
    parts.push_back(text.substr(start));
    return parts;
}

// The CSV file's lines after the header, without the last empty one.
std::vector<std::string> CsvLines(const std::string& name) {
    std::vector<std::string> lines = Split(ReadFileText(TestPath(name)), "\r\n");
    EXPECT_GE(lines.size(), 2u);
    if (lines.size() < 2) return {};
    return std::vector<std::string>(lines.begin() + 1, lines.end() - 1);
}

std::string Narrow(const wchar_t* text) {
    char utf8[256];
    WideToUtf8(text, utf8, (int)sizeof utf8);
    return utf8;
}

SpanFigures Span(uint8_t r, uint32_t a, uint32_t b) {
    SpanFigures f{};
    EXPECT_TRUE(ComputeSpanFigures(r, a, b, &f));
    return f;
}

SpanChannelRow Row(const SpanFigures& f, int c) {
    SpanChannelRow rows[ChannelCount];
    SpanChannelRows(f, rows);
    return rows[c];
}

// "first last difference min max mean" of one channel row.
std::string RowText(const SpanFigures& f, int c) {
    SpanChannelRow r = Row(f, c);
    return Narrow(r.atFirst.text) + " " + Narrow(r.atLast.text) + " " + Narrow(r.difference.text) + " " +
           Narrow(r.minimum.text) + " " + Narrow(r.maximum.text) + " " + Narrow(r.mean.text);
}

// "seconds capacity energy meanPower peakPower".
std::string TotalsText(const SpanFigures& f) {
    SpanTotalRow rows[SpanTotalCount];
    SpanTotalRows(f, rows);
    std::string text;
    for (const SpanTotalRow& r : rows) text += (text.empty() ? "" : " ") + Narrow(r.value.text);
    return text;
}

class Analysis : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LoadSettings(); }
    void SetUp() override {
        StartStore();
        appSettings.germanCsv = false;
    }
};

// ---------------------------------------------------------------------------
// Span figures

// A current ramp of 0..4 A at 10 V, 100 ms apart: 0.1 s x (1+2+3+4) A = 1 As
// = 0.2778 mAh and 10 Ws = 0.00278 Wh over the whole; power 0, 10, .. 40 W.
TEST_F(Analysis, SpanFiguresOfACurrentRamp) {
    AppendRecording(1, 5, [](int i, RecordValues& v) {
        v.voltage = 1000;
        v.current = 100 * i;
    });
    struct Case {
        uint32_t a, b;
        const char* current;  // first last difference min max mean
        const char* totals;   // seconds mAh Wh meanW peakW
    } cases[] = {
        {0, 4, "0.00 4.00 4.00 0.00 4.00 2.00", "0.400 0.28 0.003 20.00 40.00"},
        // B before A is the same span as A before B.
        {3, 1, "1.00 3.00 2.00 1.00 3.00 2.00", "0.200 0.14 0.001 20.00 30.00"},
        {1, 3, "1.00 3.00 2.00 1.00 3.00 2.00", "0.200 0.14 0.001 20.00 30.00"},
        // One sample: no time, nothing used; its own power is mean and peak.
        {2, 2, "2.00 2.00 0.00 2.00 2.00 2.00", "0.000 0.00 0.000 20.00 20.00"},
        // Ends past the recording stop at its last sample.
        {3, 900, "3.00 4.00 1.00 3.00 4.00 3.50", "0.100 0.11 0.001 35.00 40.00"},
    };
    for (const Case& c : cases) {
        SpanFigures f = Span(0, c.a, c.b);
        EXPECT_EQ(RowText(f, 2), c.current) << c.a << ".." << c.b;
        EXPECT_EQ(TotalsText(f), c.totals) << c.a << ".." << c.b;
        EXPECT_EQ(RowText(f, 1), "10.00 10.00 0.00 10.00 10.00 10.00");
    }
    SpanFigures whole = Span(0, 0, 4);
    EXPECT_NEAR(whole.capacity, 1.0 / 3.6, 1e-6);
    EXPECT_NEAR(whole.energy, 10.0 / 3600.0, 1e-7);
    EXPECT_EQ(whole.first, 0u);
    EXPECT_EQ(whole.last, 4u);
}

// A spike of one sample is the maximum and lifts the mean by its share; the
// figures stay within their own recording.
TEST_F(Analysis, SpikeOfOneSampleAndASecondRecording) {
    AppendRecording(1, 9, [](int i, RecordValues& v) {
        v.current = i == 4 ? 4000 : 100;
        v.voltage = i == 4 ? 950 : 1200;
        v.rpm = i == 4 ? 12000 : 3000;
        v.altitude = (int16_t)(-5 * i);
    });
    AppendRecording(2, 3, [](int i, RecordValues& v) { v.current = 5000 + i; });
    SpanFigures f = Span(0, 0, 8);
    EXPECT_EQ(RowText(f, 2), "1.00 1.00 0.00 1.00 40.00 5.33");
    EXPECT_EQ(RowText(f, 1), "12.00 12.00 0.00 9.50 12.00 11.72");
    EXPECT_EQ(RowText(f, 3), "3000 3000 0 3000 12000 4000");
    EXPECT_EQ(RowText(f, 4), "0.0 -4.0 -4.0 -4.0 0.0 -2.0");
    EXPECT_FLOAT_EQ(f.peakPower, 9.5f * 40.0f);
    // The step into the spike counts the spike's current: 0.1 s x 40 A.
    EXPECT_NEAR(f.capacity, (0.1 * 7 * 1 + 0.1 * 40) / 3.6, 1e-5);
    SpanFigures second = Span(1, 0, 99);
    EXPECT_EQ(second.first, 9u);
    EXPECT_EQ(second.last, 11u);
    EXPECT_EQ(RowText(second, 2), "50.00 50.02 0.02 50.00 50.02 50.01");
    SpanFigures none{};
    EXPECT_FALSE(ComputeSpanFigures(2, 0, 1, &none));
}

// The analog inputs' -1000 is no value: it is left out of minimum, maximum
// and mean, and an end without a value has no difference. In servo mode and
// for the internal temperature -1000 is a value like any other.
TEST_F(Analysis, NoValueMarkerOfTheAnalogChannels) {
    const int16_t a1[5] = {-1000, 200, -1000, 400, -1000};
    AppendRecording(1, 5, [&](int i, RecordValues& v) {
        v.analog[0] = a1[i];
        v.analog[1] = -1000;
        v.analog[2] = (int16_t)(i == 0 ? -1000 : 250);
    });
    SpanFigures f = Span(0, 0, 4);
    EXPECT_EQ(RowText(f, 5), "% % % 20.0 40.0 30.0");
    EXPECT_EQ(RowText(f, 6), "% % % % % %");
    EXPECT_EQ(RowText(f, 7), "% 25.0 % 25.0 25.0 25.0");
    EXPECT_EQ(RowText(Span(0, 1, 3), 5), "20.0 40.0 20.0 20.0 40.0 30.0");
    EXPECT_EQ(Narrow(Row(f, 6).label), "A2 Temp");

    StartStore();
    AppendRecording(1, 3, [](int i, RecordValues& v) {
        v.sensorFlags = 0xF0;
        v.analog[1] = (int16_t)(i == 1 ? -1000 : 1500);
        v.analog[2] = -1000;
    });
    f = Span(0, 0, 2);
    EXPECT_EQ(RowText(f, 6), "1.500 1.500 0.000 -1.000 1.500 0.667");
    EXPECT_EQ(RowText(f, 7), "-100.0 -100.0 0.0 -100.0 -100.0 -100.0");
    EXPECT_EQ(Narrow(Row(f, 6).label), "Servoimpuls (ms)");
}

// A recording of a single sample is a span of one sample, whatever is asked.
TEST_F(Analysis, RecordingOfOneSample) {
    AppendRecording(3, 1, [](int, RecordValues& v) {
        v.timeMs = 7250;
        v.voltage = 1110;
        v.current = -250;
        v.rxVoltage = 495;
    });
    for (uint32_t b : {0u, 1u, 65535u}) {
        SpanFigures f = Span(0, b, 0);
        EXPECT_EQ(RowText(f, 2), "-2.50 -2.50 0.00 -2.50 -2.50 -2.50");
        EXPECT_EQ(RowText(f, 0), "4.95 4.95 0.00 4.95 4.95 4.95");
        EXPECT_EQ(TotalsText(f), "0.000 0.00 0.000 -27.75 -27.75");
    }
}

// Over a recording the span's capacity is the last capacity of its CSV file,
// for the file of the recording alone and within the file of the whole store;
// for any part the last capacity of that part's file.
TEST_F(Analysis, CapacityIsTheCsvFilesLastCapacity) {
    // Irregular currents and a time step that is no round number, so that the
    // single-precision sum must be the CSV's to the last digit.
    for (uint8_t rec = 1; rec <= 3; rec++) {
        AppendRecording(rec, 700 * rec, [rec](int i, RecordValues& v) {
            v.timeMs = (uint32_t)i * 63u + rec;
            v.current = (int32_t)((i * 7919 + rec * 131) % 9000) - 300;
            v.voltage = (int16_t)(1680 - i / 7);
        });
    }
    ASSERT_TRUE(WriteCsvFile(WidePath("all.csv").c_str(), nullptr));
    std::vector<std::string> all = CsvLines("all.csv");
    ASSERT_EQ(all.size(), sampleStore.sampleCount);
    const int CapacityColumn = 7;
    struct Part {
        uint8_t r;
        uint32_t a, b;
    } parts[] = {{0, 0, 699}, {1, 0, 1399}, {2, 0, 2099}, {1, 17, 901}, {2, 2098, 5}};
    for (const Part& p : parts) {
        SpanFigures f = Span(p.r, p.a, p.b);
        SpanTotalRow totals[SpanTotalCount];
        SpanTotalRows(f, totals);
        ASSERT_TRUE(WriteCsvSamples(WidePath("part.csv").c_str(), nullptr, f.first, f.last + 1));
        std::vector<std::string> lines = CsvLines("part.csv");
        ASSERT_EQ(lines.size(), f.last - f.first + 1);
        EXPECT_EQ(Split(lines.back(), ";")[CapacityColumn], Narrow(totals[TotalCapacity].value.text)) << (int)p.r;
        if (p.a == 0 && f.last + 1 - f.first == RecordingSampleCount(p.r)) {
            EXPECT_EQ(Split(all[f.last], ";")[CapacityColumn], Narrow(totals[TotalCapacity].value.text)) << (int)p.r;
        }
    }
}

// ---------------------------------------------------------------------------
// The CSV file of a span

TEST_F(Analysis, CsvOfASpanIsTheWholeFilesLinesInItsFormat) {
    AppendRecording(1, 40, [](int i, RecordValues& v) { v.current = 300 + i; });
    AppendRecording(2, 25, [](int i, RecordValues& v) {
        v.current = 1000 - 9 * i;
        v.voltage = 1150;
        v.analog[0] = (int16_t)(i % 3 ? 215 : -1000);
    });
    for (bool german : {false, true}) {
        appSettings.germanCsv = german;
        ASSERT_TRUE(WriteCsvFile(WidePath("today.csv").c_str(), nullptr));
        ASSERT_TRUE(WriteCsvSamples(WidePath("span.csv").c_str(), nullptr, 0, sampleStore.sampleCount));
        std::string today = ReadFileText(TestPath("today.csv"));
        EXPECT_EQ(ReadFileText(TestPath("span.csv")), today);
        // The second recording alone: the header and its own lines, which
        // start their capacity again at 0 in the whole file too.
        ASSERT_TRUE(WriteCsvSamples(WidePath("second.csv").c_str(), nullptr, 40, 65));
        std::vector<std::string> whole = Split(today, "\r\n");
        std::string expected = whole[0] + "\r\n";
        for (int j = 41; j <= 65; j++) expected += whole[(size_t)j] + "\r\n";
        std::string second = ReadFileText(TestPath("second.csv"));
        EXPECT_EQ(second, expected);
        EXPECT_NE(second.find(german ? "11,50" : "11.50"), std::string::npos);
    }
    // A span that starts within a recording starts its capacity at 0.
    ASSERT_TRUE(WriteCsvSamples(WidePath("middle.csv").c_str(), nullptr, 10, 12));
    std::vector<std::string> middle = CsvLines("middle.csv");
    ASSERT_EQ(middle.size(), 2u);
    EXPECT_EQ(Split(middle[0], ";")[7], "0,00");
    EXPECT_EQ(Split(middle[0], ";")[0], "1,000");
}

// ---------------------------------------------------------------------------
// Axes

std::string TickTexts(const AxisTicks& axis) {
    std::string text;
    for (int i = 0; i < axis.count; i++) text += (i ? " " : "") + Narrow(axis.tick[i].text);
    return text;
}

TEST(Axes, ElapsedTimeReadsLikeAClock) {
    struct Case {
        double seconds;
        bool tenths;
        const char* text;
    } cases[] = {
        {0, false, "0:00"},       {59, false, "0:59"},         {61, false, "1:01"},        {3599, false, "59:59"},
        {3600, false, "1:00:00"}, {90061, false, "25:01:01"},  {12.4, true, "0:12.4"},     {59.96, true, "1:00.0"},
        {3599.96, true, "1:00:00.0"}, {0.06, true, "0:00.1"},  {-2.5, true, "-0:02.5"},
    };
    for (const Case& c : cases) {
        wchar_t text[AxisTextCapacity];
        FormatElapsed(text, AxisTextCapacity, c.seconds, c.tenths);
        EXPECT_EQ(Narrow(text), c.text) << c.seconds;
    }
}

TEST(Axes, TimeTicksTakeTheSmallestRoundStepThatFits) {
    struct Case {
        double from, to;
        int length, gap;
        double step;
        const char* texts;
    } cases[] = {
        {0, 3602, 1900, 80, 300,
         "0:00 5:00 10:00 15:00 20:00 25:00 30:00 35:00 40:00 45:00 50:00 55:00 1:00:00"},
        {0, 2, 800, 60, 0.2,
         "0:00.0 0:00.2 0:00.4 0:00.6 0:00.8 0:01.0 0:01.2 0:01.4 0:01.6 0:01.8 0:02.0"},
        {12.34, 12.95, 400, 50, 0.1, "0:12.4 0:12.5 0:12.6 0:12.7 0:12.8 0:12.9"},
        {100, 190, 600, 80, 15, "1:45 2:00 2:15 2:30 2:45 3:00"},
        {0, 7 * 3600, 800, 100, 3600,
         "0:00 1:00:00 2:00:00 3:00:00 4:00:00 5:00:00 6:00:00 7:00:00"},
        {0, 3 * 86400, 100, 80, 3 * 86400, "0:00 72:00:00"},
    };
    for (const Case& c : cases) {
        AxisTicks axis = TimeAxisTicks(c.from, c.to, c.length, c.gap);
        EXPECT_DOUBLE_EQ(axis.step, c.step) << c.from << ".." << c.to;
        EXPECT_EQ(TickTexts(axis), c.texts) << c.from << ".." << c.to;
        for (int i = 0; i < axis.count; i++) {
            EXPECT_EQ(axis.tick[i].pixel, TimePixel(axis, axis.tick[i].value, c.length));
            EXPECT_GE(axis.tick[i].pixel, 0);
            EXPECT_LT(axis.tick[i].pixel, c.length);
            if (i > 0) {
                EXPECT_GE(axis.tick[i].pixel - axis.tick[i - 1].pixel, c.gap - 1);
            }
        }
    }
    // The ends of the span lie on the first and the last pixel.
    AxisTicks axis = TimeAxisTicks(0, 3602, 1900, 80);
    EXPECT_EQ(TimePixel(axis, 0, 1900), 0);
    EXPECT_EQ(TimePixel(axis, 3602, 1900), 1899);
    // However small the gap, the ticks stay within the record and reach the end.
    for (double to : {1.0, 500.0, 7 * 3600.0, 40 * 86400.0}) {
        axis = TimeAxisTicks(0, to, 4000, 1);
        ASSERT_GE(axis.count, 2) << to;
        EXPECT_LE(axis.count, MaxAxisTicks) << to;
        EXPECT_GT(axis.tick[axis.count - 1].value + axis.step, to) << to;
        AxisTicks values = ValueAxisTicks(-to, to, 0.01, 4000, 1);
        EXPECT_LE(values.count, MaxAxisTicks) << to;
        EXPECT_DOUBLE_EQ(values.tick[values.count - 1].value, values.high) << to;
    }
    // A span of one sample: one tick at its time.
    axis = TimeAxisTicks(7.25, 7.25, 500, 60);
    ASSERT_EQ(axis.count, 1);
    EXPECT_EQ(Narrow(axis.tick[0].text), "0:07.3");
}

TEST(Axes, ValueTicksAreRoundValuesAtRoundSteps) {
    struct Case {
        double minimum, maximum, resolution;
        int length, gap;
        const char* texts;  // from the bottom up
    } cases[] = {
        {9.39, 12.61, 0.01, 400, 40, "9.0 9.5 10.0 10.5 11.0 11.5 12.0 12.5 13.0"},
        {-0.01, 29.89, 0.01, 300, 30, "-5 0 5 10 15 20 25 30"},
        {0, 8006, 1, 1000, 50,
         "0 500 1000 1500 2000 2500 3000 3500 4000 4500 5000 5500 6000 6500 7000 7500 8000 8500"},
        {0, 0, 0.1, 200, 30, "-0.1 0.0 0.1"},
        {12.45, 12.45, 0.01, 60, 20, "12.44 12.45 12.46"},
        {18.0, 55.2, 0.1, 500, 40, "15 20 25 30 35 40 45 50 55 60"},
        {-3275.7, 3276.3, 0.1, 200, 30, "-4000 -2000 0 2000 4000"},
    };
    for (const Case& c : cases) {
        AxisTicks axis = ValueAxisTicks(c.minimum, c.maximum, c.resolution, c.length, c.gap);
        EXPECT_EQ(TickTexts(axis), c.texts) << c.minimum << ".." << c.maximum;
        EXPECT_LE(axis.low, c.minimum);
        EXPECT_GE(axis.high, c.maximum);
        ASSERT_GE(axis.count, 2);
        EXPECT_EQ(axis.tick[0].pixel, c.length - 1);
        EXPECT_EQ(axis.tick[axis.count - 1].pixel, 0);
        for (int i = 1; i < axis.count; i++) EXPECT_GE(axis.tick[i - 1].pixel - axis.tick[i].pixel, c.gap - 1);
    }
}

TEST(Axes, OneValueAxisPerUnit) {
    Sample s{};
    auto groups = [&](uint8_t flags, uint8_t mask) {
        s.raw[RecSensorFlags] = flags;
        AxisGroup g[ChannelCount];
        int n = ValueAxisGroups(s, mask, g);
        std::string text;
        for (int i = 0; i < n; i++) text += (i ? " " : "") + Narrow(g[i].unit) + "=" + std::to_string(g[i].channelMask);
        return text;
    };
    EXPECT_EQ(groups(0xC0, 0xFF), "(V)=3 (A)=4 (UpM)=8 (m)=16 (C°)=224");
    EXPECT_EQ(groups(0x30, 0xFF), "(V)=3 (A)=4 (UpM)=8 (m)=16 (C°)=160 (ms)=64");
    EXPECT_EQ(groups(0, 0x86), "(V)=2 (A)=4 (C°)=128");
    EXPECT_EQ(groups(0, 0), "");
    // What one raw unit of each channel is worth on its axis.
    const double plain[ChannelCount] = {0.01, 0.01, 0.01, 1, 0.1, 0.1, 0.1, 0.1};
    for (int c = 0; c < ChannelCount; c++) EXPECT_DOUBLE_EQ(ChannelUnitValue(c, 0), plain[c]) << c;
    EXPECT_DOUBLE_EQ(ChannelUnitValue(6, 0x30), 0.001);
    EXPECT_DOUBLE_EQ(ChannelUnitValue(7, 0xC0), 0.1);
}

// ---------------------------------------------------------------------------
// Envelope

// Every column of the view against a spike of one sample: exactly one column
// holds it as its maximum (the dip as its minimum), the rest hold the base.
TEST_F(Analysis, EnvelopeKeepsASingleSampleSpikeAtEveryZoom) {
    const int Count = 5000, Spike = 2873;
    AppendRecording(1, Count, [](int i, RecordValues& v) {
        v.current = i == Spike ? 4000 : 150 + i % 3;
        v.voltage = (int16_t)(i == Spike ? 900 : 1200);
    });
    const Sample* samples = sampleStore.samples;
    const double spikeMs = Spike * 100.0;
    struct View {
        double fromMs, toMs;
    } views[] = {{0, (Count - 1) * 100.0}, {spikeMs - 50000, spikeMs + 70000}, {spikeMs - 130, spikeMs + 4000},
                 {spikeMs, spikeMs + 999}, {spikeMs - 999, spikeMs}};
    Envelope e;
    for (const View& view : views) {
        for (int columns : {1, 2, 3, 7, 240, 1000, 1920, 4999, 5000, 8000}) {
            uint32_t inView = 0;
            for (int i = 0; i < Count; i++) inView += i * 100.0 >= view.fromMs && i * 100.0 <= view.toMs;
            BuildEnvelope(samples, Count, 2, view.fromMs, view.toMs, columns, &e);
            std::string where = std::to_string(view.fromMs) + ".." + std::to_string(view.toMs) + " at " + std::to_string(columns);
            ASSERT_EQ(e.byPoints, inView < (uint32_t)columns) << where;
            if (e.byPoints) {
                int spikes = 0;
                for (const EnvelopePoint& p : e.points) spikes += p.value == 4000;
                EXPECT_EQ(spikes, 1) << where;
                continue;
            }
            ASSERT_EQ(e.columns.size(), (size_t)columns) << where;
            int spikes = 0;
            long spikeColumn = std::lround((spikeMs - view.fromMs) * (columns - 1) / (view.toMs - view.fromMs));
            for (int x = 0; x < columns; x++) {
                const EnvelopeColumn& col = e.columns[(size_t)x];
                // A column whose time holds no sample stays empty.
                if (!col.filled) continue;
                EXPECT_GE(col.low, 150) << where;
                if (col.high == 4000) {
                    spikes++;
                    EXPECT_EQ(x, spikeColumn) << where;
                } else {
                    EXPECT_LE(col.high, 152) << where << " column " << x;
                }
            }
            EXPECT_EQ(spikes, 1) << where;
            BuildEnvelope(samples, Count, 1, view.fromMs, view.toMs, columns, &e);
            int dips = 0;
            for (const EnvelopeColumn& col : e.columns) dips += col.low == 900;
            EXPECT_EQ(dips, 1) << where;
        }
    }
}

// Zoomed in, the points are the samples in view and one beyond each edge, at
// their pixel columns; the no-value marker breaks the line and leaves columns
// without a value unfilled.
TEST_F(Analysis, EnvelopePointsWhenZoomedInAndTheNoValueMarker) {
    AppendRecording(1, 100, [](int i, RecordValues& v) {
        v.current = 10 * i;
        v.analog[0] = (int16_t)(i < 50 ? -1000 : 200 + i);
    });
    const Sample* samples = sampleStore.samples;
    Envelope e;
    BuildEnvelope(samples, 100, 2, 1050, 1550, 101, &e);
    ASSERT_TRUE(e.byPoints);
    ASSERT_EQ(e.points.size(), 7u);
    EXPECT_EQ(e.points.front().value, 100);
    EXPECT_DOUBLE_EQ(e.points.front().x, -10.0);
    EXPECT_EQ(e.points[1].value, 110);
    EXPECT_DOUBLE_EQ(e.points[1].x, 10.0);
    EXPECT_EQ(e.points.back().value, 160);
    EXPECT_DOUBLE_EQ(e.points.back().x, 110.0);
    BuildEnvelope(samples, 100, 5, 4800, 5200, 20, &e);
    ASSERT_TRUE(e.byPoints);
    for (const EnvelopePoint& p : e.points) EXPECT_EQ(p.hasValue, p.value != -1000) << p.x;
    EXPECT_FALSE(e.points.front().hasValue);
    EXPECT_TRUE(e.points.back().hasValue);
    BuildEnvelope(samples, 100, 5, 0, 9900, 10, &e);
    ASSERT_FALSE(e.byPoints);
    ASSERT_EQ(e.columns.size(), 10u);
    for (int x = 0; x < 10; x++) {
        // Columns 0..4 hold only samples 0..49; column 5 starts with sample 50.
        EXPECT_EQ(e.columns[(size_t)x].filled, x >= 5) << x;
    }
    EXPECT_EQ(e.columns[9].high, 299);
    EXPECT_EQ(e.columns[5].low, 250);
    // Nothing to show gives nothing.
    BuildEnvelope(samples, 0, 2, 0, 100, 10, &e);
    EXPECT_TRUE(e.columns.empty() && e.points.empty());
}

}  // namespace
