// The readout dialog: runs the memory readout and shows one tab per recording
// with the selected recording's sample count, duration and capacity.
#include "link/dialogs.h"

#include "model/format.h"
#include "platform/blocked_wait.h"
#include "model/stats.h"
#include "model/store.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"

#include <cwchar>

namespace {

enum : int {
    PanelTabId = ReadoutPanelTabs, PanelLastId = ReadoutPanelLast, FiguresId = ReadoutPanelFigures,
    ReadButtonId = ReadoutReadButton
};

uint8_t LastRecording() { return (uint8_t)(recordingIndex.recordingCount - 1); }

// The running figures are painted at most ten times a second (FiguresDue).
FiguresPace figuresPace;

void WatchProgress(void* context, ReadoutStage stage, const ReadoutFigures& figures) {
    if (FiguresDue(figuresPace, stage)) ShowReadoutProgress(static_cast<HWindow>(context), stage, figures);
}

bool WatchStop(void*) { return BlockedWaitStopRequested(); }

// A full memory takes over two minutes at line speed: Escape, OK and the
// window's close button stop the readout after the record in flight, and
// the dialog stays open to show what was read.
void ReadOut(HWindow dialog) {
    AcceptBlockedWaitStop(true);
    ReadOutMemory(dialog, DialogReadoutWatch(dialog));
    AcceptBlockedWaitStop(false);
    ShowRecordingPanel(dialog, LastRecording(), true);
}

void OnCommand(HWindow dialog, int id) {
    if (id == 1) {
        SendMessageTo(dialog, MsgClose, 0, 0);
    } else if (id == ReadButtonId) {
        ReadOut(dialog);
    }
}

}  // namespace

ReadoutWatch DialogReadoutWatch(HWindow dialog) { return ReadoutWatch{WatchProgress, WatchStop, dialog}; }

void ShowReadoutProgress(HWindow dialog, ReadoutStage stage, const ReadoutFigures& figures) {
    enum : int { TextCapacity = 32 };
    if (stage == ReadoutStarting) {
        for (int id = ReadoutSamplesId; id <= ReadoutTimeId; id++) SetControlText(dialog, id, L"");
        ProgressSetPos(dialog, ReadoutProgressId, 0);
        return;
    }
    wchar_t text[TextCapacity];
    std::swprintf(text, TextCapacity, L"%u", figures.samples);
    SetControlText(dialog, ReadoutSamplesId, text);
    std::swprintf(text, TextCapacity, L"%u", figures.recordings);
    SetControlText(dialog, ReadoutRecordingsId, text);
    std::swprintf(text, TextCapacity, L"%8.3f", figures.seconds);
    SetControlText(dialog, ReadoutTimeId, text);
    ProgressSetPos(dialog, ReadoutProgressId, (int)figures.percent);
    // The loop does not return to the message loop: the figures are painted now.
    if (stage == ReadoutRunning) {
        for (int id = ReadoutSamplesId; id <= ReadoutProgressId; id++) RedrawControlNow(dialog, id);
    }
}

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
