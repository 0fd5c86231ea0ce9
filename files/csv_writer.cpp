// The CSV writer: one line per sample of the store for a spreadsheet, with
// the decimal sign of the user's choice. The file is UTF-8 with a byte-order
// mark and CR LF line ends, which both common spreadsheets read with the
// umlauts and the degree sign intact.
#include "files/files.h"

#include "files/out_file.h"
#include "model/channels.h"
#include "model/span.h"
#include "model/store.h"
#include "settings/settings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

enum : int { NumberTextCapacity = 32, LineCapacity = 256, HeaderCapacity = 512 };
// Between two columns, of the header and of every line; a German spreadsheet
// takes the comma as the decimal sign, so the columns cannot be split at it.
const char CsvSeparator = ';';

// Of the first ten characters of a printf text, spaces are dropped and the
// decimal point follows the setting.
char* CopyNumberText(char* p, const char* text, bool german) {
    for (int i = 0; i < 10 && text[i]; i++) {
        if (text[i] == ' ') continue;
        *p++ = text[i] == '.' && german ? ',' : text[i];
    }
    return p;
}

char* AppendUnsigned(char* p, uint64_t value, int minDigits) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0 || count < minDigits);
    while (count > 0) *p++ = digits[--count];
    return p;
}

// The same text as "%8.1f", "%8.2f" or "%8.3f" of the value, without printf
// and without the minus of a negative value that rounds to zero:
// a float times 10, 100 or 1000 is exact in double precision, so rounding it
// to an integer rounds the exact value as printf does (half to even). The
// caller's buffer has room for the whole text; what lies past the first ten
// characters is then dropped.
char* AppendNumber(char* p, float value, int decimals, bool german) {
    static const uint32_t scales[4] = {1, 10, 100, 1000};
    if (decimals < 1 || decimals > 3) decimals = 1;
    double magnitude = std::fabs((double)value * scales[decimals]);
    if (!(magnitude < 1e15)) {
        // Huge values and NaN are left to the C library.
        char text[NumberTextCapacity + 32];
        std::snprintf(text, sizeof text, "%8.*f", decimals, (double)value);
        return CopyNumberText(p, text, german);
    }
    // Adding 2^52 and taking it away again rounds to an integer, half to even.
    const double roundingShift = 4503599627370496.0;
    uint64_t units = (uint64_t)((magnitude + roundingShift) - roundingShift);
    char* start = p;
    // A value that rounds to zero is written "0,00", not "-0,00".
    if (std::signbit(value) && units != 0) *p++ = '-';
    uint64_t whole = units / scales[decimals];
    uint32_t fraction = (uint32_t)(units - whole * scales[decimals]);
    p = AppendUnsigned(p, whole, 1);
    *p++ = german ? ',' : '.';
    for (int i = decimals - 1; i >= 0; i--) {
        p[i] = (char)('0' + fraction % 10);
        fraction /= 10;
    }
    p += decimals;
    return p - start > 10 ? start + 10 : p;
}

char* AppendText(char* p, const char* text) {
    while (*text) *p++ = *text++;
    return p;
}

struct CsvLineState {
    IntegralRun capacity;  // running capacity, mAh, from the time of the line before
    bool german;           // decimal comma
};

// Time, clock and recording number (columns 1 to 3).
char* AppendTimeColumns(char* p, const Sample& s, float t, bool german) {
    uint32_t seconds = (uint32_t)t;
    uint32_t minutes = seconds / 60;
    uint32_t hours = minutes / 60;
    p = AppendNumber(p, t, 3, german);
    *p++ = CsvSeparator;
    p = AppendUnsigned(p, hours, 2);
    *p++ = ':';
    p = AppendUnsigned(p, minutes - hours * 60, 2);
    *p++ = ':';
    p = AppendUnsigned(p, seconds - minutes * 60, 2);
    *p++ = CsvSeparator;
    p = AppendUnsigned(p, (uint32_t)(SampleRecordTag(s) >> 3) + 1, 1);
    *p++ = CsvSeparator;
    return p;
}

// A channel's value in the units of its column: its scale code's divisor, in
// double precision, and one decimal more than the dialogs show.
float CsvValue(const Sample& s, int c, const ChannelInput& input) {
    static const double divisors[3] = {10.0, 100.0, 1000.0};
    return (float)((double)ChannelValue(s, channelTable[c]) / divisors[input.scaleCode]);
}

// One channel's cell as `input` reads it: empty where the sample has the
// no-value marker.
char* AppendChannelCell(char* p, const Sample& s, int c, const ChannelInput& input, bool german) {
    if (input.scaleCode == ScaleWhole) return AppendUnsigned(p, s.rpm, 1);
    if (input.noValueMarker && ChannelValue(s, channelTable[c]) == -1000) return p;
    return AppendNumber(p, CsvValue(s, c, input), input.scaleCode + 1, german);
}

// Columns 11 to 15: the analog inputs; a channel that a sensor flag switches
// has a column for each input, and the one the sample does not carry stays empty.
char* AppendAnalogColumns(char* p, const Sample& s, bool german) {
    uint8_t flags = SampleSensorFlags(s);
    for (int c = Analog1Channel; c < ChannelCount; c++) {
        bool switched = ChannelSwitched(c, flags);
        if (c > Analog1Channel) *p++ = CsvSeparator;
        if (!switched) p = AppendChannelCell(p, s, c, channelTable[c].plain, german);
        if (channelTable[c].switched == SwitchedNever) continue;
        *p++ = CsvSeparator;
        if (switched) p = AppendChannelCell(p, s, c, channelTable[c].other, german);
    }
    return AppendText(p, "\r\n");
}

char* AppendCell(char* p, const Sample& s, int c, bool german) {
    p = AppendChannelCell(p, s, c, channelTable[c].plain, german);
    *p++ = CsvSeparator;
    return p;
}

size_t FormatSampleLine(char* line, const Sample& s, CsvLineState& state) {
    bool german = state.german;
    float t = SampleSeconds(s);
    float u = SampleVolts(s);
    float i = SampleAmperes(s);
    float power = u * i;
    char* p = AppendTimeColumns(line, s, t, german);
    p = AppendCell(p, s, 1, german);
    p = AppendCell(p, s, 2, german);
    p = AppendNumber(p, power, 2, german);
    *p++ = CsvSeparator;
    p = AppendCell(p, s, 3, german);
    // The capacity integrates with the current of the later sample of each
    // step and starts again where the time goes back, at a new recording.
    p = AppendNumber(p, NextIntegral(state.capacity, t, i, AmpereSecondsPerMah), 2, german);
    *p++ = CsvSeparator;
    p = AppendCell(p, s, 0, german);
    p = AppendCell(p, s, 4, german);
    p = AppendAnalogColumns(p, s, german);
    return (size_t)(p - line);
}

// Appends one column title and the separator, or the line end after the last.
void AppendHeaderColumn(wchar_t* header, const wchar_t* title, bool last) {
    size_t used = std::wcslen(header);
    std::swprintf(header + used, HeaderCapacity - used, last ? L"%ls\r\n" : L"%ls%lc", title, (wchar_t)CsvSeparator);
}

void WriteHeaderLine(OutFile& out) {
    const ChannelSpec* ch = channelTable;
    const wchar_t* const titles[] = {
        L"Zeit (s)", L"Zeit (h)", L"Nr.", ch[1].plain.csvTitle, ch[2].plain.csvTitle, L"Leistung (W)",
        ch[3].plain.csvTitle, L"Kapazität (mAh)", ch[0].plain.csvTitle, ch[4].plain.csvTitle, ch[5].plain.csvTitle,
        ch[6].plain.csvTitle, ch[6].other.csvTitle, ch[7].plain.csvTitle, ch[7].other.csvTitle};
    const int count = (int)(sizeof titles / sizeof titles[0]);
    wchar_t header[HeaderCapacity] = L"";
    for (int i = 0; i < count; i++) AppendHeaderColumn(header, titles[i], i == count - 1);
    char text[HeaderCapacity * 3];
    WideToUtf8(header, text, (int)sizeof text);
    static const uint8_t byteOrderMark[3] = {0xEF, 0xBB, 0xBF};
    OutBytes(out, byteOrderMark, sizeof byteOrderMark);
    OutBytes(out, text, std::strlen(text));
}

}  // namespace

int CsvNumberText(char* text, float value, int decimals, bool german) {
    char whole[NumberTextCapacity];
    int length = (int)(AppendNumber(whole, value, decimals, german) - whole);
    std::memcpy(text, whole, (size_t)length);
    text[length] = '\0';
    return length;
}

bool WriteCsvFile(const wchar_t* fileName, HWindow owner) {
    return WriteCsvSamples(fileName, owner, 0, sampleStore.sampleCount);
}

bool WriteCsvSamples(const wchar_t* fileName, HWindow owner, uint32_t first, uint32_t end) {
    static OutFile out;  // 64 KB: kept off the stack
    if (end > sampleStore.sampleCount) end = sampleStore.sampleCount;
    if (!OutOpen(out, fileName)) {
        ShowWriteError(owner);
        return false;
    }
    WriteHeaderLine(out);
    CsvLineState state = {{NoPreviousTime, 0.0f}, appSettings.germanCsv};
    char line[LineCapacity];
    for (uint32_t j = first; j < end; j++) {
        OutBytes(out, line, FormatSampleLine(line, sampleStore.samples[j], state));
    }
    if (!OutClose(out)) {
        ShowWriteError(owner);
        return false;
    }
    return true;
}
