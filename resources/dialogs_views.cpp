// The templates of the details table, the graph, the two display options
// dialogs and the colour picker: ids, kinds, texts, places in dialog units.
#include "resources/resources.h"

#include "resources/channel_labels.h"

namespace {

const uint32_t textRight = StyleRight;
const uint32_t cell = StyleRight | StyleBorder | StyleNotify;

// Details: time and two value columns for nine rows; the tab control lies
// behind the table and comes last.
const ControlTemplate detailsControls[] = {
    {-1, CtlStatic, L"Zeit (s)", 16, 36, 36, 8, textRight},
    {5004, CtlStatic, nullptr, 56, 24, 36, 8, textRight},
    {5005, CtlStatic, nullptr, 56, 36, 36, 8, textRight},
    {5006, CtlStatic, nullptr, 96, 24, 36, 8, textRight},
    {5007, CtlStatic, nullptr, 96, 36, 36, 8, textRight},
    {5010, CtlStatic, nullptr, 16, 52, 36, 8, textRight},
    {5030, CtlStatic, nullptr, 56, 52, 36, 8, textRight},
    {5031, CtlStatic, nullptr, 96, 52, 36, 8, textRight},
    {5011, CtlStatic, nullptr, 16, 64, 36, 8, textRight},
    {5032, CtlStatic, nullptr, 56, 64, 36, 8, textRight},
    {5033, CtlStatic, nullptr, 96, 64, 36, 8, textRight},
    {5012, CtlStatic, nullptr, 16, 76, 36, 8, textRight},
    {5034, CtlStatic, nullptr, 56, 76, 36, 8, textRight},
    {5035, CtlStatic, nullptr, 96, 76, 36, 8, textRight},
    {5013, CtlStatic, nullptr, 16, 88, 36, 8, textRight},
    {5036, CtlStatic, nullptr, 56, 88, 36, 8, textRight},
    {5037, CtlStatic, nullptr, 96, 88, 36, 8, textRight},
    {5014, CtlStatic, nullptr, 16, 100, 36, 8, textRight},
    {5038, CtlStatic, nullptr, 56, 100, 36, 8, textRight},
    {5039, CtlStatic, nullptr, 96, 100, 36, 8, textRight},
    {5015, CtlStatic, nullptr, 16, 112, 36, 8, textRight},
    {5040, CtlStatic, nullptr, 56, 112, 36, 8, textRight},
    {5041, CtlStatic, nullptr, 96, 112, 36, 8, textRight},
    {5016, CtlStatic, nullptr, 16, 124, 36, 8, textRight},
    {5042, CtlStatic, nullptr, 56, 124, 36, 8, textRight},
    {5043, CtlStatic, nullptr, 96, 124, 36, 8, textRight},
    {5017, CtlStatic, nullptr, 16, 136, 36, 8, textRight},
    {5044, CtlStatic, nullptr, 56, 136, 36, 8, textRight},
    {5045, CtlStatic, nullptr, 96, 136, 36, 8, textRight},
    {5018, CtlStatic, nullptr, 16, 148, 36, 8, textRight},
    {5046, CtlStatic, nullptr, 56, 148, 36, 8, textRight},
    {5047, CtlStatic, nullptr, 96, 148, 36, 8, textRight},
    {5002, CtlVScrollBar, nullptr, 136, 52, 11, 104, 0},
    {5003, CtlHScrollBar, nullptr, 56, 160, 76, 10, 0},
    {5001, CtlTab, nullptr, 4, 4, 152, 174, StyleRaggedRight},
};

// Graph: the plot area is no control; the scroll bars frame it exactly.
const ControlTemplate graphControls[] = {
    {5503, CtlVScrollBar, nullptr, 144, 4, 11, 137, 0},
    {5502, CtlHScrollBar, nullptr, 4, 144, 136, 10, 0},
    {5505, CtlTrackBar, nullptr, 4, 156, 68, 12, 0},
    {5504, CtlTrackBar, nullptr, 72, 156, 68, 12, 0},
    {5501, CtlPushButton, L"<>", 144, 144, 11, 19, StyleMultiline},
    {-1, CtlStatic, L"Höhe *", 20, 168, 24, 8, StyleLeft},
    {-1, CtlStatic, L"Set/s", 88, 168, 24, 8, StyleLeft},
    {5507, CtlStatic, L"1", 48, 168, 16, 8, StyleLeft},
    {5506, CtlStatic, L"1", 116, 168, 16, 8, StyleLeft},
};

// Display options from the menu: the rows and the button that stores them.
const ControlTemplate menuOptionsControls[] = {
    {-1, CtlStatic, L"Zeige", 8, 8, 28, 8, StyleLeft},
    {-1, CtlStatic, L"Farbe", 96, 8, 28, 8, StyleCenter},
    {-1, CtlStatic, L"Wert", 128, 8, 20, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[0], 24, 20, 64, 8, StyleLeft},
    {6010, CtlCheckBox, nullptr, 8, 18, 12, 12, 0},
    {6020, CtlStatic, nullptr, 96, 20, 28, 8, cell},
    {6030, CtlCheckBox, nullptr, 132, 18, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[1], 24, 32, 64, 8, StyleLeft},
    {6011, CtlCheckBox, nullptr, 8, 30, 12, 12, 0},
    {6021, CtlStatic, nullptr, 96, 32, 28, 8, cell},
    {6031, CtlCheckBox, nullptr, 132, 30, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[2], 24, 44, 64, 8, StyleLeft},
    {6012, CtlCheckBox, nullptr, 8, 42, 12, 12, 0},
    {6022, CtlStatic, nullptr, 96, 44, 28, 8, cell},
    {6032, CtlCheckBox, nullptr, 132, 42, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[3], 24, 56, 64, 8, StyleLeft},
    {6013, CtlCheckBox, nullptr, 8, 54, 12, 12, 0},
    {6023, CtlStatic, nullptr, 96, 56, 28, 8, cell},
    {6033, CtlCheckBox, nullptr, 132, 54, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[4], 24, 68, 64, 8, StyleLeft},
    {6014, CtlCheckBox, nullptr, 8, 66, 12, 12, 0},
    {6024, CtlStatic, nullptr, 96, 68, 28, 8, cell},
    {6034, CtlCheckBox, nullptr, 132, 66, 12, 12, 0},
    {6003, CtlStatic, nullptr, 24, 80, 64, 8, StyleLeft},
    {6015, CtlCheckBox, nullptr, 8, 78, 12, 12, 0},
    {6025, CtlStatic, nullptr, 96, 80, 28, 8, cell},
    {6035, CtlCheckBox, nullptr, 132, 78, 12, 12, 0},
    {6004, CtlStatic, nullptr, 24, 92, 64, 8, StyleLeft},
    {6016, CtlCheckBox, nullptr, 8, 90, 12, 12, 0},
    {6026, CtlStatic, nullptr, 96, 92, 28, 8, cell},
    {6036, CtlCheckBox, nullptr, 132, 90, 12, 12, 0},
    {6005, CtlStatic, nullptr, 24, 104, 64, 8, StyleLeft},
    {6017, CtlCheckBox, nullptr, 8, 102, 12, 12, 0},
    {6027, CtlStatic, nullptr, 96, 104, 28, 8, cell},
    {6037, CtlCheckBox, nullptr, 132, 102, 12, 12, 0},
    {-1, CtlStatic, L"Zeitwert", 24, 116, 64, 8, StyleLeft},
    {6040, CtlCheckBox, nullptr, 8, 114, 12, 12, 0},
    {6501, CtlPushButton, L"Einstellungen Speichern", 29, 160, 100, 16, StyleMultiline},
};

// Display options from the graph: the recording tabs with their figures above the rows.
const ControlTemplate graphOptionsControls[] = {
    {-1, CtlStatic, L"Anz. Datensätze", 20, 24, 68, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 24, 4, 8, StyleLeft},
    {6001, CtlStatic, nullptr, 100, 24, 40, 8, textRight},
    {-1, CtlStatic, L"Aufzeichungszeit (s)", 20, 36, 68, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 36, 4, 8, StyleLeft},
    {6002, CtlStatic, nullptr, 100, 36, 40, 8, textRight},
    {-1, CtlStatic, L"Zeige", 8, 56, 28, 8, StyleLeft},
    {-1, CtlStatic, L"Farbe", 96, 56, 28, 8, StyleCenter},
    {-1, CtlStatic, L"Wert", 128, 56, 20, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[0], 24, 68, 64, 8, StyleLeft},
    {6010, CtlCheckBox, nullptr, 8, 66, 12, 12, 0},
    {6020, CtlStatic, nullptr, 96, 68, 28, 8, cell},
    {6030, CtlCheckBox, nullptr, 132, 66, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[1], 24, 80, 64, 8, StyleLeft},
    {6011, CtlCheckBox, nullptr, 8, 78, 12, 12, 0},
    {6021, CtlStatic, nullptr, 96, 80, 28, 8, cell},
    {6031, CtlCheckBox, nullptr, 132, 78, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[2], 24, 92, 64, 8, StyleLeft},
    {6012, CtlCheckBox, nullptr, 8, 90, 12, 12, 0},
    {6022, CtlStatic, nullptr, 96, 92, 28, 8, cell},
    {6032, CtlCheckBox, nullptr, 132, 90, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[3], 24, 104, 64, 8, StyleLeft},
    {6013, CtlCheckBox, nullptr, 8, 102, 12, 12, 0},
    {6023, CtlStatic, nullptr, 96, 104, 28, 8, cell},
    {6033, CtlCheckBox, nullptr, 132, 102, 12, 12, 0},
    {-1, CtlStatic, tableChannelLabels[4], 24, 116, 64, 8, StyleLeft},
    {6014, CtlCheckBox, nullptr, 8, 114, 12, 12, 0},
    {6024, CtlStatic, nullptr, 96, 116, 28, 8, cell},
    {6034, CtlCheckBox, nullptr, 132, 114, 12, 12, 0},
    {6003, CtlStatic, nullptr, 24, 128, 64, 8, StyleLeft},
    {6015, CtlCheckBox, nullptr, 8, 126, 12, 12, 0},
    {6025, CtlStatic, nullptr, 96, 128, 28, 8, cell},
    {6035, CtlCheckBox, nullptr, 132, 126, 12, 12, 0},
    {6004, CtlStatic, nullptr, 24, 140, 64, 8, StyleLeft},
    {6016, CtlCheckBox, nullptr, 8, 138, 12, 12, 0},
    {6026, CtlStatic, nullptr, 96, 140, 28, 8, cell},
    {6036, CtlCheckBox, nullptr, 132, 138, 12, 12, 0},
    {6005, CtlStatic, nullptr, 24, 152, 64, 8, StyleLeft},
    {6017, CtlCheckBox, nullptr, 8, 150, 12, 12, 0},
    {6027, CtlStatic, nullptr, 96, 152, 28, 8, cell},
    {6037, CtlCheckBox, nullptr, 132, 150, 12, 12, 0},
    {-1, CtlStatic, L"Zeitwert", 24, 164, 64, 8, StyleLeft},
    {6040, CtlCheckBox, nullptr, 8, 162, 12, 12, 0},
    {6006, CtlTab, nullptr, 4, 4, 152, 44, 0},
};

// Colour picker: fourteen swatches in palette order and "Abbruch".
const ControlTemplate colorPickerControls[] = {
    {7001, CtlStatic, nullptr, 8, 8, 14, 14, cell},
    {7002, CtlStatic, nullptr, 26, 8, 14, 14, cell},
    {7003, CtlStatic, nullptr, 44, 8, 14, 14, cell},
    {7004, CtlStatic, nullptr, 62, 8, 14, 14, cell},
    {7005, CtlStatic, nullptr, 80, 8, 14, 14, cell},
    {7006, CtlStatic, nullptr, 98, 8, 14, 14, cell},
    {7007, CtlStatic, nullptr, 8, 28, 14, 14, cell},
    {7008, CtlStatic, nullptr, 26, 28, 14, 14, cell},
    {7009, CtlStatic, nullptr, 44, 28, 14, 14, cell},
    {7010, CtlStatic, nullptr, 62, 28, 14, 14, cell},
    {7011, CtlStatic, nullptr, 80, 28, 14, 14, cell},
    {7012, CtlStatic, nullptr, 98, 28, 14, 14, cell},
    {7013, CtlStatic, nullptr, 116, 8, 14, 14, cell},
    {7014, CtlStatic, nullptr, 134, 8, 14, 14, cell},
    {2, CtlPushButton, L"Abbruch", 116, 28, 32, 14, 0},
};

template <size_t N>
constexpr int CountOf(const ControlTemplate (&)[N]) { return (int)N; }

}  // namespace

const DialogTemplate detailsDialogTemplate = {
    5000, L"Details", 8, 6, 18, 160, 182, true, detailsControls, CountOf(detailsControls)};
const DialogTemplate graphDialogTemplate = {
    5500, L"Graph", 8, 6, 18, 160, 182, true, graphControls, CountOf(graphControls)};
const DialogTemplate graphOptionsDialogTemplate = {
    6000, L"Darstellung", 8, 0, 0, 160, 182, false, graphOptionsControls, CountOf(graphOptionsControls)};
const DialogTemplate menuOptionsDialogTemplate = {
    6500, L"Darstellung", 8, 0, 0, 160, 182, false, menuOptionsControls, CountOf(menuOptionsControls)};
const DialogTemplate colorPickerTemplate = {
    7000, nullptr, 8, 0, 0, 156, 48, false, colorPickerControls, CountOf(colorPickerControls)};
