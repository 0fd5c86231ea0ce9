// Round steps for the analysis plot's axes: elapsed time in the steps a clock
// reads, values in steps of 1, 2 and 5 times a power of ten.
#include "views/analysis.h"

#include "model/format.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <utility>

namespace {

// The round steps of a time axis, in seconds.
const double timeSteps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800,
                            3600, 7200, 10800, 21600, 43200, 86400};

// One more tick, its text left to the caller; none past MaxAxisTicks.
void AddTick(AxisTicks& axis, double value, int pixel) {
    if (axis.count >= MaxAxisTicks) return;
    AxisTick& t = axis.tick[axis.count++];
    t.value = value;
    t.pixel = pixel;
    t.text[0] = L'\0';
}

// The decimals a step of values needs: 0.5 needs one, 0.02 two, 5 none.
int DecimalsOf(double step) {
    int decimals = 0;
    while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) - std::round(step * std::pow(10.0, decimals))) > 1e-6) {
        decimals++;
    }
    return decimals;
}

}  // namespace

void FormatElapsed(wchar_t* text, size_t capacity, double seconds, bool tenths) {
    bool negative = seconds < 0;
    // Tenths are rounded first, so 59.96 s reads 1:00.0, not 0:60.0.
    long long units = std::llround(std::fabs(seconds) * (tenths ? 10.0 : 1.0));
    long long whole = tenths ? units / 10 : units;
    long long hours = whole / 3600, minutes = whole / 60 % 60, secs = whole % 60;
    const wchar_t* sign = negative && units != 0 ? L"-" : L"";
    int used = hours > 0 ? std::swprintf(text, capacity, L"%ls%lld:%02lld:%02lld", sign, hours, minutes, secs)
                         : std::swprintf(text, capacity, L"%ls%lld:%02lld", sign, minutes, secs);
    if (tenths && used > 0) std::swprintf(text + used, capacity - (size_t)used, L".%lld", units % 10);
}

int TimePixel(const AxisTicks& axis, double seconds, int length) {
    double span = axis.high - axis.low;
    if (span <= 0 || length < 2) return 0;
    return (int)std::lround((seconds - axis.low) * (length - 1) / span);
}

int ValuePixel(const AxisTicks& axis, double value, int length) {
    double span = axis.high - axis.low;
    if (span <= 0 || length < 2) return 0;
    return (int)std::lround((axis.high - value) * (length - 1) / span);
}

AxisTicks TimeAxisTicks(double fromSeconds, double toSeconds, int length, int minGap) {
    AxisTicks axis{};
    if (toSeconds < fromSeconds) std::swap(fromSeconds, toSeconds);
    axis.low = fromSeconds;
    axis.high = toSeconds;
    double span = toSeconds - fromSeconds;
    if (!std::isfinite(span)) return axis;
    // No step finer than what keeps the ticks within MaxAxisTicks.
    double finest = span / (MaxAxisTicks - 1);
    if (length > 1 && minGap > 0) finest = std::max(finest, span * minGap / (length - 1));
    axis.step = 0;
    for (double step : timeSteps) {
        if (span > 0 && step >= finest) {
            axis.step = step;
            break;
        }
    }
    // Beyond a day per gap the steps go on in whole days.
    if (axis.step == 0) axis.step = 86400.0 * std::max(1.0, std::ceil(finest / 86400.0));
    bool tenths = axis.step < 1;
    if (span <= 0) {
        AddTick(axis, fromSeconds, 0);
        FormatElapsed(axis.tick[0].text, AxisTextCapacity, fromSeconds, std::fabs(fromSeconds - std::round(fromSeconds)) > 1e-9);
        return axis;
    }
    // Counting in whole steps keeps 0.1 s steps free of accumulated error.
    long long k = (long long)std::ceil(fromSeconds / axis.step - 1e-9);
    for (; k * axis.step <= toSeconds + 1e-9 && axis.count < MaxAxisTicks; k++) {
        double t = (double)k * axis.step;
        AddTick(axis, t, TimePixel(axis, t, length));
        FormatElapsed(axis.tick[axis.count - 1].text, AxisTextCapacity, t, tenths);
    }
    return axis;
}

AxisTicks ValueAxisTicks(double minimum, double maximum, double resolution, int length, int minGap) {
    AxisTicks axis{};
    if (maximum < minimum) std::swap(minimum, maximum);
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) return axis;
    if (!(resolution > 0)) resolution = 1e-6;
    // A flat channel still gets an axis: one step of its resolution about it.
    if (maximum - minimum < resolution) {
        minimum -= resolution;
        maximum += resolution;
    }
    int gaps = minGap > 0 && length > 1 ? (length - 1) / minGap : 1;
    if (gaps < 1) gaps = 1;
    if (gaps > MaxAxisTicks - 1) gaps = MaxAxisTicks - 1;
    // The smallest 1-2-5 step no finer than the resolution that keeps the
    // widened range within `gaps` gaps.
    double decade = std::pow(10.0, std::floor(std::log10(resolution) + 1e-9));
    double step = decade;
    for (int guard = 0; guard < 400; guard++) {
        static const double factors[3] = {1, 2, 5};
        bool found = false;
        for (double f : factors) {
            step = decade * f;
            if (step < resolution * (1 - 1e-9)) continue;
            double low = std::floor(minimum / step + 1e-6) * step;
            double high = std::ceil(maximum / step - 1e-6) * step;
            if ((high - low) / step <= gaps + 1e-9) {
                found = true;
                break;
            }
        }
        if (found) break;
        decade *= 10;
    }
    axis.step = step;
    axis.low = std::floor(minimum / step + 1e-6) * step;
    axis.high = std::ceil(maximum / step - 1e-6) * step;
    if (axis.high <= axis.low) axis.high = axis.low + step;
    int decimals = DecimalsOf(step);
    long long first = std::llround(axis.low / step), last = std::llround(axis.high / step);
    for (long long k = first; k <= last && axis.count < MaxAxisTicks; k++) {
        double v = (double)k * step;
        AddTick(axis, v, ValuePixel(axis, v, length));
        // k = 0 is written "0", never "-0.0".
        std::swprintf(axis.tick[axis.count - 1].text, AxisTextCapacity, L"%.*f", decimals, k == 0 ? 0.0 : v);
    }
    return axis;
}

double ChannelUnitValue(int c, uint8_t sensorFlags) {
    static const double units[3] = {0.1, 0.01, 0.001};
    int8_t code = ChannelInputOf(c, sensorFlags).scaleCode;
    return code >= 0 && code <= 2 ? units[code] : 1.0;
}

int ValueAxisGroups(const Sample& s, uint8_t shownMask, AxisGroup groups[ChannelCount]) {
    int count = 0;
    for (int c = 0; c < ChannelCount; c++) {
        if (!(shownMask & (1u << c))) continue;
        const wchar_t* unit = ChannelUnit(c, s);
        if (!unit) unit = L"";
        int g = 0;
        while (g < count && std::wcscmp(groups[g].unit, unit) != 0) g++;
        if (g == count) groups[count++] = AxisGroup{unit, 0};
        groups[g].channelMask = (uint8_t)(groups[g].channelMask | (1u << c));
    }
    return count;
}
