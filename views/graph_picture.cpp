// The plot alone as a picture, for zeb-cli: the graph's grid, averaged curves,
// value labels and time label at any size, over a whole recording or a part of
// it, with a time axis below. It is built as a list of what to draw, which
// then goes through the platform's drawing calls (PNG) or into an SVG text.
#include "views/views.h"

#include "model/format.h"
#include "model/span.h"
#include "model/stats.h"
#include "settings/settings.h"
#include "views/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <map>

namespace {

// The rows of a plot follow the dialog's: gridline 10 lies 6 rows below the
// top, gridline 0 6 rows above the bottom, and values run one row above it.
enum : int {
    GridMargin = 6, AxisHeight = 18, AxisTick = 3, AxisLabelGap = 80, NumberFontHeight = 9,
    LabelFontHeight = 12, FillBand = 32
};
const Color AxisBackground = 0xFFFFFF;
const Color Black = 0x000000;

struct PlotGeometry {
    Rect plot;
    int32_t originY;    // picture row of plot y 0, one above gridline 0
    int32_t fullScale;  // rows of ten steps
    int32_t centre;     // the column whose window gives the labelled sample
};

PlotItem FillItem(Rect box, Color color) {
    PlotItem item{};
    item.kind = PlotFill;
    item.color = color;
    item.box = box;
    return item;
}

PlotItem LineItem(Color color, std::vector<Point> points) {
    PlotItem item{};
    item.kind = PlotLine;
    item.color = color;
    item.points = std::move(points);
    return item;
}

PlotItem TextItem(int x, int y, TextAlign align, int fontHeight, Color color, Color back, std::wstring text) {
    PlotItem item{};
    item.kind = PlotText;
    item.x = x;
    item.y = y;
    item.align = align;
    item.fontHeight = fontHeight;
    item.color = color;
    item.back = back;
    item.text = std::move(text);
    return item;
}

int GridRow(const PlotGeometry& g, int n) {
    return g.originY + 1 - (int32_t)std::lround((double)g.fullScale * n / 10.0);
}

// Dashes of 3 pixels from x0 up to x1 (inclusive) on row y, `gap` pixels apart.
void AddDashes(PlotPicture& p, int x0, int x1, int y, int gap) {
    for (int x = x0; x <= x1; x += 3 + gap) {
        int end = std::min(x + 3, x1 + 1);
        p.items.push_back(LineItem(Black, {Point{x, y}, Point{end, y}}));
    }
}

// The grid tiles' design at this size: the dashed centre line, gridlines 0..10
// (every fifth more densely dashed) and each number twice on its gridline.
void AddGrid(PlotPicture& p, const PlotGeometry& g) {
    const Rect& r = g.plot;
    int width = r.right - r.left;
    int line = r.left + g.centre - 1;
    for (int y = r.top + 1; y < r.bottom - 1; y += 5) {
        p.items.push_back(LineItem(Black, {Point{line, y}, Point{line, std::min(y + 3, r.bottom - 1)}}));
    }
    for (int n = 0; n <= 10; n++) {
        int y = GridRow(g, n);
        AddDashes(p, r.left + 2, r.right - 4, y, n % 5 == 0 ? 2 : 7);
        for (int place : {width * 61 / 204, width * 142 / 204}) {
            p.items.push_back(TextItem(r.left + place, y - 4, AlignCenter, NumberFontHeight, Black, PlotBackground,
                                       std::to_wstring(n)));
        }
    }
}

// Column c of `columns` averages the samples from c * count / columns on, at
// least one, so the part fills the width whether it has more samples than
// columns or fewer.
uint32_t WindowStart(int c, int columns, uint32_t count) {
    return (uint32_t)((uint64_t)c * count / (uint64_t)columns);
}

uint32_t WindowEnd(int c, int columns, uint32_t count) {
    uint32_t start = WindowStart(c, columns, count);
    uint32_t end = WindowStart(c + 1, columns, count);
    return end > start ? end : start + 1;
}

void AddCurves(PlotPicture& p, const PlotGeometry& g) {
    int columns = g.plot.right - g.plot.left;
    uint32_t count = p.endSample - p.firstSample;
    for (int c = 0; c < 8; c++) {
        if (!graphScale[c].scaled || !viewSettings.curveShown[c]) continue;
        float perPixel = (float)graphScale[c].span / (float)g.fullScale;
        std::vector<Point> points((size_t)columns);
        for (int col = 0; col < columns; col++) {
            uint32_t start = WindowStart(col, columns, count), end = WindowEnd(col, columns, count);
            const Sample* window = &sampleStore.samples[p.firstSample + start];
            int32_t y = ColumnYOfRow(c, window, (int32_t)(end - start), graphScale[c].base, perPixel);
            points[(size_t)col] = Point{g.plot.left + col, g.originY + y};
        }
        if (columns >= 2) p.items.push_back(LineItem(PaletteColor(viewSettings.colorIndex[c]), std::move(points)));
    }
}

void AddLabels(PlotPicture& p, const PlotGeometry& g) {
    uint32_t count = p.endSample - p.firstSample;
    const Sample& centre = sampleStore.samples[p.firstSample + WindowStart(g.centre, g.plot.right - g.plot.left, count)];
    ValueLabel labels[MaxValueLabels];
    int n = GraphValueLabels(labels, centre, g.fullScale);
    for (int i = 0; i < n; i++) {
        p.items.push_back(TextItem(g.plot.right, g.originY + labels[i].y - LabelHalfHeight, AlignRight, LabelFontHeight,
                                   PaletteColor(viewSettings.colorIndex[labels[i].row]), PlotBackground, labels[i].text));
    }
    if (!viewSettings.timeShown) return;
    wchar_t text[ValueTextCapacity];
    FormatScaled(text, ValueTextCapacity, (float)SampleTimeMs(centre), 2, L"(s)");
    p.items.push_back(TextItem(g.plot.left + g.centre, g.plot.top, AlignCenter, LabelFontHeight, Black, PlotBackground, text));
}

// The step between two marks of the time axis: the smallest of the usual
// ones that keeps their labels apart.
double AxisStep(double seconds, int width) {
    static const double steps[] = {0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 18000, 36000};
    for (double step : steps) {
        if (seconds <= 0 || step * (width - 1) / seconds >= AxisLabelGap) return step;
    }
    return 86400;
}

void AddTimeAxis(PlotPicture& p, const PlotGeometry& g) {
    const Rect& r = g.plot;
    p.items.push_back(FillItem(Rect{0, r.bottom, p.width, p.height}, AxisBackground));
    double span = p.lastSeconds - p.firstSeconds;
    int width = r.right - r.left;
    double step = AxisStep(span, width);
    long first = (long)std::ceil(p.firstSeconds / step - 1e-9);
    for (long k = first; k * step <= p.lastSeconds + 1e-9; k++) {
        double t = k * step;
        int x = r.left + (span > 0 ? (int)std::lround((t - p.firstSeconds) * (width - 1) / span) : 0);
        p.items.push_back(LineItem(Black, {Point{x, r.bottom}, Point{x, r.bottom + AxisTick}}));
        wchar_t text[32];
        std::swprintf(text, 32, step < 1 ? L"%.1f s" : L"%.0f s", t);
        TextAlign align = x < r.left + 30 ? AlignLeft : x > r.right - 30 ? AlignRight : AlignCenter;
        p.items.push_back(TextItem(x, r.bottom + AxisTick + 1, align, LabelFontHeight, Black, AxisBackground, text));
    }
}

// The samples of recording r whose time lies within the request's part.
bool ChoosePart(const PlotRequest& request, uint8_t r, PlotPicture* p, std::wstring* problem) {
    uint32_t first = recordingIndex.firstSample[r];
    uint32_t a = 0, b = 0;
    if (!SamplesWithin(r, request.fromSeconds, request.toSeconds, &a, &b)) {
        *problem = NoSampleWithinText(r);
        return false;
    }
    p->firstSample = first + a;
    p->endSample = first + b + 1;
    p->firstSeconds = SampleTimeMs(sampleStore.samples[p->firstSample]) / 1000.0;
    p->lastSeconds = SampleTimeMs(sampleStore.samples[first + b]) / 1000.0;
    return true;
}

}  // namespace

bool BuildPlotPicture(const PlotRequest& request, PlotPicture* p, std::wstring* problem) {
    unsigned count = recordingIndex.recordingCount;
    if (count == 0 || request.recording < 0 || (unsigned)request.recording > count) {
        *problem = L"Diese Aufzeichnung gibt es nicht";
        return false;
    }
    uint8_t r = (uint8_t)(request.recording == 0 ? count - 1 : request.recording - 1);
    if (RecordingSampleCount(r) == 0) {
        *problem = L"Die Aufzeichnung ist leer";
        return false;
    }
    *p = PlotPicture{};
    p->width = request.width;
    p->height = request.height;
    if (!ChoosePart(request, r, p, problem)) return false;
    currentRecording = r;
    ComputeGraphScales();
    PlotGeometry g{};
    g.plot = Rect{0, 0, request.width, request.height - AxisHeight};
    int rows = g.plot.bottom - g.plot.top;
    g.originY = g.plot.bottom - GridMargin - 1;
    g.fullScale = rows - 2 * GridMargin;
    g.centre = (g.plot.right - g.plot.left) / 2;
    p->plot = g.plot;
    p->items.push_back(FillItem(g.plot, PlotBackground));
    AddGrid(*p, g);
    AddCurves(*p, g);
    AddLabels(*p, g);
    AddTimeAxis(*p, g);
    return true;
}

void DrawPlotPicture(DrawContext* dc, const PlotPicture& picture) {
    std::map<int, HFont> fonts;
    SetClipRect(dc, nullptr);
    SetOrigin(dc, 0, 0);
    for (const PlotItem& item : picture.items) {
        if (item.kind == PlotFill) {
            int w = item.box.right - item.box.left, h = item.box.bottom - item.box.top;
            if (w <= 0 || h <= 0) continue;
            // A band of rows drawn down the box: a large fill costs its
            // width in memory, not its area, and the copy stays one per band.
            int band = std::min(h, (int)FillBand);
            std::vector<uint32_t> pixels((size_t)w * (size_t)band, item.color);
            HBitmap fill = CreateBitmap(w, band, pixels.data());
            for (int y = 0; y < h; y += band) {
                DrawBitmap(dc, fill, item.box.left, item.box.top + y, w, std::min(band, h - y), 0, 0);
            }
            DestroyBitmap(fill);
        } else if (item.kind == PlotLine) {
            HPen pen = CreatePen(item.color);
            UsePen(dc, pen);
            DrawPolyline(dc, item.points.data(), (int)item.points.size());
            UsePen(dc, nullptr);
            DestroyPen(pen);
        } else {
            HFont& font = fonts[item.fontHeight];
            if (!font) font = CreateFontOfHeight(item.fontHeight, L"Arial");
            UseFont(dc, font);
            SetTextColor(dc, item.color);
            SetBackColor(dc, item.back);
            SetTextAlign(dc, item.align);
            DrawTextAt(dc, item.x, item.y, item.text.c_str());
        }
    }
    for (auto& entry : fonts) DestroyFont(entry.second);
}

bool SavePlotPicturePng(const PlotPicture& picture, const char* path, int scale) {
    DrawContext* dc = BeginPicture(picture.width, picture.height, scale);
    if (!dc) return false;
    DrawPlotPicture(dc, picture);
    bool saved = SavePicturePng(dc, path);
    EndPicture(dc);
    return saved;
}
