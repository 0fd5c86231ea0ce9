// The figures of a span as the table shows them and zeb-cli prints them.
#include "views/analysis.h"

#include "files/files.h"
#include "model/format.h"

#include <cmath>
#include <cwchar>

namespace {

// Stands in every cell whose figure is missing: an absent first or last value, or, for minimum,
// maximum and mean, a channel with no values.
const FieldText noValueText = {L"%"};

// A value of the channel in its own decimals; whole numbers for rpm.
FieldText ValueText(double value, const ChannelInput& input) {
    // Each scale code but ScaleWhole goes to ScaledText; ScaleWhole rounds half away from zero, so
    // 1499.5 prints as 1500 and -2.5 as -3.
    if (input.scaleCode != ScaleWhole) return ScaledText((float)value, input.scaleCode);
    FieldText t;
    std::swprintf(t.text, FormatCapacity, L"%lld", std::llround(value));
    return t;
}

// A figure as the CSV file writes its columns, with a decimal point.
FieldText CsvText(float value, int decimals) {
    char text[16];
    CsvNumberText(text, value, decimals, false);
    FieldText t;
    // %hs reads the narrow char text into the wide FieldText.
    std::swprintf(t.text, FormatCapacity, L"%hs", text);
    return t;
}

FieldText SecondsText(double seconds) {
    FieldText t;
    // Always three decimals, so 12.3456 s prints as 12.346.
    std::swprintf(t.text, FormatCapacity, L"%.3f", seconds);
    return t;
}

}  // namespace

void SpanChannelRows(const SpanFigures& f, SpanChannelRow rows[ChannelCount]) {
    // Labels and channel inputs come from the recording's first sample, so its sensor flags and
    // analog-1 mode apply to every row of the span.
    const Sample& first = sampleStore.samples[recordingIndex.firstSample[f.recording]];
    uint8_t flags = SampleSensorFlags(first);
    for (int c = 0; c < ChannelCount; c++) {
        const ChannelSpanFigures& ch = f.channel[c];
        const ChannelInput& input = ChannelInputOf(c, flags);
        SpanChannelRow& row = rows[c];
        row.label = ChannelLabel(c, LabelTable, SampleAnalog1Mode(first), flags);
        row.atFirst = ch.atFirstHasValue ? ValueText((double)ch.atFirst, input) : noValueText;
        row.atLast = ch.atLastHasValue ? ValueText((double)ch.atLast, input) : noValueText;
        // Needs both ends; it is formatted in the channel's decimals, like the ends.
        row.difference = ch.atFirstHasValue && ch.atLastHasValue ? ValueText((double)(ch.atLast - ch.atFirst), input)
                                                                : noValueText;
        // A valueCount of zero blanks minimum, maximum and mean together.
        bool any = ch.valueCount > 0;
        row.minimum = any ? ValueText((double)ch.minimum, input) : noValueText;
        row.maximum = any ? ValueText((double)ch.maximum, input) : noValueText;
        row.mean = any ? ValueText(ch.mean, input) : noValueText;
    }
}

void SpanTotalRows(const SpanFigures& f, SpanTotalRow rows[SpanTotalCount]) {
    // Each row goes to its index constant, so the order in which these lines run does not set the
    // printed order.
    rows[TotalSeconds] = SpanTotalRow{L"Zeit (s)", SecondsText(f.seconds)};
    // Totals use the CSV number form with a decimal point, not the channel formatting above.
    rows[TotalCapacity] = SpanTotalRow{L"Kapazität (mAh)", CsvText(f.capacity, 2)};
    rows[TotalEnergy] = SpanTotalRow{L"Energie (Wh)", CsvText(f.energy, 3)};
    rows[TotalMeanPower] = SpanTotalRow{L"Mittlere Leistung (W)", CsvText((float)f.meanPower, 2)};
    rows[TotalPeakPower] = SpanTotalRow{L"Spitzenleistung (W)", CsvText(f.peakPower, 2)};
}

std::vector<std::wstring> SpanTableLines(const SpanFigures& f) {
    std::vector<std::wstring> lines;
    // Fields are tab-separated; each channel line below has the header's six fields in the same
    // order.
    lines.push_back(L"Kanal\tAnfang\tEnde\tMinimum\tMaximum\tMittelwert");
    SpanChannelRow rows[ChannelCount];
    SpanChannelRows(f, rows);
    for (const SpanChannelRow& r : rows) {
        lines.push_back(std::wstring(r.label) + L"\t" + r.atFirst.text + L"\t" + r.atLast.text + L"\t" + r.minimum.text +
                        L"\t" + r.maximum.text + L"\t" + r.mean.text);
    }
    SpanTotalRow totals[SpanTotalCount];
    SpanTotalRows(f, totals);
    // Total lines carry just two fields, label and value.
    for (const SpanTotalRow& t : totals) lines.push_back(std::wstring(t.label) + L"\t" + t.value.text);
    return lines;
}

std::wstring NoSampleWithinText(uint8_t r) {
    // Needs a recording with at least one sample, since end - 1 is read as its last.
    uint32_t first = recordingIndex.firstSample[r], end = first + RecordingSampleCount(r);
    wchar_t text[160];
    // Times in ms become seconds with three decimals: 1500 and 62250 print as 1.500 and 62.250.
    std::swprintf(text, 160, L"Zwischen --from und --to liegt kein Datensatz: die Aufzeichnung reicht von %.3f bis %.3f s",
                  SampleTimeMs(sampleStore.samples[first]) / 1000.0, SampleTimeMs(sampleStore.samples[end - 1]) / 1000.0);
    return text;
}
