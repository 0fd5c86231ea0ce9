// The graph dialog: per-channel decade scales, zoom, samples per column and
// scrolling, and the way to the display options. Painting is graph_draw.cpp.
#include "views/views.h"

#include "model/format.h"
#include "model/stats.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"
#include "resources/resources.h"
#include "settings/settings.h"

#include <cwchar>

// Shared with the painting in graph_draw.cpp. position is the centre sample's offset in the
// recording. The other fields are samplesPerColumn, zoom, scrollY, the pens, the label font and
// the plot rectangles.
GraphState graphState;
// One scale per channel row, set by ComputeGraphScales. Rows left unscaled are neither drawn nor
// labelled.
GraphScale graphScale[8];

enum : int {
    IdOptionsButton = GraphOptionsButton, IdPositionBar = GraphPositionBar, IdScrollBar = GraphScrollBar,
    IdColumnTrack = GraphColumnTrack, IdZoomTrack = GraphZoomTrack, IdColumnLabel = GraphColumnLabel,
    IdZoomLabel = GraphZoomLabel, OptionsTemplate = GraphOptionsId
};

// For example, minimum 37 and maximum 1234 give range 1197, step 1000, base 0 and span 10000. A
// range of zero or less, a flat channel, leaves the row unscaled.
GraphScale DecadeScale(int64_t minimum, int64_t maximum) {
    GraphScale scale = {false, 0, 0};
    int64_t range = maximum - minimum;
    if (range <= 0) return scale;
    // The step is the largest power of ten not above the range, found by
    // integer division: a floating logarithm of 1000 may come out as 2.999...
    int64_t step = 1;
    while (range / step >= 10) step *= 10;
    // Division truncates toward zero, so a negative minimum is first moved down by step-1. Minimum
    // -37 and maximum 100 give step 100 and base (-136/100)*100 = -100.
    if (minimum < 0) scale.base = ((minimum - (step - 1)) / step) * step;
    else scale.base = (minimum / step) * step;
    scale.span = 10 * step;
    scale.scaled = true;
    return scale;
}

namespace {

// The samples per column at which the whole recording fits the plot; at least 1.
int32_t FullSamplesPerColumn() {
    // This rounds up: 1000 samples over 400 columns give 3 per column.
    int32_t full = (CurrentRecordingCount() + PlotWidth - 1) / PlotWidth;
    return full < 1 ? 1 : full;
}

void ShowNumber(HWindow dialog, int id, unsigned value) {
    // Twelve places hold any 32-bit unsigned value, ten digits, plus the terminator.
    wchar_t text[12];
    std::swprintf(text, 12, L"%u", value);
    SetControlText(dialog, id, text);
}

void MakePens() {
    // Colour indexes pass through PaletteColor, so a stored index out of range still gives a pen.
    for (int c = 0; c < 8; c++) graphState.curvePen[c] = CreatePen(PaletteColor(viewSettings.colorIndex[c]));
}

void DeletePens() {
    for (int c = 0; c < 8; c++) {
        if (graphState.curvePen[c]) DestroyPen(graphState.curvePen[c]);
        graphState.curvePen[c] = nullptr;
    }
}

// The graph opens on the last recording, or on the one the caller names.
void OpenGraph(HWindow dialog, intptr_t recording) {
    uint8_t count = recordingIndex.recordingCount;
    // recording counts from 1, so 3 opens index 2, while 0 or a number past the count opens the
    // last recording.
    if (recording >= 1 && recording <= count) currentRecording = (uint8_t)(recording - 1);
    else currentRecording = (uint8_t)(count > 0 ? count - 1 : 0);
    MakePens();
    graphState.labelFont = CreateFontOfHeight(12, L"Arial");
    InitGraphView(dialog);
    // The keys and the wheel move through time; Shift+wheel scrolls a zoomed plot.
    BindScrollKeys(dialog, IdPositionBar, IdPositionBar, IdScrollBar);
    // This copy must follow InitGraphView, which sets plotRect; DrawGraph clips to the copy.
    graphState.plotRegion = graphState.plotRect;
    InitDialogFrame(dialog);
}

void CloseGraph(HWindow dialog) {
    DeletePens();
    if (graphState.labelFont) DestroyFont(graphState.labelFont);
    graphState.labelFont = nullptr;
    // The dialog ends with result 1.
    EndDialog(dialog, 1);
}

void ZoomChanged(HWindow dialog) {
    // Track positions 0, 1 and 2 give zoom 1, 2 and 5.
    static const uint8_t zoomOfPosition[3] = {1, 2, 5};
    int p = BarPos(dialog, IdZoomTrack);
    if (p < 0) p = 0;
    if (p > 2) p = 2;
    graphState.zoom = zoomOfPosition[p];
    ShowNumber(dialog, IdZoomLabel, graphState.zoom);
    if (p != 0) {
        // A zoomed plot is zoom times PlotHeight tall and starts scrolled to its end. At zoom 2,
        // scrollY is PlotHeight, so PlotOriginY stays PlotHeight+1 as at zoom 1 and the zero line
        // keeps its place.
        graphState.scrollY = PlotHeight * graphState.zoom - PlotHeight;
        BarSetRange(dialog, IdScrollBar, 0, graphState.scrollY, false);
    } else {
        graphState.scrollY = 0;
        BarSetRange(dialog, IdScrollBar, -1, 0, false);
    }
    BarSetPos(dialog, IdScrollBar, graphState.scrollY, true);
    RedrawPlot(dialog);
}

void ColumnsChanged(HWindow dialog) {
    // Track position 0 fits the whole recording, and each step right takes one sample fewer per
    // column, down to 1.
    int32_t perColumn = FullSamplesPerColumn() - BarPos(dialog, IdColumnTrack);
    graphState.samplesPerColumn = (uint16_t)(perColumn < 1 ? 1 : perColumn);
    ShowNumber(dialog, IdColumnLabel, graphState.samplesPerColumn);
    RedrawPlot(dialog);
}

int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    return value < low ? low : value > high ? high : value;
}

void PositionScrolled(HWindow dialog, uintptr_t wParam) {
    // A line step moves one column of samples and a page step moves ten. The thumb gives the
    // sample offset itself, because the bar's range is 0..positionMax.
    int32_t n = graphState.samplesPerColumn;
    int32_t p = graphState.position;
    switch (LowWord(wParam)) {
    case ScrollLineUp: p -= n; break;
    case ScrollLineDown: p += n; break;
    case ScrollPageUp: p -= 10 * n; break;
    case ScrollPageDown: p += 10 * n; break;
    case ScrollThumbPosition: p = HighWord(wParam); break;
    default: break;
    }
    p = Clamp(p, 0, graphState.positionMax);
    // Nothing is repainted when the clamp leaves the position where it was, for example at either
    // end.
    if (p == graphState.position) return;
    graphState.position = p;
    BarSetPos(dialog, IdPositionBar, p, true);
    RedrawPlot(dialog);
}

void VerticalScrolled(HWindow dialog, uintptr_t wParam) {
    int32_t y = graphState.scrollY;
    switch (LowWord(wParam)) {
    case ScrollLineUp: y -= 2; break;
    case ScrollLineDown: y += 2; break;
    case ScrollPageUp: y -= 10; break;
    case ScrollPageDown: y += 10; break;
    case ScrollThumbPosition: y = HighWord(wParam); break;
    default: break;
    }
    // The limit is the zoomed plot's extra height. It is 0 at zoom 1, so an unzoomed plot never
    // scrolls.
    y = Clamp(y, 0, PlotHeight * graphState.zoom - PlotHeight);
    if (y == graphState.scrollY) return;
    graphState.scrollY = y;
    BarSetPos(dialog, IdScrollBar, y, true);
    RedrawPlot(dialog);
}

// Colours and flags take effect at the next paint; only another recording
// starts the view afresh.
void OpenDisplayOptions(HWindow dialog) {
    // The options get 1 so that they show the recording tabs. The pens are rebuilt because the
    // colour indexes may have changed.
    uint8_t shown = currentRecording;
    RunModalDialog(OptionsTemplate, dialog, DisplayOptionsProc, 1);
    DeletePens();
    MakePens();
    if (currentRecording != shown) InitGraphView(dialog);
    RedrawPlot(dialog);
}

void HorizontalScrolled(HWindow dialog, uintptr_t wParam, intptr_t sender) {
    // sender is the control id from lParam; the two tracks and the position bar all send
    // horizontal scrolls.
    if (sender == IdZoomTrack) ZoomChanged(dialog);
    else if (sender == IdColumnTrack) ColumnsChanged(dialog);
    else if (sender == IdPositionBar) PositionScrolled(dialog, wParam);
}

}  // namespace

void ComputeGraphScales() {
    // The menu offers the graph only with samples; an empty store still must
    // not make it read past the recording index.
    bool any = currentRecording < recordingIndex.recordingCount;
    // ComputeRecordingStats fills recordingStats, whose minimum and maximum samples give each
    // row's range.
    if (any) ComputeRecordingStats(currentRecording);
    for (int c = 0; c < 8; c++) {
        graphScale[c] = any ? DecadeScale((int64_t)ChannelRawValue(recordingStats.minSample, c),
                                          (int64_t)ChannelRawValue(recordingStats.maxSample, c))
                            : GraphScale{false, 0, 0};
    }
}

void InitGraphView(HWindow dialog) {
    ComputeGraphScales();
    int32_t count = CurrentRecordingCount();
    int32_t full = FullSamplesPerColumn();
    // The view opens unzoomed, showing the whole recording centred on its middle sample: 1001
    // samples give position 500 and positionMax 1000. With no samples, positionMax is -1 and
    // position 0, which DrawGraph treats as nothing to draw.
    graphState.samplesPerColumn = (uint16_t)full;
    graphState.positionMax = count - 1;
    graphState.zoom = 1;
    graphState.scrollY = 0;
    graphState.position = (count - 1) / 2;
    graphState.plotRect = Rect{PlotLeft, PlotTop, PlotLeft + PlotWidth, PlotTop + PlotHeight};
    ShowNumber(dialog, IdColumnLabel, graphState.samplesPerColumn);
    ShowNumber(dialog, IdZoomLabel, 1);
    BarSetRange(dialog, IdZoomTrack, 0, 2, false);
    TrackSetTickFrequency(dialog, IdZoomTrack, 1);
    BarSetPos(dialog, IdZoomTrack, 0, true);
    // The column track runs 0..full-1, that is, from full samples per column down to 1.
    BarSetRange(dialog, IdColumnTrack, 0, full - 1, false);
    TrackSetTickFrequency(dialog, IdColumnTrack, 1);
    BarSetPos(dialog, IdColumnTrack, 0, true);
    BarSetRange(dialog, IdScrollBar, -1, 0, false);
    BarSetPos(dialog, IdScrollBar, 0, true);
    BarSetRange(dialog, IdPositionBar, 0, graphState.positionMax, false);
    BarSetPos(dialog, IdPositionBar, graphState.position, true);
}

void RedrawPlot(HWindow dialog) {
    // Only the plot rectangle is marked for repaint.
    InvalidateRect(dialog, &graphState.plotRect, false);
}

intptr_t GraphDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog:
        OpenGraph(dialog, lParam);
        return 1;
    case MsgPaint:
        // lParam carries the draw context.
        DrawGraph(dialog, reinterpret_cast<DrawContext*>(lParam));
        return 1;
    case MsgClose:
        CloseGraph(dialog);
        return 1;
    case MsgCommand:
        if (LowWord(wParam) == 1) SendMessageTo(dialog, MsgClose, 0, 0);
        else if (LowWord(wParam) == IdOptionsButton) OpenDisplayOptions(dialog);
        return 1;
    case MsgHScroll:
        HorizontalScrolled(dialog, wParam, lParam);
        return 1;
    case MsgVScroll:
        VerticalScrolled(dialog, wParam);
        return 1;
    default:
        return 0;
    }
}

bool SaveGraphPicture(int recording, const char* path, int scale) {
    // recording reaches OpenGraph as the init parameter, so it counts from 1 there too.
    return SaveDialogPicture(&graphDialogTemplate, GraphDialogProc, recording, path, scale);
}
