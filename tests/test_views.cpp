// The details table and the display options with their colour picker, driven
// as a user would: scroll bars, tabs, check boxes, colour cells and buttons.
#include "views/views.h"

#include "platform/system.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "support/views_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Each test starts from default view settings, three analog channel names and the store StartStore
// sets up. TearDown removes any modal script and finishes a dialog still held in `dialog`, so a
// test that finishes a dialog itself must set `dialog` to nullptr to keep TearDown from finishing
// it a second time.
class ViewsTest : public ::testing::Test {
protected:
    HWindow dialog = nullptr;
    void SetUp() override {
        DefaultViewSettings();
        // These names are what the details and options tests expect to see for the analog
        // channels, for example "A2 Temp" and "A3 Temp" in the last channel pair.
        std::wcscpy(appSettings.analogName[0], L"A1 Temp");
        std::wcscpy(appSettings.analogName[1], L"A2 Temp");
        std::wcscpy(appSettings.analogName[2], L"A3 Temp");
        StartStore();
    }
    void TearDown() override {
        // A picker script points at a PickerScript on the finished test's stack, so it is cleared
        // before the next test can open a modal dialog.
        SetModalScript(nullptr, nullptr);
        if (dialog) Finish(dialog);
    }
    // ASSERT_NE in a void helper returns only from Open, not from the test; the test goes on with
    // a null dialog and fails in its own checks.
    void Open(const DialogTemplate* tpl, WindowProc proc, intptr_t param) {
        dialog = OpenDialogForTest(tpl, nullptr, proc, param);
        ASSERT_NE(dialog, nullptr);
    }
    // Reads a control's text into a 64-character buffer; longer text is cut to fit.
    std::wstring Text(int id) {
        wchar_t buffer[64];
        GetControlText(dialog, id, buffer, 64);
        return buffer;
    }
    // `pos` counts only for the thumb codes; the line and page codes ignore it.
    void VScroll(int code, int pos = 0) { ScrollBarAction(dialog, DetailsRowBar, code, pos); }
    void HScroll(int code, int pos = 0) { ScrollBarAction(dialog, DetailsChannelBar, code, pos); }
};

// Sample i: time i * 100 ms, receiver voltage 500 + i, drive voltage 1000 + i.
void CountingRecording(uint8_t number, int count) {
    AppendRecording(number, count, [](int i, RecordValues& v) {
        v.rxVoltage = (uint16_t)(500 + i);
        v.voltage = (int16_t)(1000 + i);
        v.current = 250;
        v.rpm = 12345;
        v.altitude = -5;
    });
}

// ---------------------------------------------------------------------------
// Details

TEST_F(ViewsTest, DetailsShortRecordingLeavesRowsBlankAndCannotScroll) {
    // Five samples in a nine-row table. The test finds row i's time at 5010 + i and its two values
    // at 5030 + 2i and 5031 + 2i, so rows 5 to 8 must stay blank.
    CountingRecording(1, 5);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    EXPECT_EQ(Text(DetailsFirstTime), L"0.000");
    EXPECT_EQ(Text(DetailsFirstTime + 4), L"0.400");
    EXPECT_EQ(Text(5030 + 2 * 4), L"5.04");
    EXPECT_EQ(Text(5031 + 2 * 4), L"10.04");
    for (int i = 5; i < 9; i++) {
        EXPECT_EQ(Text(5010 + i), L"");
        EXPECT_EQ(Text(5030 + 2 * i), L"");
        EXPECT_EQ(Text(5031 + 2 * i), L"");
    }
    // With fewer samples than rows there is no room to scroll, so no line or page code may move
    // the first row.
    const int codes[] = {ScrollLineDown, ScrollPageDown, ScrollLineUp, ScrollPageUp};
    for (int code : codes) {
        VScroll(code);
        EXPECT_EQ(detailsState.firstRow, 0);
    }
    // Even an explicit thumb position of 80 is refused: both the row and the bar stay at 0.
    VScroll(ScrollThumbPosition, 80);
    EXPECT_EQ(detailsState.firstRow, 0);
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 0);
}

TEST_F(ViewsTest, DetailsNineSamplesFillTheTable) {
    // Nine samples exactly fill nine rows, so the scroll range is 9 - 9 = 0 and Page Down has
    // nothing to move.
    CountingRecording(1, 9);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    EXPECT_EQ(Text(DetailsFirstTime + 8), L"0.800");
    VScroll(ScrollPageDown);
    EXPECT_EQ(detailsState.firstRow, 0);
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 0);
}

TEST_F(ViewsTest, DetailsScrollThroughALongRecording) {
    CountingRecording(1, 109);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    int lo = 0, hi = 0;
    // 109 samples and nine visible rows give a range of 109 - 9 = 100.
    BarRange(dialog, DetailsRowBar, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100);
    // Row 50 holds sample 50: time 50 * 100 ms is "5.000", and receiver voltage 550 is "5.50".
    VScroll(ScrollThumbPosition, 50);
    EXPECT_EQ(detailsState.firstRow, 50);
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 50);
    EXPECT_EQ(Text(DetailsFirstTime), L"5.000");
    EXPECT_EQ(Text(DetailsFirstValue), L"5.50");
    // Thumb tracking alone must not move the table; only the final thumb position does.
    VScroll(ScrollThumbTrack, 10);
    EXPECT_EQ(detailsState.firstRow, 50);
    // Paging down from 98 stops at the maximum of 100 rather than going further. The last row then
    // shows sample 108 at "10.800".
    VScroll(ScrollThumbPosition, 98);
    VScroll(ScrollPageDown);
    EXPECT_EQ(detailsState.firstRow, 100);
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 100);
    EXPECT_EQ(Text(DetailsFirstTime + 8), L"10.800");
    VScroll(ScrollLineDown);
    EXPECT_EQ(detailsState.firstRow, 100);
    // One page is five rows here: 100 - 5 - 1 = 94.
    VScroll(ScrollPageUp);
    VScroll(ScrollLineUp);
    EXPECT_EQ(detailsState.firstRow, 94);
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 94);
}

// The horizontal bar picks the first of the two visible channels, and each channel has a name cell
// and a unit cell. Channels run RX-Spg, Spannung, Strom, Drehzahl, Höhe and the three analogs, so
// 6 is the last possible first channel.
TEST_F(ViewsTest, DetailsChannelPairsAndUnits) {
    CountingRecording(1, 3);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    struct Case { int firstChannel; const wchar_t *name1, *unit1, *name2, *unit2; };
    const Case cases[] = {
        {0, L"RX-Spg", L"(V)", L"Spannung", L"(V)"},
        {1, L"Spannung", L"(V)", L"Strom", L"(A)"},
        {2, L"Strom", L"(A)", L"Drehzahl", L""},
        {3, L"Drehzahl", L"", L"Höhe", L"(m)"},
        {4, L"Höhe", L"(m)", L"A1 Temp", L""},
        {6, L"A2 Temp", L"", L"A3 Temp", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstChannel);
        HScroll(ScrollThumbPosition, c.firstChannel);
        EXPECT_EQ(detailsState.firstChannel, c.firstChannel);
        EXPECT_EQ(BarPos(dialog, DetailsChannelBar), c.firstChannel);
        EXPECT_EQ(Text(DetailsFirstName), c.name1);
        EXPECT_EQ(Text(DetailsFirstName + 1), c.unit1);
        EXPECT_EQ(Text(DetailsFirstName + 2), c.name2);
        EXPECT_EQ(Text(DetailsFirstName + 3), c.unit2);
    }
    // From channel 2 the first value is the current of 250, shown as "2.50", next to rpm 12345.
    HScroll(ScrollThumbPosition, 2);
    EXPECT_EQ(Text(DetailsFirstValue), L"2.50");
    EXPECT_EQ(Text(DetailsFirstValue + 1), L"   12345");
    HScroll(ScrollThumbPosition, 3);
    EXPECT_EQ(Text(DetailsFirstValue + 1), L"-0.5");
    // A line down from 6 stays at the maximum. One page is two channels, so 6 goes to 4, and two
    // more pages reach 0.
    HScroll(ScrollThumbPosition, 6);
    HScroll(ScrollLineDown);
    EXPECT_EQ(detailsState.firstChannel, 6);
    HScroll(ScrollPageUp);
    EXPECT_EQ(detailsState.firstChannel, 4);
    HScroll(ScrollPageUp);
    HScroll(ScrollPageUp);
    EXPECT_EQ(detailsState.firstChannel, 0);
}

// Only the first sample's flags decide the channel names. Sample 0 uses 0x30 and sample 1 uses
// 0xC0, so one column shows 1500 as "1.500" for sample 0 and as "150.0" for sample 1.
TEST_F(ViewsTest, DetailsNamesFollowTheFirstSampleValuesTheirOwn) {
    AppendRecording(1, 2, [](int i, RecordValues& v) {
        v.sensorFlags = i == 0 ? 0x30 : 0xC0;
        v.analog[1] = 1500;
        v.analog[2] = -1000;
    });
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    HScroll(ScrollThumbPosition, 6);
    EXPECT_EQ(Text(DetailsFirstName), L"Servoimp.");
    EXPECT_EQ(Text(DetailsFirstName + 2), L"A3 Temp");
    EXPECT_EQ(Text(DetailsFirstValue), L"1.500");  // servo input
    EXPECT_EQ(Text(DetailsFirstValue + 2), L"150.0");  // the second sample is not one
    EXPECT_EQ(Text(DetailsFirstValue + 1), L"%");
    EXPECT_EQ(Text(DetailsFirstValue + 3), L"-100.0");  // internal temperature has no marker
}

// The dialog opens on recording index 1 and its tab. Choosing tab 0 switches the recording and
// sets row, channel and bar back to the start. Command 1 then ends the dialog with 0.
TEST_F(ViewsTest, DetailsTabReturnsToTheStart) {
    CountingRecording(1, 40);
    CountingRecording(6, 30);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    EXPECT_EQ(currentRecording, 1);
    EXPECT_EQ(TabCount(dialog, DetailsTabs), 2);
    EXPECT_EQ(TabSelection(dialog, DetailsTabs), 1);
    VScroll(ScrollPageDown);
    HScroll(ScrollLineDown);
    SelectTab(dialog, DetailsTabs, 0);
    EXPECT_EQ(currentRecording, 0);
    EXPECT_EQ(detailsState.firstRow, 0);
    EXPECT_EQ(detailsState.firstChannel, 0);
    EXPECT_EQ(Text(DetailsFirstName), L"RX-Spg");
    EXPECT_EQ(BarPos(dialog, DetailsRowBar), 0);
    SendMessageTo(dialog, MsgCommand, 1, 0);
    intptr_t result = -1;
    EXPECT_TRUE(DialogHasEnded(dialog, &result));
    EXPECT_EQ(result, 0);
}

TEST_F(ViewsTest, DetailsKeysAndWheelScrollRowsAndChannels) {
    CountingRecording(1, 109);
    Open(&detailsDialogTemplate, DetailsDialogProc, 0);
    struct Step { TestKey key; int row; int channel; };
    // Down and Up move one row, Page Down and Page Up move five, End goes to 100, Home goes to 0,
    // and Right and Left move the channel by one.
    const Step steps[] = {
        {KeyDown, 1, 0}, {KeyPageDown, 6, 0}, {KeyUp, 5, 0}, {KeyEnd, 100, 0}, {KeyPageUp, 95, 0},
        {KeyHome, 0, 0}, {KeyRight, 0, 1}, {KeyRight, 0, 2}, {KeyLeft, 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        PressKey(dialog, s.key);  // the tab strip has the focus and would take the arrows
        EXPECT_EQ(detailsState.firstRow, s.row);
        EXPECT_EQ(detailsState.firstChannel, s.channel);
    }
    // The tab selection has not moved, so the arrow keys scrolled the table instead of switching
    // tabs.
    EXPECT_EQ(TabSelection(dialog, 5001), 0);
    EXPECT_EQ(Text(5004), L"Spannung");
    // Over the table: a row per notch; with Shift, the channels.
    Rect cell = ControlRect(dialog, 5034);
    // A delta of -3 * 120 is three notches down, giving row 3 at time "0.300"; +120 is one notch
    // back up.
    TurnWheel(dialog, cell.left + 3, cell.top + 3, -3 * 120, false);
    EXPECT_EQ(detailsState.firstRow, 3);
    EXPECT_EQ(Text(5010), L"0.300");
    TurnWheel(dialog, cell.left + 3, cell.top + 3, 120, false);
    EXPECT_EQ(detailsState.firstRow, 2);
    // With Shift, one notch down moves the channel from 1 to 2 and leaves the row where it is.
    TurnWheel(dialog, cell.left + 3, cell.top + 3, -120, true);
    EXPECT_EQ(detailsState.firstChannel, 2);
    EXPECT_EQ(detailsState.firstRow, 2);
}

TEST_F(ViewsTest, DetailsEndWithEscapeAndTheCloseButton) {
    CountingRecording(1, 5);
    // The loop opens the dialog twice, so each pass finishes its dialog and clears `dialog` before
    // opening the next.
    for (bool escape : {true, false}) {
        Open(&detailsDialogTemplate, DetailsDialogProc, 0);
        if (escape) PressKey(dialog, KeyEscape);
        else ClickCloseButton();
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result)) << escape;
        EXPECT_EQ(result, 0);
        Finish(dialog);
        dialog = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Display options and colour picker

Color CellColour(HWindow dialog, int id) {
    // Asks the dialog for control `id`'s colour brush as the window system would. 0xFFFFFFFF
    // stands for no brush; it lies outside the 24-bit palette values, so it cannot match white
    // 0xFFFFFF.
    intptr_t brush = SendMessageTo(dialog, MsgCtlColorStatic, 0, id);
    return brush ? BrushColor(reinterpret_cast<HBrush>(brush)) : 0xFFFFFFFFu;
}

std::wstring Stored(const wchar_t* group, const wchar_t* name) {
    wchar_t buffer[16] = L"";
    int length = 0;
    if (!StoreReadText(group, name, buffer, 16, &length)) return L"<none>";
    return std::wstring(buffer, length);
}

TEST_F(ViewsTest, MenuOptionsOpenWithTheSettings) {
    viewSettings.valueShown[4] = 0;
    viewSettings.colorIndex[7] = 13;
    Open(&menuOptionsDialogTemplate, DisplayOptionsProc, 0);
    for (int r = 0; r < 8; r++) {
        EXPECT_TRUE(GetCheck(dialog, DisplayCurveBox + r));
        EXPECT_EQ(GetCheck(dialog, DisplayValueBox + r), r != 4);
        EXPECT_EQ(CellColour(dialog, DisplayCell + r), r == 7 ? Palette[13] : Palette[r]);
    }
    EXPECT_TRUE(GetCheck(dialog, DisplayTimeBox));
    // A check box gets no brush from the dialog; only the colour cells are painted.
    EXPECT_EQ(SendMessageTo(dialog, MsgCtlColorStatic, 0, DisplayCurveBox), 0);
    EXPECT_EQ(Text(DisplayAnalogLabels), L"Temp. (°C)");
    EXPECT_EQ(Text(DisplayAnalogLabels + 1), L"A2 Temp");
    EXPECT_EQ(Text(DisplayAnalogLabels + 2), L"A3 Temp");
    // The test pins the first eight palette entries to their RGB values, so a change to the
    // palette shows up here.
    const Color expected[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000};
    for (int k = 0; k < 8; k++) EXPECT_EQ(Palette[k], expected[k]);
}

TEST_F(ViewsTest, DoneAppliesButDoesNotStore) {
    // In the save test, tapping curve box 2 stores Flag10 as "No". If "Yes" survives here, Done
    // did not write the flags.
    WriteSetting(L"Views", L"Flag10", L"Yes");
    Open(&menuOptionsDialogTemplate, DisplayOptionsProc, 0);
    TapControl(dialog, DisplayCurveBox + 2);
    TapControl(dialog, DisplayTimeBox);
    SendMessageTo(dialog, MsgCommand, 1, 0);
    intptr_t result = -1;
    EXPECT_TRUE(DialogHasEnded(dialog, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(viewSettings.curveShown[2], 0);
    EXPECT_EQ(viewSettings.timeShown, 0);
    EXPECT_EQ(viewSettings.curveShown[1], 1);
    EXPECT_EQ(Stored(L"Views", L"Flag10"), L"Yes");
    EXPECT_EQ(Stored(L"Views", L"Flag16"), L"<none>");
    // Closing the dialog releases every cell brush.
    for (int r = 0; r < 8; r++) EXPECT_EQ(cellBrush[r], nullptr);
}

// Lets a test choose the picker control to tap and check that the picker opens at its parent's
// top-left corner.
struct PickerScript {
    int tap;                 // control tapped in the picker
    Rect pickerRect;         // where the picker opened
    Rect parentRect;
};

// Runs when a modal dialog opens and ignores every dialog but the colour picker. At that point
// pickedColor must be 14; the tap then ends the picker.
void RunPicker(HWindow picker, int templateId, void* context) {
    PickerScript* script = static_cast<PickerScript*>(context);
    if (templateId != ColorPickerId) return;
    script->pickerRect = GetWindowRect(picker);
    script->parentRect = GetWindowRect(ParentOf(picker));
    EXPECT_EQ(pickedColor, 14);
    TapControl(picker, script->tap);
}

TEST_F(ViewsTest, SaveStoresFlagsAndPickedColours) {
    Open(&menuOptionsDialogTemplate, DisplayOptionsProc, 0);
    // Swatch 12 is white, which the cell then shows as 0xFFFFFF.
    PickerScript script = {PickerFirstSwatch + 12, {}, {}};  // white
    SetModalScript(RunPicker, &script);
    TapControl(dialog, DisplayCell + 3);
    EXPECT_EQ(pickedColor, 12);
    EXPECT_EQ(viewSettings.colorIndex[3], 12);
    EXPECT_EQ(CellColour(dialog, DisplayCell + 3), 0xFFFFFFu);
    EXPECT_EQ(script.pickerRect.left, script.parentRect.left);
    EXPECT_EQ(script.pickerRect.top, script.parentRect.top);
    TapControl(dialog, DisplayCurveBox + 2);
    TapControl(dialog, DisplayValueBox + 5);
    TapControl(dialog, DisplaySave);
    EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
    // Colour indices are stored as two digits, so 0 becomes "00" and 12 becomes "12".
    EXPECT_EQ(Stored(L"Color", L"Index3"), L"12");
    EXPECT_EQ(Stored(L"Color", L"Index0"), L"00");
    EXPECT_EQ(Stored(L"Color", L"Index7"), L"07");
    EXPECT_EQ(Stored(L"Views", L"Flag10"), L"No");
    EXPECT_EQ(Stored(L"Views", L"Flag05"), L"No");
    EXPECT_EQ(Stored(L"Views", L"Flag04"), L"Yes");
    EXPECT_EQ(Stored(L"Views", L"Flag16"), L"Yes");
    EXPECT_EQ(viewSettings.valueShown[5], 0);
}

TEST_F(ViewsTest, PickerCancelChangesNothing) {
    Open(&menuOptionsDialogTemplate, DisplayOptionsProc, 0);
    // Tapping control 2 closes the picker without a swatch. pickedColor stays 14 and colour index
    // 5 keeps its value.
    PickerScript script = {2, {}, {}};
    SetModalScript(RunPicker, &script);
    TapControl(dialog, DisplayCell + 5);
    EXPECT_EQ(pickedColor, 14);
    EXPECT_EQ(viewSettings.colorIndex[5], 5);
    EXPECT_EQ(CellColour(dialog, DisplayCell + 5), Palette[5]);
    // A colour picked and the options closed with Done: changed, not stored.
    WriteSetting(L"Color", L"Index6", L"06");
    script.tap = PickerFirstSwatch + 9;
    TapControl(dialog, DisplayCell + 6);
    SendMessageTo(dialog, MsgCommand, 1, 0);
    EXPECT_EQ(viewSettings.colorIndex[6], 9);
    EXPECT_EQ(Stored(L"Color", L"Index6"), L"06");
}

TEST_F(ViewsTest, PickerOffersThePalette) {
    Open(&colorPickerTemplate, ColorPickerProc, 0);
    EXPECT_EQ(pickedColor, 14);
    for (int k = 0; k < PaletteSize; k++) EXPECT_EQ(CellColour(dialog, PickerFirstSwatch + k), Palette[k]);
    // Control 2 is not a swatch, so it gets no brush.
    EXPECT_EQ(SendMessageTo(dialog, MsgCtlColorStatic, 0, 2), 0);
    TapControl(dialog, PickerFirstSwatch + 4);
    EXPECT_EQ(pickedColor, 4);
    EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
    // Ending the picker releases every swatch brush.
    for (int k = 0; k < PaletteSize; k++) EXPECT_EQ(swatchBrush[k], nullptr);
}

TEST_F(ViewsTest, GraphOptionsTabsChangeTheRecording) {
    CountingRecording(1, 40);
    // Seven samples 1.5 s apart end at 6 * 1500 ms, shown as "9.000". The 40-sample recording ends
    // at "3.900". Flags 0x30 rename the second analog label.
    AppendRecording(4, 7, [](int i, RecordValues& v) {
        v.timeMs = (uint32_t)i * 1500u;
        v.sensorFlags = 0x30;
    });
    currentRecording = 1;
    Open(&graphOptionsDialogTemplate, DisplayOptionsProc, 1);
    EXPECT_EQ(TabCount(dialog, DisplayTabs), 2);
    EXPECT_EQ(TabSelection(dialog, DisplayTabs), 1);
    // The sample count is right-aligned to eight characters.
    EXPECT_EQ(Text(DisplayFigures), L"       7");
    EXPECT_EQ(Text(DisplayFigures + 1), L"9.000");
    EXPECT_EQ(Text(DisplayAnalogLabels + 1), L"Servoimpuls (ms)");
    SelectTab(dialog, DisplayTabs, 0);
    EXPECT_EQ(currentRecording, 0);
    EXPECT_EQ(Text(DisplayFigures), L"      40");
    EXPECT_EQ(Text(DisplayFigures + 1), L"3.900");
    EXPECT_EQ(Text(DisplayAnalogLabels + 1), L"A2 Temp");
}

// "Einstellungen Speichern" of the general and of the graph options on a
// store that refuses the values: the error box, then the dialog closes as
// after any save, with the values in effect for this run.
TEST_F(ViewsTest, AFailedSaveOfTheSettingsSaysSo) {
    // Kept so the setting can be restored after the loop; if it was unset, an empty string is
    // restored.
    const std::string saved = std::getenv("ZEB_SETTINGS") ? std::getenv("ZEB_SETTINGS") : "";
    const std::string dir = std::string(std::getenv("ZEB_TEST_DIR")) + "/refusing-stores";
    std::filesystem::create_directories(dir);
    struct Case {
        const char* name;
        std::string settings;  // ZEB_SETTINGS
        bool fails;
        int failWritesFrom;
        // Set only for root, who could otherwise write anywhere.
        bool asNobody;  // root may write anywhere: the save runs as another user
    };
    // failWritesFrom 1 makes file writes fail, as on a full disk; 0 lets them through.
    std::vector<Case> cases = {
        {"a file that can be written", dir + "/good.ini", false, 0, false},
        {"the settings file is a folder", dir + "/folder.ini", true, 0, false},
        {"its folder is a file", dir + "/plain/settings.ini", true, 0, false},
        {"the disk is full", dir + "/full.ini", true, 1, false},
    };
    // A folder named like the settings file, and a plain file standing where a folder is needed,
    // both make the save fail.
    std::filesystem::create_directories(dir + "/folder.ini");
    std::ofstream(dir + "/plain") << "x";
#ifndef _WIN32
    // Root may write anywhere: it saves as another user, who may enter the
    // folders on the way but write nowhere.
    bool root = geteuid() == 0;
    const std::string top = std::getenv("ZEB_TEST_DIR");
    // Mode 0711 lets uid 65534 pass through these folders but not list or write them.
    if (root) chmod(top.c_str(), 0711), chmod(dir.c_str(), 0711);
    std::filesystem::create_directories(dir + "/read-only");
    chmod((dir + "/read-only").c_str(), 0555);
    cases.push_back({"its folder cannot be written", dir + "/read-only/settings.ini", true, 0, root});
    std::ofstream(dir + "/private.ini") << "[Defaults]\nTimeOut=300\n";
    // For root the file is 0600 and owned by root, so the other user cannot read it; for anyone
    // else mode 0 does the same.
    chmod((dir + "/private.ini").c_str(), root ? 0600 : 0);
    cases.push_back({"a file the user may not read", dir + "/private.ini", true, 0, root});
#endif
    struct Dialog {
        const char* name;
        const DialogTemplate* tpl;
        WindowProc proc;
        int toggle, save;
        // Checks that the toggled value still holds for this run even when the save fails.
        bool (*taken)();  // the value toggled in the dialog holds in this run
    };
    const Dialog dialogs[] = {
        {"general options", &generalOptionsTemplate, GeneralOptionsProc, OptionsConfirm, OptionsSave,
         [] { return appSettings.confirmCritical; }},
        {"graph options", &menuOptionsDialogTemplate, DisplayOptionsProc, DisplayTimeBox, DisplaySave,
         [] { return viewSettings.timeShown == 0; }},
    };
    for (const Case& c : cases) {
        for (const Dialog& d : dialogs) {
            SCOPED_TRACE(std::string(c.name) + ", " + d.name);
            SetEnvironment("ZEB_SETTINGS", c.settings.c_str(), true);
            // Fixed starting values make each toggle land on a known value: confirmCritical goes
            // to true and timeShown goes to 0.
            appSettings.confirmCritical = false;
            viewSettings.timeShown = 1;
            Open(d.tpl, d.proc, 0);
            TapControl(dialog, d.toggle);
            ClearRecordedMessageBoxes();
            FileFailWritesFrom(c.failWritesFrom);
#ifndef _WIN32
            if (c.asNobody) {
                // The effective user changes only around the save tap, and goes back to root right
                // afterwards so later setup and cleanup run as root.
                ASSERT_EQ(seteuid(65534), 0);
            }
#endif
            TapControl(dialog, d.save);
#ifndef _WIN32
            if (c.asNobody) {
                ASSERT_EQ(seteuid(0), 0);
            }
#endif
            // Turned off before the checks so that no later file write fails.
            FileFailWritesFrom(0);
            EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
            EXPECT_TRUE(d.taken());
            if (c.fails) {
                ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
                EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Einstellungen konnten nicht\ngespeichert werden!");
                EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Fehler");
                EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconStop));
            } else {
                EXPECT_TRUE(RecordedMessageBoxes().empty());
            }
            Finish(dialog);
            dialog = nullptr;
        }
    }
    SetEnvironment("ZEB_SETTINGS", saved.c_str(), true);
    std::error_code error;
#ifndef _WIN32
    // The read-only folder gets its write permission back so remove_all can delete what it
    // contains.
    chmod((dir + "/read-only").c_str(), 0755);
    if (root) chmod(top.c_str(), 0700);
#endif
    // The error_code form reports failures in `error` instead of throwing.
    std::filesystem::remove_all(dir, error);
}

}  // namespace
