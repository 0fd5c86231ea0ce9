// The live view: while started, polls the logger five times a second for one
// live record and shows its eight values; the record goes into the store's
// spare slot, so the samples of a readout stay as they are.
#include "link/dialogs.h"

#include "link/commands.h"
#include "link/serial_link.h"
#include "model/format.h"
#include "model/store.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"

#include <cwchar>

namespace {

enum : int {
    ButtonId = LiveButton, StatusId = LiveStatus, FirstLabelId = LiveFirstLabel, FirstValueId = LiveFirstValue,
    PollTimerId = 1, PollPeriodMs = 200, TextCapacity = 48
};

struct LiveState {
    uint32_t pollNumber;   // 0: stopped; else the number of the current poll
    uint32_t failedPolls;  // polls since the last start or stop without a valid record
    bool labelsSet;        // the analog labels have been set once
    uint8_t shownMode;     // sensorFlags the analog labels were last set for
};
LiveState live;

void Start(HWindow dialog) {
    if (!ConnectLogger(dialog, StatusId)) return;
    StartTimer(dialog, PollTimerId, PollPeriodMs);
    SetControlText(dialog, ButtonId, L"Stop");
    live.pollNumber = 1;
    live.failedPolls = 0;
}

void Stop(HWindow dialog) {
    StopTimer(dialog, PollTimerId);
    SetControlText(dialog, StatusId, L"Status");
    SetControlText(dialog, ButtonId, L"Start");
    live.pollNumber = 0;
    live.failedPolls = 0;
}

void ShowLiveSample(HWindow dialog) {
    const Sample& spare = sampleStore.samples[sampleStore.sampleCount];
    uint8_t flags = SampleSensorFlags(spare);
    if (!live.labelsSet || live.shownMode != flags) {
        ShowAnalogLabels(dialog, FirstLabelId, SampleAnalog1Mode(spare), flags);
        live.shownMode = flags;
        live.labelsSet = true;
    }
    ShowChannelValues(dialog, FirstValueId, spare, 0xFF);
}

void OnTick(HWindow dialog) {
    // A tick that was already due when the user pressed "Stop" finds the view
    // stopped; it must neither poll nor divide by the zero poll number.
    if (live.pollNumber == 0) return;
    if (PollLiveSample(dialog)) ShowLiveSample(dialog);
    else live.failedPolls++;
    wchar_t text[TextCapacity];
    unsigned long percent = (unsigned long)((uint64_t)live.failedPolls * 100u / live.pollNumber);
    std::swprintf(text, TextCapacity, L"%lu. Satz (%lu%% Fehler)", (unsigned long)live.pollNumber, percent);
    SetControlText(dialog, StatusId, text);
    live.pollNumber++;
}

void OnCommand(HWindow dialog, int id) {
    if (id == 1) SendMessageTo(dialog, MsgClose, 0, 0);
    else if (id == ButtonId && live.pollNumber == 0) Start(dialog);
    else if (id == ButtonId) Stop(dialog);
}

}  // namespace

bool PollLiveSample(HWindow dialog) {
    // A byte left over from an earlier answer would shift this answer and
    // every later one across two frames.
    DiscardStaleBytes(ReplyGood);
    frameBuffer[0] = LetterLive;
    if (!SendBytes(dialog, 0, 1)) return false;
    if (FetchReply(FrameSize, true) != ReplyGood) return false;
    DecodeRecord(frameBuffer, sampleStore.samples[sampleStore.sampleCount]);
    return true;
}

intptr_t LiveDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t) {
    switch (message) {
    case MsgInitDialog:
        live = LiveState{0, 0, false, 0};
        InitDialogFrame(dialog);
        return 1;
    case MsgCommand:
        OnCommand(dialog, LowWord(wParam));
        return 1;
    case MsgTimer:
        if (wParam == PollTimerId) OnTick(dialog);
        return 1;
    case MsgClose:
        if (live.pollNumber != 0) StopTimer(dialog, PollTimerId);
        live.pollNumber = 0;
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
