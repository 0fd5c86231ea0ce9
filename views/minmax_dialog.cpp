// The Minimum / Maximum dialog: one tab per recording, its figures and the
// minimum and maximum of each of the eight channels.
#include "views/views.h"

#include "model/format.h"
#include "model/stats.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"

namespace {

enum : int {
    TabId = MinMaxTabs, FiguresId = MinMaxFigures, FirstLabelId = MinMaxFirstLabel,
    FirstMinimumId = MinMaxFirstMinimum, FirstMaximumId = MinMaxFirstMaximum
};

void ShowMinMax(HWindow dialog, uint8_t r) {
    // The menu opens the dialog only with recordings; a store without any
    // leaves the figures empty rather than reading past the index.
    if (r >= recordingIndex.recordingCount) return;
    ShowRecordingFigures(dialog, r, FiguresId, true);
    MinMaxRow rows[ChannelCount];
    MinMaxRows(r, rows);
    // The five fixed labels stand in the template.
    for (int c = 5; c < ChannelCount; c++) SetControlText(dialog, FirstLabelId + c - 5, rows[c].label);
    for (int c = 0; c < ChannelCount; c++) {
        SetControlText(dialog, FirstMinimumId + c, rows[c].minimum.text);
        SetControlText(dialog, FirstMaximumId + c, rows[c].maximum.text);
    }
}

}  // namespace

intptr_t MinMaxDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog: {
        int last = (int)recordingIndex.recordingCount - 1;  // -1: no recording, no tab
        FillRecordingTabs(dialog, TabId, last);
        ShowMinMax(dialog, (uint8_t)last);
        InitDialogFrame(dialog);
        return 1;
    }
    case MsgNotify:
        if ((int)wParam == TabId && lParam == NotifyTabSelChange) {
            ShowMinMax(dialog, (uint8_t)TabSelection(dialog, TabId));
        }
        return 1;
    case MsgCommand:
        if (LowWord(wParam) == 1) SendMessageTo(dialog, MsgClose, 0, 0);
        return 1;
    case MsgClose:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
