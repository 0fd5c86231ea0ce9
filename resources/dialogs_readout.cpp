// Templates of the live view (2500), the readout dialog (4000) and the
// Minimum / Maximum dialog (4500). Positions and sizes in dialog units.
#include "resources/resources.h"

#include "resources/channel_labels.h"
#include "resources/dialog_ids.h"

namespace {

// Frame and centred text shared by the status lines of the live view and the readout dialog.
const uint32_t StatusLine = StyleCenter | StyleBorder;

// Rows step by 12 units from y 32 to 116: five fixed labels from liveChannelLabels, then three
// analog labels with null text at LiveFirstLabel to +2, to be set at run time; each row's value
// sits right-aligned at x 92, so LiveFirstValue + i belongs to row i, e.g. 2514 to the altitude
// row at y 80. The lower group box runs from y 24 to 128, enclosing the last row, which ends at
// 124.
const ControlTemplate liveControls[] = {
    {LiveStatus, CtlStatic, L"Status", 8, 8, 120, 11, StatusLine},
    {-1, CtlGroupBox, nullptr, 4, 0, 128, 24, 0},
    {-1, CtlStatic, liveChannelLabels[0], 8, 32, 64, 8, StyleLeft},
    {LiveFirstValue, CtlStatic, nullptr, 92, 32, 36, 8, StyleRight},
    {-1, CtlStatic, liveChannelLabels[1], 8, 44, 64, 8, StyleLeft},
    {LiveFirstValue + 1, CtlStatic, nullptr, 92, 44, 36, 8, StyleRight},
    {-1, CtlStatic, liveChannelLabels[2], 8, 56, 64, 8, StyleLeft},
    {LiveFirstValue + 2, CtlStatic, nullptr, 92, 56, 36, 8, StyleRight},
    {-1, CtlStatic, liveChannelLabels[3], 8, 68, 64, 8, StyleLeft},
    {LiveFirstValue + 3, CtlStatic, nullptr, 92, 68, 36, 8, StyleRight},
    {-1, CtlStatic, liveChannelLabels[4], 8, 80, 64, 8, StyleLeft},
    {LiveFirstValue + 4, CtlStatic, nullptr, 92, 80, 36, 8, StyleRight},
    {LiveFirstLabel, CtlStatic, nullptr, 8, 92, 64, 8, StyleLeft},
    {LiveFirstValue + 5, CtlStatic, nullptr, 92, 92, 36, 8, StyleRight},
    {LiveFirstLabel + 1, CtlStatic, nullptr, 8, 104, 64, 8, StyleLeft},
    {LiveFirstValue + 6, CtlStatic, nullptr, 92, 104, 36, 8, StyleRight},
    {LiveFirstLabel + 2, CtlStatic, nullptr, 8, 116, 64, 8, StyleLeft},
    {LiveFirstValue + 7, CtlStatic, nullptr, 92, 116, 36, 8, StyleRight},
    {-1, CtlGroupBox, nullptr, 4, 24, 128, 104, 0},
    {LiveButton, CtlPushButton, L"Start", 28, 131, 80, 12, StyleMultiline},
};

// The panel controls all lie inside the tab's rectangle (y 88 to 156) and carry ids, so 4006 to
// 4015 covers tab and panel. The label ids do not follow row order: the sample row uses FirstLabel
// + 1 and its colon + 4, the time row + 0 and + 3, the capacity row + 2 and + 5, so a label and
// its colon always differ by 3. The figures 4013 to 4015 do follow the rows: sample count,
// duration, capacity.
const ControlTemplate readoutControls[] = {
    {ReadoutStatusId, CtlStatic, L"Status", 8, 8, 144, 11, StatusLine},
    {-1, CtlGroupBox, nullptr, 4, 0, 152, 24, 0},
    {-1, CtlStatic, L"Ges.-Anz. Datensätze", 8, 32, 88, 8, StyleLeft},
    {-1, CtlStatic, L":", 100, 32, 4, 8, StyleLeft},
    {ReadoutSamplesId, CtlStatic, nullptr, 108, 32, 40, 8, StyleRight},
    {-1, CtlStatic, L"Anz. Aufzeichnungen", 8, 44, 88, 8, StyleLeft},
    {-1, CtlStatic, L":", 100, 44, 4, 8, StyleLeft},
    {ReadoutRecordingsId, CtlStatic, nullptr, 108, 44, 40, 8, StyleRight},
    {-1, CtlStatic, L"Ges.-Aufzeichungszeit (s)", 8, 56, 88, 8, StyleLeft},
    {-1, CtlStatic, L":", 100, 56, 4, 8, StyleLeft},
    {ReadoutTimeId, CtlStatic, nullptr, 108, 56, 40, 8, StyleRight},
    {-1, CtlGroupBox, nullptr, 4, 24, 152, 44, 0},
    {ReadoutProgressId, CtlProgress, nullptr, 4, 72, 152, 10, 0},
    {ReadoutPanelTabs, CtlTab, nullptr, 4, 88, 152, 68, StyleRaggedRight},
    {ReadoutPanelFirstLabel + 1, CtlStatic, L"Anz. Datensätze", 12, 112, 76, 8, StyleLeft},
    {ReadoutPanelFirstLabel + 4, CtlStatic, L":", 92, 112, 4, 8, StyleLeft},
    {ReadoutPanelFigures, CtlStatic, nullptr, 100, 112, 44, 8, StyleRight},
    {ReadoutPanelFirstLabel, CtlStatic, L"Aufzeichungszeit (sek)", 12, 124, 76, 8, StyleLeft},
    {ReadoutPanelFirstLabel + 3, CtlStatic, L":", 92, 124, 4, 8, StyleLeft},
    {ReadoutPanelFigures + 1, CtlStatic, nullptr, 100, 124, 44, 8, StyleRight},
    {ReadoutPanelFirstLabel + 2, CtlStatic, L"Kapazität (mAh)", 12, 136, 76, 8, StyleLeft},
    {ReadoutPanelFirstLabel + 5, CtlStatic, L":", 92, 136, 4, 8, StyleLeft},
    {ReadoutPanelLast, CtlStatic, nullptr, 100, 136, 44, 8, StyleRight},
    {ReadoutReadButton, CtlPushButton, L"Daten einlesen", 30, 160, 100, 16, StyleMultiline},
};

// Laid out like the readout dialog and the display options: the tab with the
// recording's figures on top, below it the channel rows, minimum left of maximum.
const ControlTemplate minMaxControls[] = {
    {MinMaxTabs, CtlTab, nullptr, 4, 4, 152, 56, StyleRaggedRight},
    {-1, CtlStatic, L"Anz. Datensätze", 12, 22, 76, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 22, 4, 8, StyleLeft},
    {MinMaxFigures, CtlStatic, nullptr, 100, 22, 44, 8, StyleRight},
    {-1, CtlStatic, L"Aufzeichungszeit (s)", 12, 34, 76, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 34, 4, 8, StyleLeft},
    {MinMaxFigures + 1, CtlStatic, nullptr, 100, 34, 44, 8, StyleRight},
    {-1, CtlStatic, L"Kapazität (mAh)", 12, 46, 76, 8, StyleLeft},
    {-1, CtlStatic, L":", 92, 46, 4, 8, StyleLeft},
    {MinMaxFigures + 2, CtlStatic, nullptr, 100, 46, 44, 8, StyleRight},
    {-1, CtlStatic, L"Minimum", 70, 66, 40, 8, StyleRight},
    {-1, CtlStatic, L"Maximum", 114, 66, 40, 8, StyleRight},
    {-1, CtlStatic, tableChannelLabels[0], 4, 78, 60, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[1], 4, 90, 60, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[2], 4, 102, 60, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[3], 4, 114, 60, 8, StyleLeft},
    {-1, CtlStatic, tableChannelLabels[4], 4, 126, 60, 8, StyleLeft},
    {MinMaxFirstLabel, CtlStatic, nullptr, 4, 138, 60, 8, StyleLeft},
    {MinMaxFirstLabel + 1, CtlStatic, nullptr, 4, 150, 60, 8, StyleLeft},
    {MinMaxFirstLabel + 2, CtlStatic, nullptr, 4, 162, 60, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 78, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 90, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 102, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 114, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 126, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 138, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 150, 4, 8, StyleLeft},
    {-1, CtlStatic, L":", 64, 162, 4, 8, StyleLeft},
    {MinMaxFirstMinimum, CtlStatic, nullptr, 70, 78, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 1, CtlStatic, nullptr, 70, 90, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 2, CtlStatic, nullptr, 70, 102, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 3, CtlStatic, nullptr, 70, 114, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 4, CtlStatic, nullptr, 70, 126, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 5, CtlStatic, nullptr, 70, 138, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 6, CtlStatic, nullptr, 70, 150, 40, 8, StyleRight},
    {MinMaxFirstMinimum + 7, CtlStatic, nullptr, 70, 162, 40, 8, StyleRight},
    {MinMaxFirstMaximum, CtlStatic, nullptr, 114, 78, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 1, CtlStatic, nullptr, 114, 90, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 2, CtlStatic, nullptr, 114, 102, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 3, CtlStatic, nullptr, 114, 114, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 4, CtlStatic, nullptr, 114, 126, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 5, CtlStatic, nullptr, 114, 138, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 6, CtlStatic, nullptr, 114, 150, 40, 8, StyleRight},
    {MinMaxFirstMaximum + 7, CtlStatic, nullptr, 114, 162, 40, 8, StyleRight},
};

// Yields an array's length as an int at compile time; unlike dividing sizes, it fails to compile
// when handed a pointer instead of an array.
template <size_t N>
constexpr int CountOf(const ControlTemplate (&)[N]) { return (int)N; }

}  // namespace

// 136 by 146 units; the Start button ends at y 143.
const DialogTemplate liveDialogTemplate = {
    LiveDialogId, L"Live", 10, 0, 0, 136, 146, false, liveControls, CountOf(liveControls)};
// 160 by 182 units, the size the setup, Minimum / Maximum and display options dialogs share too.
const DialogTemplate readoutDialogTemplate = {
    ReadoutDialogId, L"Einlesen der Daten", 8, 0, 0, 160, 182, false, readoutControls, CountOf(readoutControls)};
// Eight channel rows step by 12 from y 78 to 162; row i shows its minimum at MinMaxFirstMinimum +
// i and maximum at MinMaxFirstMaximum + i, e.g. row 2 (current) uses 4510 and 4518, and the three
// analog rows take their labels from MinMaxFirstLabel to +2 at run time.
const DialogTemplate minMaxDialogTemplate = {
    MinMaxDialogId, L"Minimum / Maximum", 8, 0, 0, 160, 182, false, minMaxControls, CountOf(minMaxControls)};
