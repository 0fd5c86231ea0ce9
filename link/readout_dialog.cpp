// The readout dialog: runs the memory readout and shows one tab per recording
// with the selected recording's sample count, duration and capacity.
#include "link/dialogs.h"

#include "link/readout.h"
#include "model/format.h"
#include "model/stats.h"
#include "model/store.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"

namespace {

enum : int {
    PanelTabId = ReadoutPanelTabs, PanelLastId = ReadoutPanelLast, FiguresId = ReadoutPanelFigures,
    ReadButtonId = ReadoutReadButton
};

uint8_t LastRecording() { return (uint8_t)(recordingIndex.recordingCount - 1); }

void OnCommand(HWindow dialog, int id) {
    if (id == 1) {
        SendMessageTo(dialog, MsgClose, 0, 0);
    } else if (id == ReadButtonId) {
        ReadOutMemory(dialog);
        ShowRecordingPanel(dialog, LastRecording(), true);
    }
}

}  // namespace

void ShowRecordingPanel(HWindow dialog, uint8_t r, bool rebuild) {
    uint8_t count = recordingIndex.recordingCount;
    if (rebuild) {
        for (int id = PanelTabId; id <= PanelLastId; id++) ShowControl(dialog, id, false);
        if (count != 0) {
            FillRecordingTabs(dialog, PanelTabId, count - 1);
            for (int id = PanelTabId; id <= PanelLastId; id++) ShowControl(dialog, id, true);
        }
    }
    // A tab control without a selection reports no valid index; nothing to show then.
    if (r < count) ShowRecordingFigures(dialog, r, FiguresId, true);
}

intptr_t ReadoutDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog:
        ShowRecordingPanel(dialog, LastRecording(), true);
        InitDialogFrame(dialog);
        return 0;
    case MsgCommand:
        OnCommand(dialog, LowWord(wParam));
        return 1;
    case MsgNotify:
        if ((int)wParam == PanelTabId && lParam == NotifyTabSelChange) {
            ShowRecordingPanel(dialog, (uint8_t)TabSelection(dialog, PanelTabId), false);
        }
        return 0;
    case MsgClose:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
