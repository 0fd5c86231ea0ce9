// The analysis picture of a recording: the plot with every pixel column's
// minimum and maximum, a time axis and one value axis per unit, a legend,
// cursors A and B, and beside the plot the table of the span. It is built as
// a PlotPicture, so the same items go through the platform's drawing calls
// (a window's paint, a PNG) or into SVG text. What it draws from is one plain
// record, which a window changes by the hit tests below.
#pragma once

#include "model/channels.h"
#include "views/views.h"

#include <cstdint>
#include <string>
#include <vector>

// The curves: the channels, then the two derived from them.
enum : int { PowerCurve = ChannelCount, CapacityCurve = ChannelCount + 1, AnalysisCurveCount = ChannelCount + 2 };

struct AnalysisState {
    uint8_t recording;    // 0-based
    double fromSeconds;   // the view: sample time at the plot's left edge
    double toSeconds;     // and at its right edge
    bool hasCursorA, hasCursorB;
    uint32_t cursorA;     // sample offsets in the recording
    uint32_t cursorB;
    uint16_t shownCurves; // bit k: curve k is drawn
    int overlay;          // a recording laid over, aligned at its start, drawn lighter; -1 for none
};

// Recording r whole, with the channels the display options show.
AnalysisState AnalysisStateOf(uint8_t r);
// The seconds of a sample of the state's recording, and the sample nearest
// to a time.
double AnalysisSampleSeconds(const AnalysisState& state, uint32_t offset);
uint32_t AnalysisSampleNear(const AnalysisState& state, double seconds);

// Where the parts of the picture lie at a size.
struct LegendEntry {
    int curve;
    Rect box;  // the entry's colour mark and text
};
struct AnalysisLayout {
    int width, height;
    int cell;           // a text line's height
    Rect plot;          // the curves' area
    Rect table;         // the table beside it
    int legendCount;
    LegendEntry legend[AnalysisCurveCount];
};
AnalysisLayout LayOutAnalysis(const AnalysisState& state, int width, int height);

// The table's lines as the picture shows them, cells tab-separated: the
// times of A, B and Δt; a header and one line per curve shown (value at A,
// at B, B − A, minimum, maximum, mean); then the span's totals.
std::vector<std::wstring> AnalysisTableLines(const AnalysisState& state);

// Hit tests in picture pixels. The sample nearest to a point on the plot
// (false off the plot or without samples); the cursor within a few pixels of
// x on the plot or its letter above it (0 for A, 1 for B, -1 for none; the
// nearer one wins); the curve of the legend entry under a point (-1 for none).
bool AnalysisSampleAt(const AnalysisState& state, const AnalysisLayout& layout, int x, int y, uint32_t* offset);
int AnalysisCursorNear(const AnalysisState& state, const AnalysisLayout& layout, int x, int y);
int AnalysisLegendAt(const AnalysisLayout& layout, int x, int y);
// The column of a cursor's line (0 for A, 1 for B), -1 when it is not set or
// not in view.
int AnalysisCursorColumn(const AnalysisState& state, const AnalysisLayout& layout, int which);

// The picture at width x height; false with a reason when the state names
// no recording with samples.
bool BuildAnalysisPicture(const AnalysisState& state, int width, int height, PlotPicture* picture, std::wstring* problem);
