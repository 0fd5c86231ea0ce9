// The Minimum / Maximum dialog, the details table, the graph, the display
// options and the colour picker.
#pragma once

#include "model/store.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>
#include <vector>

enum : int { PaletteSize = 14 };
extern const Color Palette[PaletteSize];
extern uint8_t currentRecording;
extern uint8_t pickedColor;
extern HBrush cellBrush[8];
extern HBrush swatchBrush[PaletteSize];

intptr_t MinMaxDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t DetailsDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
// MsgInitDialog's lParam: 0 opens the last recording, r opens recording r (1-based).
intptr_t GraphDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
// The device screen with the graph of recording r (1-based, 0: the last) as
// the dialog first shows it, saved as a PNG scaled by `scale`.
bool SaveGraphPicture(int recording, const char* path, int scale);
intptr_t DisplayOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
intptr_t ColorPickerProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);

// ---------------------------------------------------------------------------
// Display options

// Samples of currentRecording; 0 when it names no recording.
int32_t CurrentRecordingCount();
// The palette colour of an index; indices outside 0..13 take the nearest end.
Color PaletteColor(int32_t index);
void ShowRecordingInfo(HWindow dialog);
void ApplyDisplayOptions(HWindow dialog, HBrush brushes[8], bool store);

// ---------------------------------------------------------------------------
// Details table

struct DetailsState {
    int32_t firstRow;      // offset of the sample in table row 0 from the recording's first
    uint8_t firstChannel;  // channel row of the first value column, 0..6
};
extern DetailsState detailsState;

void FillDetailsTable(HWindow dialog);

// ---------------------------------------------------------------------------
// Graph

enum : int {
    PlotLeft = 6, PlotTop = 8, PlotWidth = 204, PlotHeight = 222,
    CentreColumn = 102, LabelSpacing = 12, LabelHalfHeight = 6,
    MaxValueLabels = 8, ValueTextCapacity = 20
};
inline constexpr Color PlotBackground = 0xC0C0C0;

struct GraphState {
    uint16_t samplesPerColumn;  // samples averaged into one pixel column, at least 1
    int32_t positionMax;        // samples of the recording minus 1
    int32_t position;           // sample starting the centre column, from the recording's first
    int32_t scrollY;            // 0 shows the top of the zoomed graph
    uint8_t zoom;               // vertical zoom 1, 2 or 5
    Rect plotRect;              // the plot area in client pixels
    HPen curvePen[8];           // one pen per channel row in its palette colour
    HFont labelFont;            // font of the value and time labels
    Rect plotRegion;            // clip of every paint, equal to plotRect
};
extern GraphState graphState;

// The decade scale of one channel row. The values of every row fit in 32 bits
// (rpm unsigned, the rest signed); they are held in 64 bits so that a span of
// ten steps can never overflow.
struct GraphScale {
    bool scaled;   // the row's values are not all equal
    int64_t base;  // value on gridline 0
    int64_t span;  // value difference from gridline 0 to gridline 10
};
extern GraphScale graphScale[8];

GraphScale DecadeScale(int64_t minimum, int64_t maximum);
// The decade scale of every row for currentRecording.
void ComputeGraphScales();
void InitGraphView(HWindow dialog);
void RedrawPlot(HWindow dialog);

// The pixel columns a paint draws: columns firstCol..endCol - 1, the window of
// column firstCol starting firstStart samples after the recording's first.
struct ColumnSpan {
    int32_t firstCol;
    int32_t endCol;
    int32_t firstStart;
};
ColumnSpan ComputeColumns(int32_t position, int32_t positionMax, int32_t samplesPerColumn);
// Start of a column's window, never later than count - samplesPerColumn.
int32_t ColumnWindowStart(const ColumnSpan& columns, int32_t col, int32_t samplesPerColumn, int32_t count);

struct ValueLabel {
    uint8_t row;                       // channel row: value and colour
    int32_t y;                         // plot y, moved by the layout
    wchar_t text[ValueTextCapacity];   // value with unit
};
// Sorts the labels from top to bottom and spreads them at least 12 pixels
// apart about the middle, keeping the lowest at or above the zero line.
void LayoutValueLabels(ValueLabel* labels, int count);
// The labels of the centre sample's shown rows, laid out, for a plot whose
// ten steps are fullScale pixels high; returns how many.
int GraphValueLabels(ValueLabel* labels, const Sample& centre, int32_t fullScale);
// A column's plot y: the window's values of one row averaged as the paint does.
int32_t ColumnYOfRow(int row, const Sample* window, int32_t count, int64_t base, float perPixel);
void DrawGraph(HWindow dialog, DrawContext* dc);

// ---------------------------------------------------------------------------
// The plot alone as a picture (zeb-cli plot): the graph's rules at any size,
// over a whole recording or a part of it, kept as a list of what to draw so
// that it can go to a drawing context (PNG) or be written as SVG.

struct PlotRequest {
    int recording;       // 1-based; 0: the last
    int width, height;   // the picture in logical pixels
    double fromSeconds;  // the part shown, in the time label's seconds; < 0: from the start
    double toSeconds;    // < 0: to the end
};

enum PlotItemKind { PlotFill, PlotLine, PlotText };
struct PlotItem {
    PlotItemKind kind;
    Color color;                // fill, pen or text colour
    Color back;                 // PlotText: its opaque background
    Rect box;                   // PlotFill
    std::vector<Point> points;  // PlotLine: drawn as a polyline, the last point left out
    int x, y;                   // PlotText: anchor and top
    TextAlign align;            // PlotText
    int fontHeight;             // PlotText: line height in pixels
    std::wstring text;          // PlotText
};

struct PlotPicture {
    int width, height;
    Rect plot;                      // the grey plot area
    uint32_t firstSample;           // the samples shown, first..endSample - 1
    uint32_t endSample;
    double firstSeconds, lastSeconds;  // their times
    std::vector<PlotItem> items;    // in drawing order
};

// Builds the picture from the store and the view settings; false with a
// German reason when the request cannot be drawn (no such recording, an empty
// part).
bool BuildPlotPicture(const PlotRequest& request, PlotPicture* picture, std::wstring* problem);
// Draws it through the platform's drawing calls.
void DrawPlotPicture(DrawContext* dc, const PlotPicture& picture);
// Saves it as PNG, each logical pixel drawn scale x scale.
bool SavePlotPicturePng(const PlotPicture& picture, const char* path, int scale);
// The picture as an SVG document, scale x its logical size.
std::string PlotPictureSvg(const PlotPicture& picture, int scale);
