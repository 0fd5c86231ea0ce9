// The display options (which curves and values the graph shows, in which
// colours) for the menu and for the graph, and the colour picker they open.
#include "views/views.h"

#include "model/format.h"
#include "model/stats.h"
#include "resources/dialog_ids.h"
#include "resources/frame.h"
#include "settings/settings.h"


// These are the fourteen colours a row can take. Settings keep an index into this table, which
// PaletteColor clamps.
const Color Palette[PaletteSize] = {
    MakeColor(255, 0, 0),     MakeColor(0, 255, 0),   MakeColor(0, 0, 255),
    MakeColor(255, 255, 0),   MakeColor(255, 0, 255), MakeColor(0, 255, 255),
    MakeColor(128, 0, 0),     MakeColor(0, 128, 0),   MakeColor(128, 128, 0),
    MakeColor(0, 0, 128),     MakeColor(128, 0, 128), MakeColor(0, 128, 128),
    MakeColor(255, 255, 255), MakeColor(128, 128, 128),
};
// The recording shared by the details table, the graph and these options. Any value not below
// recordingCount means none, and each reader checks for that.
uint8_t currentRecording;
// The picker's answer: a palette index, or NoColorPicked when it closed without a choice.
uint8_t pickedColor;
// One brush per channel row for the colour cells. They are made when the options open and released
// by ApplyDisplayOptions.
HBrush cellBrush[8];
// These brushes exist only while the picker is open.
HBrush swatchBrush[PaletteSize];

// NoColorPicked is one past the last palette index, so any pickedColor at or above it means no
// choice.
enum : int {
    IdFigures = DisplayFigures, IdAnalogLabels = DisplayAnalogLabels, IdTabs = DisplayTabs,
    IdCurveBox = DisplayCurveBox, IdCell = DisplayCell, IdValueBox = DisplayValueBox, IdTimeBox = DisplayTimeBox,
    IdSave = DisplaySave, PickerTemplate = ColorPickerId, IdFirstSwatch = PickerFirstSwatch,
    NoColorPicked = PaletteSize
};

int32_t CurrentRecordingCount() {
    // Returns zero when no recording is selected, for example with an empty store.
    return currentRecording < recordingIndex.recordingCount ? RecordingSampleCount(currentRecording) : 0;
}

Color PaletteColor(int32_t index) {
    // An out-of-range index takes the nearest end; for example, 20 gives the last colour, grey.
    if (index < 0) index = 0;
    if (index >= PaletteSize) index = PaletteSize - 1;
    return Palette[index];
}

namespace {

void DestroyBrushes(HBrush* brushes, int count) {
    for (int i = 0; i < count; i++) {
        if (brushes[i]) DestroyBrush(brushes[i]);
        // Each slot is set to null, so the paint handlers and a later call skip it.
        brushes[i] = nullptr;
    }
}

// Answers the colour request of a static control that shows a palette colour.
intptr_t PaintSwatch(uintptr_t dcParam, HBrush brush) {
    // wParam of the colour request carries the draw context, and the brush handle is returned as
    // the message's answer.
    DrawContext* dc = reinterpret_cast<DrawContext*>(dcParam);
    if (dc) SetBackColor(dc, BrushColor(brush));
    return reinterpret_cast<intptr_t>(brush);
}

// withTabs is the init parameter. The graph passes 1 to get the recording tabs and their figures;
// any other value shows the analog labels for mode 0 and flags 0.
void InitDisplayOptions(HWindow dialog, intptr_t withTabs) {
    for (int r = 0; r < 8; r++) {
        cellBrush[r] = CreateBrush(PaletteColor(viewSettings.colorIndex[r]));
        SetCheck(dialog, IdValueBox + r, viewSettings.valueShown[r] != 0);
        SetCheck(dialog, IdCurveBox + r, viewSettings.curveShown[r] != 0);
    }
    SetCheck(dialog, IdTimeBox, viewSettings.timeShown != 0);
    if (withTabs == 1) {
        FillRecordingTabs(dialog, IdTabs, currentRecording);
        ShowRecordingInfo(dialog);
    } else {
        ShowAnalogLabels(dialog, IdAnalogLabels, 0, 0);
    }
    InitDialogFrame(dialog);
}

// The new colour holds from here on, whether or not the options are saved.
void PickCellColor(HWindow dialog, int r) {
    // The picker reports back only through pickedColor, which it resets on opening.
    RunModalDialog(PickerTemplate, dialog, ColorPickerProc, 0);
    if (pickedColor >= NoColorPicked) return;
    // The old brush goes first, then a new one is made for the chosen colour. The invalidation
    // repaints the cell with it.
    DestroyBrushes(&cellBrush[r], 1);
    viewSettings.colorIndex[r] = pickedColor;
    cellBrush[r] = CreateBrush(Palette[pickedColor]);
    InvalidateWindow(dialog, true);
}

// Stops at the first value the store refuses: the rest would fail alike.
bool StoreDisplayOptions() {
    bool stored = true;
    // Flag indexes 0 to 7 are the value boxes, 8 to 15 the curve boxes and 16 the time box. The
    // eight colour indexes follow under their own setting.
    for (unsigned i = 0; stored && i < 17; i++) {
        uint8_t on = i < 8 ? viewSettings.valueShown[i]
                   : i < 16 ? viewSettings.curveShown[i - 8]
                            : viewSettings.timeShown;
        stored = WriteSchemaFlag(SettingViewFlag, i, on != 0);
    }
    for (unsigned r = 0; stored && r < 8; r++) stored = WriteSchemaNumber(SettingColorIndex, r, (unsigned)viewSettings.colorIndex[r]);
    return stored;
}

intptr_t DisplayOptionsCommand(HWindow dialog, int id) {
    if (id >= IdCell && id < IdCell + 8) PickCellColor(dialog, id - IdCell);
    else if (id == IdSave) ApplyDisplayOptions(dialog, cellBrush, true);
    else if (id == 1) SendMessageTo(dialog, MsgClose, 0, 0);
    return 1;
}

}  // namespace

void ShowRecordingInfo(HWindow dialog) {
    if (currentRecording >= recordingIndex.recordingCount) return;
    // The analog labels follow the mode and sensor flags of the recording's first sample.
    const Sample& first = sampleStore.samples[recordingIndex.firstSample[currentRecording]];
    ShowRecordingFigures(dialog, currentRecording, IdFigures, false);
    ShowAnalogLabels(dialog, IdAnalogLabels, SampleAnalog1Mode(first), SampleSensorFlags(first));
}

void ApplyDisplayOptions(HWindow dialog, HBrush brushes[8], bool store) {
    // The check boxes are read on save and on close alike, so the choices hold for the session;
    // store only decides whether they are also written.
    for (int r = 0; r < 8; r++) {
        viewSettings.valueShown[r] = GetCheck(dialog, IdValueBox + r) ? 1 : 0;
        viewSettings.curveShown[r] = GetCheck(dialog, IdCurveBox + r) ? 1 : 0;
    }
    viewSettings.timeShown = GetCheck(dialog, IdTimeBox) ? 1 : 0;
    // The box shows over the dialog, which still paints with its brushes.
    if (store && !StoreDisplayOptions()) ShowSettingsNotSaved(dialog);
    EndDialog(dialog, 0);
    // The caller's brushes are released on both paths; cellBrush is made afresh at the next
    // opening.
    DestroyBrushes(brushes, 8);
}

intptr_t DisplayOptionsProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog:
        InitDisplayOptions(dialog, lParam);
        return 1;
    case MsgNotify:
        if ((int)wParam == IdTabs && lParam == NotifyTabSelChange) {
            int selected = TabSelection(dialog, IdTabs);
            if (selected >= 0 && selected < recordingIndex.recordingCount) {
                currentRecording = (uint8_t)selected;
                ShowRecordingInfo(dialog);
            }
        }
        return 0;
    case MsgCtlColorStatic:
        // lParam carries the control id. Only colour cells that have a brush get an answer; all
        // others get 0.
        if (lParam >= IdCell && lParam < IdCell + 8 && cellBrush[lParam - IdCell]) {
            return PaintSwatch(wParam, cellBrush[lParam - IdCell]);
        }
        return 0;
    case MsgCommand:
        return DisplayOptionsCommand(dialog, LowWord(wParam));
    case MsgClose:
        // Closing keeps the checked choices but writes nothing.
        ApplyDisplayOptions(dialog, cellBrush, false);
        return 1;
    default:
        return 0;
    }
}

intptr_t ColorPickerProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam) {
    switch (message) {
    case MsgInitDialog:
        // Brushes are made afresh on each opening and released on close. Resetting pickedColor
        // makes a close without a click count as no choice.
        for (int k = 0; k < PaletteSize; k++) swatchBrush[k] = CreateBrush(Palette[k]);
        pickedColor = NoColorPicked;
        return 1;
    case MsgCtlColorStatic:
        if (lParam >= IdFirstSwatch && lParam < IdFirstSwatch + PaletteSize && swatchBrush[lParam - IdFirstSwatch]) {
            return PaintSwatch(wParam, swatchBrush[lParam - IdFirstSwatch]);
        }
        return 0;
    case MsgCommand: {
        int id = LowWord(wParam);
        if (id >= IdFirstSwatch && id < IdFirstSwatch + PaletteSize) {
            pickedColor = (uint8_t)(id - IdFirstSwatch);
            SendMessageTo(dialog, MsgClose, 0, 0);
        } else if (id == IdCancel) {
            // Cancel closes with pickedColor still at NoColorPicked.
            SendMessageTo(dialog, MsgClose, 0, 0);
        }
        return 1;
    }
    case MsgClose:
        EndDialog(dialog, 0);
        DestroyBrushes(swatchBrush, PaletteSize);
        return 1;
    default:
        return 0;
    }
}
