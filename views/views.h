// The Minimum / Maximum dialog, the details table, the graph, the display
// options and the colour picker.
#pragma once

#include "model/store.h"
#include "platform/platform.h"

#include <cstdint>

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
void DrawGraph(HWindow dialog, DrawContext* dc);
