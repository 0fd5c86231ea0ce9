// The details table: nine samples of one recording at a time, with their time
// and two neighbouring channel rows, scrolled through samples and channels.
#include "views/views.h"

#include "model/format.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"

#include <cwchar>

// Scroll state of the table: firstRow is the offset, within the current recording, of the sample
// in the top table row, and firstChannel is the upper of the two channel rows shown. Every fill of
// the table reads both.
DetailsState detailsState;

// TableRows is the number of sample rows on screen. LastFirstChannel is 6, so the pair shown is at
// most rows 6 and 7. NameCapacity counts the terminator.
enum : int {
    IdTabs = DetailsTabs, IdRowBar = DetailsRowBar, IdChannelBar = DetailsChannelBar, IdFirstName = DetailsFirstName,
    IdFirstTime = DetailsFirstTime, IdFirstValue = DetailsFirstValue, TableRows = 9, LastFirstChannel = 6,
    NameCapacity = 15
};

namespace {


// A row's name, cut to the width of the name cell; rows 6 and 7 follow the
// first sample's sensor configuration.
void ShowRowName(HWindow dialog, int id, int row, uint8_t sensorFlags) {
    wchar_t name[NameCapacity];
    std::swprintf(name, NameCapacity, L"%ls", ChannelInputOf(row, sensorFlags).detailsName);
    SetControlText(dialog, id, name);
    // The unit sits in the control just after the name's control. It comes straight from the
    // channel table, not from the sensor flags.
    SetControlText(dialog, id + 1, channelTable[row].detailsUnit);
}

// Each name control is followed by its unit control, so the second row's name lives two ids on.
void FillHeader(HWindow dialog, uint8_t sensorFlags) {
    int c = detailsState.firstChannel;
    ShowRowName(dialog, IdFirstName, c, sensorFlags);
    ShowRowName(dialog, IdFirstName + 2, c + 1, sensorFlags);
}

void ResetDetails() {
    detailsState.firstRow = 0;
    detailsState.firstChannel = 0;
}

void InitDetails(HWindow dialog) {
    // With no recordings last is -1, so currentRecording becomes 0 and FillDetailsTable leaves the
    // table untouched.
    int last = recordingIndex.recordingCount - 1;
    FillRecordingTabs(dialog, IdTabs, last);
    ResetDetails();
    currentRecording = (uint8_t)(last < 0 ? 0 : last);
    // The row bar works in percent, not in samples; ScrollRows and FillDetailsTable convert both
    // ways. The channel bar holds firstChannel itself.
    BarSetRange(dialog, IdRowBar, 0, 100, false);
    BarSetRange(dialog, IdChannelBar, 0, LastFirstChannel, false);
    BindScrollKeys(dialog, IdRowBar, IdChannelBar, IdChannelBar);
    FillDetailsTable(dialog);
    InitDialogFrame(dialog);
}

void ScrollRows(HWindow dialog, uintptr_t wParam) {
    int32_t count = CurrentRecordingCount();
    // most is the largest firstRow that still fills all nine rows. It is negative for fewer than
    // nine samples.
    int32_t most = count - TableRows;
    int32_t d = 0;
    switch (LowWord(wParam)) {
    case ScrollLineUp: d = -1; break;
    case ScrollLineDown: d = 1; break;
    case ScrollPageUp: d = -5; break;
    case ScrollPageDown: d = 5; break;
    case ScrollThumbPosition:
        // The thumb gives a percent. For example, 109 samples give most 100, so 50% means row 50.
        // This is turned into a step from the present row, so one clamp serves every case.
        d = (most > 0 ? most : 0) * (int32_t)HighWord(wParam) / 100 - detailsState.firstRow;
        break;
    default: break;
    }
    if (d == 0) return;
    int32_t row = detailsState.firstRow + d;
    // The cap comes before the floor, so a negative most leaves the row at 0.
    if (row > most) row = most;
    if (row < 0) row = 0;
    detailsState.firstRow = row;
    FillDetailsTable(dialog);
}

void ScrollChannels(HWindow dialog, uintptr_t wParam) {
    int d = 0;
    switch (LowWord(wParam)) {
    case ScrollLineUp: d = -1; break;
    case ScrollLineDown: d = 1; break;
    // A page is two channels, the whole pair on screen.
    case ScrollPageUp: d = -2; break;
    case ScrollPageDown: d = 2; break;
    case ScrollThumbPosition: d = (int)HighWord(wParam) - detailsState.firstChannel; break;
    default: break;
    }
    if (d == 0) return;
    int c = detailsState.firstChannel + d;
    if (c > LastFirstChannel) c = LastFirstChannel;
    if (c < 0) c = 0;
    detailsState.firstChannel = (uint8_t)c;
    FillDetailsTable(dialog);
}

void TabChanged(HWindow dialog) {
    int selected = TabSelection(dialog, IdTabs);
    // A selection outside the recordings, such as -1 for none, changes nothing.
    if (selected < 0 || selected >= recordingIndex.recordingCount) return;
    ResetDetails();
    currentRecording = (uint8_t)selected;
    FillDetailsTable(dialog);
}

}  // namespace

void FillDetailsTable(HWindow dialog) {
    if (currentRecording >= recordingIndex.recordingCount) return;
    uint32_t first = recordingIndex.firstSample[currentRecording];
    // The recording's samples run from firstSample[r] up to, but not including, firstSample[r +
    // 1].
    uint32_t end = recordingIndex.firstSample[currentRecording + 1];
    // The row names follow the sensor flags of the recording's first sample.
    FillHeader(dialog, SampleSensorFlags(sampleStore.samples[first]));
    // Bits firstChannel and firstChannel+1 mark the two rows shown; for example, firstChannel 6
    // gives 0xC0.
    uint8_t mask = (uint8_t)(3u << detailsState.firstChannel);
    for (int i = 0; i < TableRows; i++) {
        uint32_t s = first + (uint32_t)detailsState.firstRow + (uint32_t)i;
        // Past the recording's end the row is blanked: its time and both value cells.
        if (s < end) {
            ShowScaled(dialog, IdFirstTime + i, (float)SampleTimeMs(sampleStore.samples[s]), 2);
            ShowChannelValues(dialog, IdFirstValue + 2 * i, sampleStore.samples[s], mask);
        } else {
            SetControlText(dialog, IdFirstTime + i, L"");
            SetControlText(dialog, IdFirstValue + 2 * i, L"");
            SetControlText(dialog, IdFirstValue + 2 * i + 1, L"");
        }
    }
    int32_t count = (int32_t)(end - first);
    // This converts back to percent: 109 samples with firstRow 25 give 25*100/100 = 25. With nine
    // samples or fewer the bar stays at 0, and nothing is divided by zero or a negative count.
    BarSetPos(dialog, IdRowBar, count > TableRows ? detailsState.firstRow * 100 / (count - TableRows) : 0, true);
    BarSetPos(dialog, IdChannelBar, detailsState.firstChannel, true);
}

intptr_t DetailsDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog:
        InitDetails(dialog);
        return 1;
    case MsgNotify:
        // For notifications, wParam carries the control id and lParam the notification code.
        if ((int)wParam == IdTabs && lParam == NotifyTabSelChange) TabChanged(dialog);
        return 0;
    case MsgVScroll:
        ScrollRows(dialog, wParam);
        return 1;
    case MsgHScroll:
        ScrollChannels(dialog, wParam);
        return 1;
    case MsgCommand:
        // Command 1 goes through MsgClose, so both ways of leaving end in the same EndDialog.
        if (LowWord(wParam) == 1) SendMessageTo(dialog, MsgClose, 0, 0);
        return 1;
    case MsgClose:
        EndDialog(dialog, 0);
        return 1;
    default:
        return 0;
    }
}
