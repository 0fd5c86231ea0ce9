// The logger setup dialog against zeb-sim: the controls as the logger's
// status reply sets them, the defaults when no logger answers, the check box
// rules, the blade arrows, the confirmation and the frames a write sends.
#include "link/commands.h"
#include "link/dialogs.h"
#include "link/serial_link.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/sim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seven comma-separated fields in the order storage rate, blades, autostart current, rx start,
// autostart time, sensor, A1 mode, as the mapping cases below show. A byte with its top bit set
// reads as "on" with the low seven bits as the value, e.g. 0x85 is ticked with 5 A.
const char* const PlainSettings = "2,2,0,0,0,0,0";

class Setup : public ::testing::Test {
protected:
    SimRun sim;
    HWindow dialog = nullptr;

    void SetUp() override {
        UseLinkTiming(20, 2);
        // Off by default so Write and Clear go straight to the logger. Only the confirmation test
        // turns it on, and it switches it off again after each case.
        appSettings.confirmCritical = false;
        // Each test starts with an empty record of message boxes, so counts in later checks see
        // only its own.
        ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // The dialog is closed before the simulator is stopped; CloseDialog also copes with a
        // dialog that never opened.
        CloseDialog();
        StopSim(sim);
    }
    void CloseDialog() {
        if (dialog) CloseTestDialog(dialog);
        dialog = nullptr;
    }
    // Starts a logger holding `settings` and opens the dialog on it.
    void OpenOn(const char* settings, std::vector<std::string> more = {}) {
        // Lets the table-driven tests call OpenOn once per case on the same fixture without
        // leaving an earlier dialog open.
        CloseDialog();
        // The caller's options come first, e.g. {"--answer-w-first", "1", "--settings",
        // PlainSettings}.
        more.insert(more.end(), {"--settings", settings});
        ASSERT_TRUE(StartSim(sim, more));
        dialog = OpenDialogForTest(&setupDialogTemplate, nullptr, SetupDialogProc, 0);
        ASSERT_TRUE(dialog != nullptr);
    }
    std::wstring Text(int id) {
        // Starts empty, so a failed read yields an empty string rather than garbage.
        wchar_t text[128] = L"";
        GetControlText(dialog, id, text, 128);
        return text;
    }
    // The frame of the last write, as the logger received it.
    std::string WrittenFrame() {
        std::vector<std::string> requests = SimRequests(sim);
        // Walks from the newest request back to the oldest; the post-decrement test stops at index
        // 0 without the unsigned index wrapping.
        for (size_t i = requests.size(); i-- > 0;)
            if (requests[i].rfind("C0 03 02", 0) == 0) return requests[i];
        // No write at all gives the empty string, which the close test expects.
        return "";
    }
    // Byte i of the last write.
    int WrittenByte(int i) {
        std::string frame = WrittenFrame();
        // Each byte takes three characters ("XX "), and the last lacks the trailing space. Byte i
        // therefore needs 3i+2 characters; byte 14 sits at 42..43 of a 44-character frame. A
        // missing or short frame gives -1, which no expected byte equals.
        if (frame.size() < (size_t)i * 3 + 2) return -1;
        // Byte 0 is the leading C0, so the settings start at byte 3.
        return std::stoi(frame.substr((size_t)i * 3, 2), nullptr, 16);
    }
};

// What the controls show, in the order of the dialog: storage rate entry,
// blades, autostart current on + amperes, autostart time on + seconds,
// rx start on + pulse entry, sensor entry, A1 mode entry.
struct Shown {
    // Index into the storage rate list, or -1 when the logger's value has no entry (a rate of 8,
    // for one).
    int rate;
    const wchar_t* blades;
    bool currentOn;
    const wchar_t* amperes;
    bool timeOn;
    const wchar_t* seconds;
    bool rxOn;
    // Index into the pulse list, where 9 is "RX akt" and -1 means the logger's pulse matched no
    // entry.
    int pulse;
    // Index into the four sensor entries; the logger's numbering differs, e.g. its 0 selects index
    // 1 and its 3 selects index 0.
    int sensor;
    int a1;
};

// Uses EXPECT throughout so one run reports every control that differs, not just the first.
void ExpectShown(HWindow d, const Shown& s) {
    wchar_t text[32];
    EXPECT_EQ(ListSelection(d, SetupStorageRate), s.rate);
    GetControlText(d, SetupBlades, text, 32);
    EXPECT_STREQ(text, s.blades);
    EXPECT_EQ(GetCheck(d, SetupAutoCurrentOn), s.currentOn);
    GetControlText(d, SetupAutoCurrent, text, 32);
    EXPECT_STREQ(text, s.amperes);
    EXPECT_EQ(GetCheck(d, SetupAutoTimeOn), s.timeOn);
    GetControlText(d, SetupAutoTime, text, 32);
    EXPECT_STREQ(text, s.seconds);
    EXPECT_EQ(GetCheck(d, SetupRxStartOn), s.rxOn);
    EXPECT_EQ(ListSelection(d, SetupRxPulse), s.pulse);
    EXPECT_EQ(ListSelection(d, SetupSensor), s.sensor);
    EXPECT_EQ(ListSelection(d, SetupA1Mode), s.a1);
}

struct MappingCase {
    // Passed unchanged to the simulator's --settings option.
    const char* settings;
    Shown shown;
};

TEST_F(Setup, ControlsShowTheLoggersSettings) {
    // Second case: 0x85 ticks current with 5 A, 0x80 ticks rx start with no pulse (entry 9), and
    // 0x96 ticks time with 22 s. Values beyond the lists show as -1, while blades 99 and 255 show
    // verbatim.
    const MappingCase cases[] = {
        {PlainSettings, {2, L"2", false, L"0", false, L"0", false, 9, 1, 0}},
        {"7,3,0x85,0x80,0x96,3,3", {7, L"3", true, L"5", true, L"22", true, 9, 0, 3}},
        {"8,0,0x7F,0x8F,0x0F,1,4", {-1, L"0", false, L"127", false, L"15", true, 4, 2, 0}},
        {"0,99,0,0x05,0,2,1", {0, L"99", false, L"0", false, L"0", false, -1, 3, 1}},
        {"1,255,0,0x0B,0,4,2", {1, L"255", false, L"0", false, L"0", false, 0, 0, 2}},
        {"1,1,0,0x93,0,0,0", {1, L"1", false, L"0", false, L"0", true, 8, 1, 0}},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.settings);
        OpenOn(c.settings);
        // The status line is the same for every case, so the simulator's status reply does not
        // depend on its settings.
        EXPECT_EQ(Text(SetupStatus), L"Speicher 9% Firmware v1.05 (SN4711)");
        ExpectShown(dialog, c.shown);
    }
}

TEST_F(Setup, ListsHoldTheirEntriesInOrder) {
    OpenOn(PlainSettings);
    struct List {
        int id;
        std::vector<std::wstring> entries;
    };
    const List lists[] = {
        {SetupStorageRate, {L"1/16 s (->     27 min)", L"  1/8 s (->     54 min)", L"  1/4 s (->  1:48 h)",
                            L"  1/2 s (->  3:36 h)", L"     1 s (->  7:12 h)", L"     2 s (-> 14:24 h)",
                            L"     5 s (->     36 h)", L"   10 s (->     72 h)"}},
        {SetupRxPulse, {L"1,1 ms", L"1,2 ms", L"1,3 ms", L"1,4 ms", L"1,5 ms", L"1,6 ms", L"1,7 ms", L"1,8 ms",
                        L"1,9 ms", L"RX akt"}},
        {SetupSensor, {L"  20 A", L"  80 A", L"150 A", L"400 A"}},
        {SetupA1Mode, {L"Temperatur", L"Millivolt", L"Speed 250", L"Speed 450"}},
    };
    for (const List& list : lists) {
        // Asserted so that a short list stops the loop before entries beyond its end are read.
        ASSERT_EQ(ListCount(dialog, list.id), (int)list.entries.size());
        for (size_t i = 0; i < list.entries.size(); i++) {
            wchar_t text[64];
            ListItemText(dialog, list.id, (int)i, text, 64);
            EXPECT_EQ(std::wstring(text), list.entries[i]);
        }
    }
}

TEST_F(Setup, UnreachableLoggerLeavesDefaultsThatCanBeWritten) {
    // Storage rate entry 0, one blade, 3 A, 15 s, pulse entry 4 (1,5 ms), sensor entry 1, A1 entry
    // 0.
    const Shown defaults = {0, L"1", false, L"3", false, L"15", false, 4, 1, 0};
    // The first handshake is answered "not ready", the next one is not.
    UseLinkTiming(20, 1);
    OpenOn(PlainSettings, {"--answer-w-first", "1"});
    EXPECT_EQ(Text(SetupStatus), L"UniLog nicht bereit!");
    ExpectShown(dialog, defaults);
    TapControl(dialog, SetupWrite);
    // The write's own handshake succeeds, so the defaults go out: rate 00, blades 01, current 03,
    // pulse 0F, time 0F, then zeros and checksum 27.
    EXPECT_EQ(WrittenFrame(), "C0 03 02 00 01 03 0F 0F 00 00 00 00 00 00 27");
    EXPECT_EQ(Text(SetupStatus), L"Einstellungen gesetzt.");

    CloseDialog();
    StopSim(sim);
    // With the port pointed at a path that cannot be opened, the dialog fails before any handshake
    // and must still show the same defaults.
    SerialOverridePort(L"COM1:", "/nonexistent/zeb-port");
    // Opened directly rather than through OpenOn, since no simulator runs here.
    dialog = OpenDialogForTest(&setupDialogTemplate, nullptr, SetupDialogProc, 0);
    EXPECT_EQ(Text(SetupStatus), L"ComPort-Open Fehler!");
    ExpectShown(dialog, defaults);
}

// The dialog as its procedure first painted it, and what the logger had
// received by then.
struct FirstPaint {
    bool seen;
    std::wstring status, blades;
    int rates;
    size_t requests;
};
// Global because the dialog procedure is a plain function pointer and has no way to carry the
// fixture.
FirstPaint firstPaint;
const SimRun* watchedSim = nullptr;

// Records the first paint once, then forwards every message, that one included, so the dialog
// behaves exactly as with its own procedure.
intptr_t WatchedSetupProc(HWindow d, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgPaint && !firstPaint.seen) {
        wchar_t text[64] = L"";
        firstPaint.seen = true;
        GetControlText(d, SetupStatus, text, 64);
        firstPaint.status = text;
        GetControlText(d, SetupBlades, text, 64);
        firstPaint.blades = text;
        firstPaint.rates = ListCount(d, SetupStorageRate);
        // Counts what the simulator had received at the moment of painting; zero proves no
        // exchange preceded the paint.
        firstPaint.requests = SimRequests(*watchedSim).size();
    }
    return SetupDialogProc(d, kind, wParam, lParam);
}

TEST_F(Setup, TheDialogIsPaintedBeforeTheLoggerIsAsked) {
    // A silent logger keeps the line busy for the handshake's every try: the
    // dialog must stand on the screen meanwhile, with its controls as the
    // template and the lists have them.
    UseLinkTiming(20, 1);
    ASSERT_TRUE(StartSim(sim, {"--silent"}));
    // Reset before opening, because a previous run would otherwise leave `seen` already true.
    firstPaint = FirstPaint{false, L"", L"", 0, 0};
    watchedSim = &sim;
    dialog = OpenDialogForTest(&setupDialogTemplate, nullptr, WatchedSetupProc, 0);
    ASSERT_TRUE(firstPaint.seen);
    EXPECT_EQ(firstPaint.requests, 0u) << "the link ran before the dialog was painted";
    EXPECT_EQ(firstPaint.status, L"Status");
    EXPECT_EQ(firstPaint.blades, L"0");
    EXPECT_EQ(firstPaint.rates, 8);
    // Then the logger is asked, and what it brings (here: nothing) shows as before.
    EXPECT_EQ(SimRequests(sim, 1).front(), "54");
    // A logger that never answers gives "Kein UniLog gefunden!", unlike the "nicht bereit" of one
    // that refuses.
    EXPECT_EQ(Text(SetupStatus), L"Kein UniLog gefunden!");
    ExpectShown(dialog, Shown{0, L"1", false, L"3", false, L"15", false, 4, 1, 0});
}

// One change to the controls of a dialog opened on PlainSettings, and the
// byte of the frame it shows in.
struct WriteCase {
    const char* name;
    void (*change)(HWindow d);
    // Position in the frame counting the leading C0 as byte 0: 3 rate, 4 blades, 5 current, 6
    // rx/pulse, 7 time, 8 sensor, 9 A1, 14 checksum.
    int byte;
    int value;
};

TEST_F(Setup, WrittenFramesFollowTheControls) {
    // Worked values: 125 A ticked is 0x80|125 = 0xFD, while 126 keeps only the flag, 0x80. Blades
    // 0 and 256 fall back to 2, but 300 comes out as 44, its low byte. Time 37 s ticked is
    // expected as 0x80 + 35.
    const WriteCase cases[] = {
        {"unchanged: the whole frame", [](HWindow) {}, 14, 0x09},
        {"time 0 s ticked", [](HWindow d) { SetCheck(d, SetupAutoTimeOn, true); SetControlText(d, SetupAutoTime, L"0"); }, 7, 0},
        {"time 130 s ticked", [](HWindow d) { SetCheck(d, SetupAutoTimeOn, true); SetControlText(d, SetupAutoTime, L"130"); }, 7, 0},
        {"time 37 s ticked", [](HWindow d) { SetCheck(d, SetupAutoTimeOn, true); SetControlText(d, SetupAutoTime, L"37"); }, 7, 0x80 + 35},
        {"time 37 s not ticked", [](HWindow d) { SetControlText(d, SetupAutoTime, L"37"); }, 7, 35},
        {"time 3 s ticked", [](HWindow d) { SetCheck(d, SetupAutoTimeOn, true); SetControlText(d, SetupAutoTime, L"3"); }, 7, 0x80},
        {"time not a number", [](HWindow d) { SetCheck(d, SetupAutoTimeOn, true); SetControlText(d, SetupAutoTime, L"x5"); }, 7, 0},
        {"current 0 A ticked", [](HWindow d) { SetCheck(d, SetupAutoCurrentOn, true); SetControlText(d, SetupAutoCurrent, L"0"); }, 5, 0x80},
        {"current 125 A ticked", [](HWindow d) { SetCheck(d, SetupAutoCurrentOn, true); SetControlText(d, SetupAutoCurrent, L"125"); }, 5, 0xFD},
        {"current 126 A ticked", [](HWindow d) { SetCheck(d, SetupAutoCurrentOn, true); SetControlText(d, SetupAutoCurrent, L"126"); }, 5, 0x80},
        {"current 40 A not ticked", [](HWindow d) { SetControlText(d, SetupAutoCurrent, L"40"); }, 5, 40},
        {"RX akt ticked", [](HWindow d) { SetCheck(d, SetupRxStartOn, true); }, 6, 0x80},
        {"1,1 ms", [](HWindow d) { ListSelect(d, SetupRxPulse, 0); }, 6, 11},
        {"1,9 ms ticked", [](HWindow d) { SetCheck(d, SetupRxStartOn, true); ListSelect(d, SetupRxPulse, 8); }, 6, 0x80 + 19},
        {"no pulse selected", [](HWindow d) { SetCheck(d, SetupRxStartOn, true); ListSelect(d, SetupRxPulse, -1); }, 6, 0x80},
        {"20 A sensor", [](HWindow d) { ListSelect(d, SetupSensor, 0); }, 8, 3},
        {"400 A sensor", [](HWindow d) { ListSelect(d, SetupSensor, 3); }, 8, 2},
        {"Speed 450", [](HWindow d) { ListSelect(d, SetupA1Mode, 3); }, 9, 3},
        {"blades 0", [](HWindow d) { SetControlText(d, SetupBlades, L"0"); }, 4, 2},
        {"blades 256", [](HWindow d) { SetControlText(d, SetupBlades, L"256"); }, 4, 2},
        {"blades 300", [](HWindow d) { SetControlText(d, SetupBlades, L"300"); }, 4, 44},
        {"no storage rate", [](HWindow d) { ListSelect(d, SetupStorageRate, -1); }, 3, 2},
        {"10 s storage rate", [](HWindow d) { ListSelect(d, SetupStorageRate, 7); }, 3, 7},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh dialog per case, so each change is measured against PlainSettings alone.
        OpenOn(PlainSettings);
        c.change(dialog);
        TapControl(dialog, SetupWrite);
        // Prints the whole frame when a byte differs, so the neighbouring bytes can be compared
        // too.
        EXPECT_EQ(WrittenByte(c.byte), c.value) << WrittenFrame();
        EXPECT_EQ(Text(SetupStatus), L"Einstellungen gesetzt.");
    }
    OpenOn(PlainSettings);
    TapControl(dialog, SetupWrite);
    // PlainSettings round-trips to rate 02 and blades 02 with zeros elsewhere, checksum 09. Pulse
    // entry 9 with rx start off writes 00.
    EXPECT_EQ(WrittenFrame(), "C0 03 02 02 02 00 00 00 00 00 00 00 00 00 09");
}

TEST_F(Setup, LoggerValuesOutsideTheListsAreWrittenAsTheDialogUnderstandsThem) {
    // Rx pulse 0x05 has no entry: it goes back as "on" without a pulse; A1
    // mode 3 goes back unchanged; blade count 0 goes back as 2.
    OpenOn("2,0,0,0x85,0,0,3");
    TapControl(dialog, SetupWrite);
    // Byte 6 becomes 0x80 and byte 9 stays 03; the checksum changes to 8C accordingly.
    EXPECT_EQ(WrittenFrame(), "C0 03 02 02 02 00 80 00 00 03 00 00 00 00 8C");
}

TEST_F(Setup, CheckBoxesExcludeEachOther) {
    OpenOn(PlainSettings);
    // SetCheck sets a box without the dialog's rules, so both autostarts are on before the tap;
    // only TapControl runs the handler.
    SetCheck(dialog, SetupAutoCurrentOn, true);
    SetCheck(dialog, SetupAutoTimeOn, true);
    TapControl(dialog, SetupRxStartOn);  // ticks it
    EXPECT_TRUE(GetCheck(dialog, SetupRxStartOn));
    EXPECT_FALSE(GetCheck(dialog, SetupAutoCurrentOn));
    EXPECT_FALSE(GetCheck(dialog, SetupAutoTimeOn));

    TapControl(dialog, SetupAutoCurrentOn);
    EXPECT_TRUE(GetCheck(dialog, SetupAutoCurrentOn));
    EXPECT_FALSE(GetCheck(dialog, SetupRxStartOn));
    TapControl(dialog, SetupAutoTimeOn);
    EXPECT_TRUE(GetCheck(dialog, SetupAutoCurrentOn)) << "both autostarts may be on";
    EXPECT_TRUE(GetCheck(dialog, SetupAutoTimeOn));

    // Unticking the receiver start clears "Autostart nach" too, not "Autostart bei".
    SetCheck(dialog, SetupRxStartOn, true);
    TapControl(dialog, SetupRxStartOn);
    EXPECT_FALSE(GetCheck(dialog, SetupRxStartOn));
    EXPECT_TRUE(GetCheck(dialog, SetupAutoCurrentOn));
    EXPECT_FALSE(GetCheck(dialog, SetupAutoTimeOn));

    // Unticking an autostart while the other stays on leaves the receiver start off.
    SetCheck(dialog, SetupRxStartOn, true);
    TapControl(dialog, SetupAutoCurrentOn);  // unticks it; none is on now
    EXPECT_TRUE(GetCheck(dialog, SetupRxStartOn));
}

TEST_F(Setup, BladeArrowsStayWithinOneToNinetyNine) {
    OpenOn("2,0,0,0,0,0,0");
    EXPECT_EQ(Text(SetupBlades), L"0");
    struct Step {
        int code;
        const wchar_t* before;  // nullptr: as the last step left it
        const wchar_t* after;
    };
    // LineDown counts up and LineUp down, both clamped to 1..99. Page moves change nothing. A
    // starting 0 becomes 1 and a starting 255 becomes 99 whichever arrow is used.
    const Step steps[] = {
        {ScrollLineUp, nullptr, L"1"},  {ScrollLineUp, nullptr, L"1"},    {ScrollLineDown, nullptr, L"2"},
        {ScrollLineDown, L"99", L"99"}, {ScrollLineUp, nullptr, L"98"},   {ScrollPageDown, nullptr, L"98"},
        {ScrollThumbTrack, L"0", L"1"}, {ScrollLineDown, L"0", L"1"},     {ScrollLineUp, L"255", L"99"},
    };
    for (const Step& s : steps) {
        if (s.before) SetControlText(dialog, SetupBlades, s.before);
        ScrollBarAction(dialog, SetupBladeArrows, s.code, 0);
        EXPECT_EQ(Text(SetupBlades), s.after) << "code " << s.code;
    }
}

struct ConfirmCase {
    int button;
    const wchar_t* question;
    const char* frameStart;
    const wchar_t* done;
};

TEST_F(Setup, CriticalButtonsAskFirstWhenConfirmationIsOn) {
    const ConfirmCase cases[] = {
        {SetupClear, L"Soll der Speicher\nwirklich gelöscht werden?", "C0 03 03", L"Löschinfo im UniLog gesetzt."},
        {SetupWrite, L"Sollen die Einstellungen\nwirklich geändert werden?", "C0 03 02", L"Einstellungen gesetzt."},
    };
    OpenOn(PlainSettings);
    for (const ConfirmCase& c : cases) {
        SCOPED_TRACE(c.frameStart);
        // Turned on anew for each button, since the end of the previous iteration turned it off.
        appSettings.confirmCritical = true;
        ClearRecordedMessageBoxes();
        ClearSimRequests(sim);
        // The queued answer is taken by the next message box, here the one the tap raises.
        QueueMessageBoxAnswer(AnswerNo);
        TapControl(dialog, c.button);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.question);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Sicherheitsfrage");
        EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxYesNo | BoxIconExclamation));
        EXPECT_TRUE(SimRequests(sim).empty()) << "No leaves the logger untouched";

        QueueMessageBoxAnswer(AnswerYes);
        TapControl(dialog, c.button);
        // Two requests, the handshake and then the command frame; only the second is checked
        // against frameStart.
        std::vector<std::string> sent = SimRequests(sim, 2);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[1].rfind(c.frameStart, 0), 0u);
        EXPECT_EQ(Text(SetupStatus), c.done);

        // Without confirmation the same tap writes at once and shows no box.
        appSettings.confirmCritical = false;
        ClearRecordedMessageBoxes();
        ClearSimRequests(sim);
        TapControl(dialog, c.button);
        EXPECT_TRUE(RecordedMessageBoxes().empty());
        EXPECT_EQ(SimRequests(sim, 2).size(), 2u);
    }
    EXPECT_FALSE(DialogHasEnded(dialog, nullptr)) << "the dialog stays open";
}

TEST_F(Setup, DoneAndCloseEndTheDialogWithoutWriting) {
    // Done, a close message, Escape and the desktop window's close button.
    for (int how = 0; how < 4; how++) {
        SCOPED_TRACE(how);
        OpenOn(PlainSettings);
        SetCheck(dialog, SetupAutoTimeOn, true);
        // Command 1 is the Done button.
        if (how == 0) SendMessageTo(dialog, MsgCommand, 1, 0);
        if (how == 1) SendMessageTo(dialog, MsgClose, 0, 0);
        if (how == 2) PressKey(dialog, KeyEscape);
        if (how == 3) ClickCloseButton();
        intptr_t result = -1;
        EXPECT_TRUE(DialogHasEnded(dialog, &result));
        // Every way of closing ends with result 0, and the ticked box is never written.
        EXPECT_EQ(result, 0);
        EXPECT_EQ(WrittenFrame(), "");
    }
}

TEST_F(Setup, OtherNotificationsChangeNothing) {
    OpenOn(PlainSettings);
    // Cleared so that only requests caused by the notifications below would count.
    ClearSimRequests(sim);
    SelectListEntry(dialog, SetupSensor, 3);
    TypeText(dialog, SetupAutoTime, L"40");
    // A selection change is reported as handled (1) and a timer message as not (0); neither
    // reaches the logger.
    EXPECT_EQ(SendMessageTo(dialog, MsgCommand, MakeWParam(SetupA1Mode, NotifySelChange), 0), 1);
    EXPECT_EQ(SendMessageTo(dialog, MsgTimer, 1, 0), 0);
    EXPECT_TRUE(SimRequests(sim).empty());
    // The sensor selection made through the list stays as chosen and is not reset by the messages
    // that followed.
    EXPECT_EQ(ListSelection(dialog, SetupSensor), 3);
}

}  // namespace
