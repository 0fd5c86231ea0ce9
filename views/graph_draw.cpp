// Paints the graph's plot area: the stack of grid tiles, one averaged curve per
// shown channel row, the value labels of the centre sample and its time.
#include "views/views.h"

#include "model/format.h"
#include "resources/resources.h"
#include "settings/settings.h"

namespace {

// Tile n is drawn gridPitch*zoom*n pixels above the first tile, which itself sits tileOffset above
// the origin. For example, zoom 2 and n 3 give y = -99 - 126 = -225.
const int tileOffset = 99;
const int gridPitch = 21;

// Plot y grows downwards from one pixel above gridline 0; ten steps are
// FullScale() pixels high.
int32_t FullScale() { return 210 * graphState.zoom; }
// Fully scrolled, at scrollY (zoom-1)*PlotHeight, the origin is PlotHeight+1 at any zoom.
// Scrolling toward 0 moves it down and shows the upper part of the plot.
int32_t PlotOriginY() { return PlotHeight * graphState.zoom - graphState.scrollY + 1; }

void DrawTiles(DrawContext* dc) {
    // A tile without pixels, or whose bitmap fails, is skipped. Each bitmap lives only for its one
    // draw.
    for (int n = 0; n < GridTileCount; n++) {
        const uint32_t* pixels = GridTilePixels(n);
        if (!pixels) continue;
        HBitmap tile = CreateBitmap(GridTileWidth, GridTileHeight, pixels);
        if (!tile) continue;
        DrawBitmap(dc, tile, 0, -tileOffset - gridPitch * graphState.zoom * n, GridTileWidth, GridTileHeight, 0, 0);
        DestroyBitmap(tile);
    }
}

// A row's value read straight from the sample, so that the innermost loop of
// the paint needs no call per sample.
template <int row>
inline int64_t ValueOf(const Sample& s) {
    return ChannelValue(s, channelTable[row]);
}

// The averaged plot y of one column window, all in single precision and in
// sample order, so every paint of the same view gives the same pixels.
template <int row>
int32_t ColumnY(const Sample* window, int32_t perColumn, int64_t base, float perPixel) {
    float sum = 0.0f;
    // Values above base come out negative, that is, above the origin. With base 0 and span 10000
    // at zoom 1, perPixel is about 47.6 and a value of 4762 gives y -100. The cast truncates the
    // mean toward zero.
    for (int32_t i = 0; i < perColumn; i++) sum += (float)(base - ValueOf<row>(window[i])) / perPixel;
    return (int32_t)(sum / (float)perColumn);
}

typedef int32_t (*ColumnYFunction)(const Sample*, int32_t, int64_t, float);
const ColumnYFunction columnYOfRow[8] = {
    ColumnY<0>, ColumnY<1>, ColumnY<2>, ColumnY<3>, ColumnY<4>, ColumnY<5>, ColumnY<6>, ColumnY<7>,
};

void DrawCurves(DrawContext* dc, const ColumnSpan& columns, uint32_t first, int32_t count) {
    // The buffer is shared across paints and rows; each row overwrites the first pointCount
    // entries before drawing.
    static Point points[PlotWidth];
    int32_t perColumn = graphState.samplesPerColumn;
    int pointCount = columns.endCol - columns.firstCol;
    // A polyline needs two points, so a single column draws nothing.
    if (pointCount < 2) return;
    for (int c = 0; c < 8; c++) {
        // Only scaled rows with their curve box checked are drawn.
        if (!graphScale[c].scaled || !viewSettings.curveShown[c]) continue;
        float perPixel = (float)graphScale[c].span / (float)FullScale();
        for (int i = 0; i < pointCount; i++) {
            int32_t col = columns.firstCol + i;
            // Each column averages perColumn samples from this start, offset by first into the
            // whole store.
            int32_t start = ColumnWindowStart(columns, col, perColumn, count);
            points[i].x = col;
            points[i].y = columnYOfRow[c](&sampleStore.samples[first + (uint32_t)start], perColumn, graphScale[c].base, perPixel);
        }
        UsePen(dc, graphState.curvePen[c]);
        DrawPolyline(dc, points, pointCount);
    }
}

// The labels take no "%" for the no-value marker: they show the value as it is.
void FormatValueLabel(wchar_t* text, const Sample& s, int row) {
    const ChannelInput& input = ChannelInputOf(row, SampleSensorFlags(s));
    const wchar_t* unit = ChannelUnit(row, s);
    // Whole-number rows print through FormatUnsigned; the others are scaled by their scale code.
    if (input.scaleCode == ScaleWhole) FormatUnsigned(text, ValueTextCapacity, s.rpm, unit);
    else FormatScaled(text, ValueTextCapacity, (float)ChannelRawValue(s, row), input.scaleCode, unit);
}

int CollectValueLabels(ValueLabel* labels, const Sample& centre, int32_t fullScale) {
    int n = 0;
    for (int c = 0; c < 8; c++) {
        // A label needs its row scaled and both its value box and its curve box checked. The label
        // array must hold one label per such row.
        if (!graphScale[c].scaled || !viewSettings.valueShown[c] || !viewSettings.curveShown[c]) continue;
        float difference = (float)(graphScale[c].base - ChannelRawValue(centre, c));
        labels[n].row = (uint8_t)c;
        // This is the same mapping as the curves, done in one step: base 0, span 10000, raw 5000
        // and full scale 210 give y -105.
        labels[n].y = (int32_t)(difference / (float)graphScale[c].span * (float)fullScale);
        FormatValueLabel(labels[n].text, centre, c);
        n++;
    }
    return n;
}

void DrawValueLabels(DrawContext* dc, const Sample& centre) {
    ValueLabel labels[MaxValueLabels];
    int n = GraphValueLabels(labels, centre, FullScale());
    SetBackColor(dc, PlotBackground);
    UseFont(dc, graphState.labelFont);
    SetTextAlign(dc, AlignRight);
    for (int i = 0; i < n; i++) {
        SetTextColor(dc, PaletteColor(viewSettings.colorIndex[labels[i].row]));
        // Labels are right-aligned on the plot's right edge and centred on their y by
        // LabelHalfHeight. They still use the plot origin set by DrawGraph.
        DrawTextAt(dc, PlotWidth, labels[i].y - LabelHalfHeight, labels[i].text);
    }
}

void DrawTimeLabel(DrawContext* dc, const Sample& centre) {
    wchar_t text[ValueTextCapacity];
    FormatScaled(text, ValueTextCapacity, (float)SampleTimeMs(centre), 2, L"(s)");
    // The origin moves to the plot's top-left, so y 0 is its top edge; DrawGraph therefore draws
    // this after the value labels.
    SetOrigin(dc, PlotLeft, PlotTop);
    SetBackColor(dc, PlotBackground);
    UseFont(dc, graphState.labelFont);
    SetTextColor(dc, 0x000000);
    SetTextAlign(dc, AlignCenter);
    DrawTextAt(dc, CentreColumn, 0, text);
}

}  // namespace

int32_t ColumnYOfRow(int row, const Sample* window, int32_t count, int64_t base, float perPixel) {
    // row must be 0..7, the size of the table.
    return columnYOfRow[row](window, count, base, perPixel);
}

int GraphValueLabels(ValueLabel* labels, const Sample& centre, int32_t fullScale) {
    int n = CollectValueLabels(labels, centre, fullScale);
    // The labels come back sorted top to bottom and spread apart.
    LayoutValueLabels(labels, n);
    return n;
}

ColumnSpan ComputeColumns(int32_t position, int32_t positionMax, int32_t samplesPerColumn) {
    int32_t n = samplesPerColumn < 1 ? 1 : samplesPerColumn;
    // The centre column holds position. Up to CentreColumn whole columns of n samples go left, but
    // not past sample 0. For example, position 10 with n 4, and CentreColumn*4 above 10, gives
    // left 2, firstCol CentreColumn-2 and firstStart 2.
    int32_t leftStart = position - CentreColumn * n;
    if (leftStart < 0) leftStart = 0;
    int32_t left = (position - leftStart) / n;
    int32_t rightEnd = position + CentreColumn * n;
    // The right side stops at positionMax, so a position near the end leaves the columns from
    // endCol on empty.
    if (rightEnd > positionMax) rightEnd = positionMax;
    ColumnSpan columns;
    columns.firstCol = CentreColumn - left;
    columns.endCol = CentreColumn + (rightEnd - position) / n;
    columns.firstStart = position - n * left;
    return columns;
}

int32_t ColumnWindowStart(const ColumnSpan& columns, int32_t col, int32_t samplesPerColumn, int32_t count) {
    int32_t start = columns.firstStart + (col - columns.firstCol) * samplesPerColumn;
    int32_t last = count - samplesPerColumn;
    // A window that would run past the end is pulled back to end on the last sample: count 100, n
    // 4 and start 98 give 96. A recording with fewer than n samples gives 0.
    if (start > last) start = last;
    return start < 0 ? 0 : start;
}

void LayoutValueLabels(ValueLabel* labels, int n) {
    // Sorted top to bottom; labels at the same height keep their row order.
    for (int i = 1; i < n; i++) {
        ValueLabel moving = labels[i];
        int j = i;
        for (; j > 0 && labels[j - 1].y > moving.y; j--) labels[j] = labels[j - 1];
        labels[j] = moving;
    }
    if (n >= 2) {
        // The middle pair, labels m-1 and m, is pushed apart by half the shortfall each. Then
        // every label above is pushed up, and every label below pushed down, to at least
        // LabelSpacing from its neighbour.
        int m = n / 2;
        int32_t d = labels[m].y - labels[m - 1].y;
        if (d < LabelSpacing) {
            int32_t h = (LabelSpacing - d) / 2;
            labels[m].y += h;
            labels[m - 1].y -= h;
        }
        for (int k = m - 2; k >= 0; k--) {
            if (labels[k + 1].y - labels[k].y < LabelSpacing) labels[k].y = labels[k + 1].y - LabelSpacing;
        }
        for (int k = m + 1; k < n; k++) {
            if (labels[k].y - labels[k - 1].y < LabelSpacing) labels[k].y = labels[k - 1].y + LabelSpacing;
        }
    }
    // The lowest label never sinks below the zero line.
    if (n >= 1 && labels[n - 1].y > 0) {
        labels[n - 1].y = 0;
        // y above 0 lies below the zero line, since y grows downwards. Pinning the lowest label
        // can crowd the labels above it, so they are pushed up again.
        for (int k = n - 2; k >= 0; k--) {
            if (labels[k + 1].y - labels[k].y < LabelSpacing) labels[k].y = labels[k + 1].y - LabelSpacing;
        }
    }
}

void DrawGraph(HWindow, DrawContext* dc) {
    if (!dc) return;
    // The clip uses the copy of plotRect made when the graph opened.
    SetClipRect(dc, &graphState.plotRegion);
    SetOrigin(dc, PlotLeft, PlotOriginY());
    // The grid tiles are drawn even with no recording; everything after them needs a recording and
    // a position inside it.
    DrawTiles(dc);
    if (currentRecording >= recordingIndex.recordingCount) return;
    uint32_t first = recordingIndex.firstSample[currentRecording];
    int32_t count = RecordingSampleCount(currentRecording);
    if (count <= 0 || graphState.position >= count) return;
    ColumnSpan columns = ComputeColumns(graphState.position, graphState.positionMax, graphState.samplesPerColumn);
    DrawCurves(dc, columns, first, count);
    const Sample& centre = sampleStore.samples[first + (uint32_t)graphState.position];
    // Curves come first, then the value labels, then the time label, which alone moves the origin.
    DrawValueLabels(dc, centre);
    if (viewSettings.timeShown) DrawTimeLabel(dc, centre);
}
