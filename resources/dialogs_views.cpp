// The templates of the details table, the graph, the two display options
// dialogs and the colour picker: ids, kinds, texts, places in dialog units.
#include "resources/resources.h"

#include "resources/channel_labels.h"
#include "resources/dialog_ids.h"

namespace {

// Right-aligned text for the details table and the display options' figures.
const uint32_t textRight = StyleRight;
// Shared by the display options' colour cells and the picker's swatches, so both kinds of cell
// carry the same frame and style.
const uint32_t cell = StyleRight | StyleBorder | StyleNotify;

// Details: time and two value columns for nine rows; the tab control lies
// behind the table and comes last.
const ControlTemplate detailsControls[] = {
    {-1, CtlStatic, L"Zeit (s)", 16, 36, 36, 8, textRight},
    {DetailsFirstName, CtlStatic, nullptr, 56, 24, 36, 8, textRight},
    {DetailsFirstName + 1, CtlStatic, nullptr, 56, 36, 36, 8, textRight},
    {DetailsFirstName + 2, CtlStatic, nullptr, 96, 24, 36, 8, textRight},
    {DetailsFirstName + 3, CtlStatic, nullptr, 96, 36, 36, 8, textRight},
    {DetailsFirstTime, CtlStatic, nullptr, 16, 52, 36, 8, textRight},
    {DetailsFirstValue, CtlStatic, nullptr, 56, 52, 36, 8, textRight},
    {DetailsFirstValue + 1, CtlStatic, nullptr, 96, 52, 36, 8, textRight},
    {DetailsFirstTime + 1, CtlStatic, nullptr, 16, 64, 36, 8, textRight},
    {DetailsFirstValue + 2, CtlStatic, nullptr, 56, 64, 36, 8, textRight},
    {DetailsFirstValue + 3, CtlStatic, nullptr, 96, 64, 36, 8, textRight},
    {DetailsFirstTime + 2, CtlStatic, nullptr, 16, 76, 36, 8, textRight},
    {DetailsFirstValue + 4, CtlStatic, nullptr, 56, 76, 36, 8, textRight},
    {DetailsFirstValue + 5, CtlStatic, nullptr, 96, 76, 36, 8, textRight},
    {DetailsFirstTime + 3, CtlStatic, nullptr, 16, 88, 36, 8, textRight},
    {DetailsFirstValue + 6, CtlStatic, nullptr, 56, 88, 36, 8, textRight},
    {DetailsFirstValue + 7, CtlStatic, nullptr, 96, 88, 36, 8, textRight},
    {DetailsFirstTime + 4, CtlStatic, nullptr, 16, 100, 36, 8, textRight},
    {DetailsFirstValue + 8, CtlStatic, nullptr, 56, 100, 36, 8, textRight},
    {DetailsFirstValue + 9, CtlStatic, nullptr, 96, 100, 36, 8, textRight},
    {DetailsFirstTime + 5, CtlStatic, nullptr, 16, 112, 36, 8, textRight},
    {DetailsFirstValue + 10, CtlStatic, nullptr, 56, 112, 36, 8, textRight},
    {DetailsFirstValue + 11, CtlStatic, nullptr, 96, 112, 36, 8, textRight},
    {DetailsFirstTime + 6, CtlStatic, nullptr, 16, 124, 36, 8, textRight},
    {DetailsFirstValue + 12, CtlStatic, nullptr, 56, 124, 36, 8, textRight},
    {DetailsFirstValue + 13, CtlStatic, nullptr, 96, 124, 36, 8, textRight},
    {DetailsFirstTime + 7, CtlStatic, nullptr, 16, 136, 36, 8, textRight},
    {DetailsFirstValue + 14, CtlStatic, nullptr, 56, 136, 36, 8, textRight},
    {DetailsFirstValue + 15, CtlStatic, nullptr, 96, 136, 36, 8, textRight},
    {DetailsFirstTime + 8, CtlStatic, nullptr, 16, 148, 36, 8, textRight},
    {DetailsFirstValue + 16, CtlStatic, nullptr, 56, 148, 36, 8, textRight},
    {DetailsFirstValue + 17, CtlStatic, nullptr, 96, 148, 36, 8, textRight},
    {DetailsRowBar, CtlVScrollBar, nullptr, 136, 52, 11, 104, 0},
    {DetailsChannelBar, CtlHScrollBar, nullptr, 56, 160, 76, 10, 0},
    {DetailsTabs, CtlTab, nullptr, 4, 4, 152, 174, StyleRaggedRight},
};

// Graph: the plot area is no control; the scroll bars frame it exactly.
const ControlTemplate graphControls[] = {
    {GraphScrollBar, CtlVScrollBar, nullptr, 144, 4, 11, 137, 0},
    {GraphPositionBar, CtlHScrollBar, nullptr, 4, 144, 136, 10, 0},
    {GraphZoomTrack, CtlTrackBar, nullptr, 4, 156, 68, 12, 0},
    {GraphColumnTrack, CtlTrackBar, nullptr, 72, 156, 68, 12, 0},
    {GraphOptionsButton, CtlPushButton, L"<>", 144, 144, 11, 19, StyleMultiline},
    {-1, CtlStatic, L"Höhe *", 20, 168, 24, 8, StyleLeft},
    {-1, CtlStatic, L"Set/s", 88, 168, 24, 8, StyleLeft},
    {GraphZoomLabel, CtlStatic, L"1", 48, 168, 16, 8, StyleLeft},
    {GraphColumnLabel, CtlStatic, L"1", 116, 168, 16, 8, StyleLeft},
};

// Display options from the menu: the rows and the button that stores them.
const ControlTemplate menuOptionsControls[] = {
    {-1, CtlStatic, L"Zeige", 8, 8, 28, 8, StyleLeft},
    {-1, CtlStatic, L"Farbe", 96, 8, 28, 8, StyleCenter},
    {-1, CtlStatic, L"Wert", 128, 8, 20, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[0], 24, 20, 64, 8, StyleLeft},
    {DisplayCurveBox, CtlCheckBox, nullptr, 8, 18, 12, 12, 0},
    {DisplayCell, CtlStatic, nullptr, 96, 20, 28, 8, cell},
    {DisplayValueBox, CtlCheckBox, nullptr, 132, 18, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[1], 24, 32, 64, 8, StyleLeft},
    {DisplayCurveBox + 1, CtlCheckBox, nullptr, 8, 30, 12, 12, 0},
    {DisplayCell + 1, CtlStatic, nullptr, 96, 32, 28, 8, cell},
    {DisplayValueBox + 1, CtlCheckBox, nullptr, 132, 30, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[2], 24, 44, 64, 8, StyleLeft},
    {DisplayCurveBox + 2, CtlCheckBox, nullptr, 8, 42, 12, 12, 0},
    {DisplayCell + 2, CtlStatic, nullptr, 96, 44, 28, 8, cell},
    {DisplayValueBox + 2, CtlCheckBox, nullptr, 132, 42, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[3], 24, 56, 64, 8, StyleLeft},
    {DisplayCurveBox + 3, CtlCheckBox, nullptr, 8, 54, 12, 12, 0},
    {DisplayCell + 3, CtlStatic, nullptr, 96, 56, 28, 8, cell},
    {DisplayValueBox + 3, CtlCheckBox, nullptr, 132, 54, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[4], 24, 68, 64, 8, StyleLeft},
    {DisplayCurveBox + 4, CtlCheckBox, nullptr, 8, 66, 12, 12, 0},
    {DisplayCell + 4, CtlStatic, nullptr, 96, 68, 28, 8, cell},
    {DisplayValueBox + 4, CtlCheckBox, nullptr, 132, 66, 12, 12, 0},
    {DisplayAnalogLabels, CtlStatic, nullptr, 24, 80, 64, 8, StyleLeft},
    {DisplayCurveBox + 5, CtlCheckBox, nullptr, 8, 78, 12, 12, 0},
    {DisplayCell + 5, CtlStatic, nullptr, 96, 80, 28, 8, cell},
    {DisplayValueBox + 5, CtlCheckBox, nullptr, 132, 78, 12, 12, 0},
    {DisplayAnalogLabels + 1, CtlStatic, nullptr, 24, 92, 64, 8, StyleLeft},
    {DisplayCurveBox + 6, CtlCheckBox, nullptr, 8, 90, 12, 12, 0},
    {DisplayCell + 6, CtlStatic, nullptr, 96, 92, 28, 8, cell},
    {DisplayValueBox + 6, CtlCheckBox, nullptr, 132, 90, 12, 12, 0},
    {DisplayAnalogLabels + 2, CtlStatic, nullptr, 24, 104, 64, 8, StyleLeft},
    {DisplayCurveBox + 7, CtlCheckBox, nullptr, 8, 102, 12, 12, 0},
    {DisplayCell + 7, CtlStatic, nullptr, 96, 104, 28, 8, cell},
    {DisplayValueBox + 7, CtlCheckBox, nullptr, 132, 102, 12, 12, 0},
    {-1, CtlStatic, L"Zeitwert", 24, 116, 64, 8, StyleLeft},
    {DisplayTimeBox, CtlCheckBox, nullptr, 8, 114, 12, 12, 0},
    {DisplaySave, CtlPushButton, L"Einstellungen Speichern", 29, 160, 100, 16, StyleMultiline},
};

// Display options from the graph: the recording tabs with their figures above the rows.
const ControlTemplate graphOptionsControls[] = {
    {-1, CtlStatic, L"Anz. Datensätze", 20, 24, 68, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 24, 4, 8, StyleLeft},
    {DisplayFigures, CtlStatic, nullptr, 100, 24, 40, 8, textRight},
    {-1, CtlStatic, L"Aufzeichungszeit (s)", 20, 36, 68, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 36, 4, 8, StyleLeft},
    {DisplayFigures + 1, CtlStatic, nullptr, 100, 36, 40, 8, textRight},
    {-1, CtlStatic, L"Zeige", 8, 56, 28, 8, StyleLeft},
    {-1, CtlStatic, L"Farbe", 96, 56, 28, 8, StyleCenter},
    {-1, CtlStatic, L"Wert", 128, 56, 20, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[0], 24, 68, 64, 8, StyleLeft},
    {DisplayCurveBox, CtlCheckBox, nullptr, 8, 66, 12, 12, 0},
    {DisplayCell, CtlStatic, nullptr, 96, 68, 28, 8, cell},
    {DisplayValueBox, CtlCheckBox, nullptr, 132, 66, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[1], 24, 80, 64, 8, StyleLeft},
    {DisplayCurveBox + 1, CtlCheckBox, nullptr, 8, 78, 12, 12, 0},
    {DisplayCell + 1, CtlStatic, nullptr, 96, 80, 28, 8, cell},
    {DisplayValueBox + 1, CtlCheckBox, nullptr, 132, 78, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[2], 24, 92, 64, 8, StyleLeft},
    {DisplayCurveBox + 2, CtlCheckBox, nullptr, 8, 90, 12, 12, 0},
    {DisplayCell + 2, CtlStatic, nullptr, 96, 92, 28, 8, cell},
    {DisplayValueBox + 2, CtlCheckBox, nullptr, 132, 90, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[3], 24, 104, 64, 8, StyleLeft},
    {DisplayCurveBox + 3, CtlCheckBox, nullptr, 8, 102, 12, 12, 0},
    {DisplayCell + 3, CtlStatic, nullptr, 96, 104, 28, 8, cell},
    {DisplayValueBox + 3, CtlCheckBox, nullptr, 132, 102, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[4], 24, 116, 64, 8, StyleLeft},
    {DisplayCurveBox + 4, CtlCheckBox, nullptr, 8, 114, 12, 12, 0},
    {DisplayCell + 4, CtlStatic, nullptr, 96, 116, 28, 8, cell},
    {DisplayValueBox + 4, CtlCheckBox, nullptr, 132, 114, 12, 12, 0},
    {DisplayAnalogLabels, CtlStatic, nullptr, 24, 128, 64, 8, StyleLeft},
    {DisplayCurveBox + 5, CtlCheckBox, nullptr, 8, 126, 12, 12, 0},
    {DisplayCell + 5, CtlStatic, nullptr, 96, 128, 28, 8, cell},
    {DisplayValueBox + 5, CtlCheckBox, nullptr, 132, 126, 12, 12, 0},
    {DisplayAnalogLabels + 1, CtlStatic, nullptr, 24, 140, 64, 8, StyleLeft},
    {DisplayCurveBox + 6, CtlCheckBox, nullptr, 8, 138, 12, 12, 0},
    {DisplayCell + 6, CtlStatic, nullptr, 96, 140, 28, 8, cell},
    {DisplayValueBox + 6, CtlCheckBox, nullptr, 132, 138, 12, 12, 0},
    {DisplayAnalogLabels + 2, CtlStatic, nullptr, 24, 152, 64, 8, StyleLeft},
    {DisplayCurveBox + 7, CtlCheckBox, nullptr, 8, 150, 12, 12, 0},
    {DisplayCell + 7, CtlStatic, nullptr, 96, 152, 28, 8, cell},
    {DisplayValueBox + 7, CtlCheckBox, nullptr, 132, 150, 12, 12, 0},
    {-1, CtlStatic, L"Zeitwert", 24, 164, 64, 8, StyleLeft},
    {DisplayTimeBox, CtlCheckBox, nullptr, 8, 162, 12, 12, 0},
    {DisplayTabs, CtlTab, nullptr, 4, 4, 152, 44, 0},
};

// Colour picker: fourteen swatches in palette order and "Abbruch".
const ControlTemplate colorPickerControls[] = {
    {PickerFirstSwatch, CtlStatic, nullptr, 8, 8, 14, 14, cell},
    {PickerFirstSwatch + 1, CtlStatic, nullptr, 26, 8, 14, 14, cell},
    {PickerFirstSwatch + 2, CtlStatic, nullptr, 44, 8, 14, 14, cell},
    {PickerFirstSwatch + 3, CtlStatic, nullptr, 62, 8, 14, 14, cell},
    {PickerFirstSwatch + 4, CtlStatic, nullptr, 80, 8, 14, 14, cell},
    {PickerFirstSwatch + 5, CtlStatic, nullptr, 98, 8, 14, 14, cell},
    {PickerFirstSwatch + 6, CtlStatic, nullptr, 8, 28, 14, 14, cell},
    {PickerFirstSwatch + 7, CtlStatic, nullptr, 26, 28, 14, 14, cell},
    {PickerFirstSwatch + 8, CtlStatic, nullptr, 44, 28, 14, 14, cell},
    {PickerFirstSwatch + 9, CtlStatic, nullptr, 62, 28, 14, 14, cell},
    {PickerFirstSwatch + 10, CtlStatic, nullptr, 80, 28, 14, 14, cell},
    {PickerFirstSwatch + 11, CtlStatic, nullptr, 98, 28, 14, 14, cell},
    {PickerFirstSwatch + 12, CtlStatic, nullptr, 116, 8, 14, 14, cell},
    {PickerFirstSwatch + 13, CtlStatic, nullptr, 134, 8, 14, 14, cell},
    {IdCancel, CtlPushButton, L"Abbruch", 116, 28, 32, 14, 0},
};

// This file's own copy, inside its anonymous namespace, so it does not clash with the one in the
// readout templates.
template <size_t N>
constexpr int CountOf(const ControlTemplate (&)[N]) { return (int)N; }

}  // namespace

// Row i (0 to 8) lies at y 52 + 12 i with its time at DetailsFirstTime + i and its values at
// DetailsFirstValue + 2 i (x 56) and + 2 i + 1 (x 96); row 4 at y 100 holds 5014, 5034 and 5035.
// The row bar spans y 52 to 156, the rows exactly, and the channel bar x 56 to 132, both value
// columns; the tab covers 4 to 178 behind them.
const DialogTemplate detailsDialogTemplate = {
    DetailsDialogId, L"Details", 8, 6, 18, 160, 182, true, detailsControls, CountOf(detailsControls)};
// The vertical bar spans y 4 to 141 and the horizontal bar x 4 to 140; the two track bars, 68
// units each, fill x 4 to 140 below, each with its "1" label after its caption. The options button
// fills the corner square beside them from y 144 to 163.
const DialogTemplate graphDialogTemplate = {
    GraphDialogId, L"Graph", 8, 6, 18, 160, 182, true, graphControls, CountOf(graphControls)};
// Rows step by 12 from y 68: channel i gets curve box 6010 + i, colour cell 6020 + i and value box
// 6030 + i, e.g. rpm (i = 3) at y 104 uses 6013, 6023 and 6033. The tab spans y 4 to 48 around the
// two figures at 6001 and 6002 and, last in the list, lies behind them; this dialog has no save
// button.
const DialogTemplate graphOptionsDialogTemplate = {
    GraphOptionsId, L"Darstellung", 8, 0, 0, 160, 182, false, graphOptionsControls, CountOf(graphOptionsControls)};
// The same rows and ids as the graph's display options, 48 units higher (first row at y 20 instead
// of 68), so one procedure can address both by id; it has no figures or tabs, and adds the save
// button 6501 at y 160.
const DialogTemplate menuOptionsDialogTemplate = {
    MenuOptionsId, L"Darstellung", 8, 0, 0, 160, 182, false, menuOptionsControls, CountOf(menuOptionsControls)};
// No title; swatches 0 to 5 fill the top row at x 8 + 18 i (y 8), 6 to 11 the row below (y 28),
// and 12 and 13 continue the top row at x 116 and 134, above "Abbruch", which ends at x 148 in the
// 156-wide dialog. Example: id 7010 is swatch 9, at x 62, y 28.
const DialogTemplate colorPickerTemplate = {
    ColorPickerId, nullptr, 8, 0, 0, 156, 48, false, colorPickerControls, CountOf(colorPickerControls)};
