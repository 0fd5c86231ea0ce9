// The Qt platform layer against a small template of its own: geometry from
// dialog units, the messages controls send (and do not send), scroll and track
// bars worked through their Qt signals, modal loops and scripts, timers, pixel
// placement of the drawing context, the dump format, message boxes and file
// dialogs, the menu bar, single instance and the scripted run of the app.
#include "platform/platform.h"
#include "platform/qt/internal.h"
#include "platform/testing.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "tests/support/file_text.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum : int {
    IdLabel = 101, IdStatus = 102, IdCell = 103, IdEdit = 104, IdCheck = 105, IdList = 106,
    IdButton = 107, IdGroup = 108, IdTab = 109, IdProgress = 110, IdTrack = 111,
    IdHScroll = 112, IdVScroll = 113, IdWrap = 114
};

const ControlTemplate kControls[] = {
    {IdLabel, CtlStatic, L"Links", 8, 8, 40, 8, StyleLeft},
    {IdStatus, CtlStatic, L"Status", 8, 20, 80, 11, StyleCenter | StyleBorder},
    {IdCell, CtlStatic, nullptr, 96, 20, 28, 8, StyleRight | StyleBorder | StyleNotify},
    {IdEdit, CtlEdit, L"3", 8, 34, 16, 12, StyleRight | StyleBorder | StyleAutoHScroll},
    {IdCheck, CtlCheckBox, L"Haken", 30, 34, 60, 12, 0},
    {IdList, CtlDropList, nullptr, 8, 50, 48, 48, 0},
    {IdButton, CtlPushButton, L"Los", 60, 50, 40, 14, StyleDefault},
    {IdGroup, CtlGroupBox, nullptr, 4, 0, 152, 70, 0},
    {IdTab, CtlTab, nullptr, 4, 72, 152, 40, StyleRaggedRight},
    {IdProgress, CtlProgress, nullptr, 4, 116, 152, 10, 0},
    {IdTrack, CtlTrackBar, nullptr, 4, 128, 68, 12, 0},
    {IdHScroll, CtlHScrollBar, nullptr, 4, 144, 136, 10, 0},
    {IdVScroll, CtlVScrollBar, nullptr, 144, 4, 11, 137, 0},
    {IdWrap, CtlPushButton, L"Ein langer Text, der umbricht", 80, 128, 60, 16, StyleMultiline},
    {-1, CtlStatic, L":", 100, 8, 4, 8, 0},
    {-1, CtlStatic, L":", 100, 20, 4, 8, 0},
};
const DialogTemplate kDialog = {9000, L"Prüfung", 8, 6, 18, 160, 182, false, kControls,
                                (int)(sizeof kControls / sizeof kControls[0])};
const ControlTemplate kChildControls[] = {{1, CtlPushButton, L"OK", 8, 8, 40, 14, StyleDefault}};
const DialogTemplate kChild = {9100, nullptr, 8, 10, 20, 60, 30, false, kChildControls, 1};
const DialogTemplate kCentered = {9200, L"Mitte", 8, 0, 0, 122, 94, true, kChildControls, 1};

struct Message {
    MessageKind kind;
    uintptr_t wParam;
    intptr_t lParam;
};
std::vector<Message> messages;
HBrush cellBrush = nullptr;
// How the procedure answers scroll messages: line steps move the bar by one.
bool procMovesBars = false;

intptr_t RecordingProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgCtlColorStatic) {
        if (lParam != IdCell || !cellBrush) return 0;
        SetBackColor((DrawContext*)wParam, BrushColor(cellBrush));
        return (intptr_t)cellBrush;
    }
    if (kind == MsgPaint || kind == MsgDestroy) return 0;
    messages.push_back(Message{kind, wParam, lParam});
    if (procMovesBars && (kind == MsgHScroll || kind == MsgVScroll)) {
        int pos = BarPos(dialog, (int)lParam);
        if (LowWord(wParam) == ScrollLineDown) BarSetPos(dialog, (int)lParam, pos + 1, true);
        if (LowWord(wParam) == ScrollLineUp) BarSetPos(dialog, (int)lParam, pos - 1, true);
        if (LowWord(wParam) == ScrollThumbPosition) BarSetPos(dialog, (int)lParam, (int16_t)HighWord(wParam), true);
    }
    if (kind == MsgCommand && LowWord(wParam) == 1) EndDialog(dialog, 7);
    return 1;
}

class PlatformTest : public ::testing::Test {
protected:
    HWindow dialog = nullptr;
    void SetUp() override {
        messages.clear();
        procMovesBars = false;
        cellBrush = CreateBrush(MakeColor(255, 0, 0));
        dialog = OpenDialogForTest(&kDialog, nullptr, RecordingProc, 42);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        if (dialog) CloseTestDialog(dialog);
        DestroyBrush(cellBrush);
        cellBrush = nullptr;
        SetModalScript(nullptr, nullptr);
        ClearRecordedMessageBoxes();
    }
    std::wstring Text(int id) {
        wchar_t buffer[64];
        GetControlText(dialog, id, buffer, 64);
        return buffer;
    }
    QAbstractSlider* Slider(int id) { return static_cast<QAbstractSlider*>(FindControl(dialog, id)->widget); }
    Message Only() {
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? Message{MsgDestroy, 0, 0} : messages.back();
    }
};

bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
#define EXPECT_RECT(r, l, t, rr, b) EXPECT_PRED2(SameRect, r, (Rect{l, t, rr, b}))

// ---------------------------------------------------------------------------
// Geometry

TEST_F(PlatformTest, DialogUnitsBecomeLogicalPixels) {
    EXPECT_EQ(messages.front().kind, MsgInitDialog);
    EXPECT_EQ(messages.front().lParam, 42);
    EXPECT_RECT(ControlRect(dialog, IdLabel), 12, 13, 72, 26);          // 8,8 40x8
    EXPECT_RECT(ControlRect(dialog, IdHScroll), 6, 234, 210, 250);      // 4,144 136x10
    EXPECT_RECT(ControlRect(dialog, IdVScroll), 216, 6, 232, 228);      // 144,4 11x137
    EXPECT_EQ(ControlRect(dialog, IdList).bottom - ControlRect(dialog, IdList).top, 20);  // closed height
    EXPECT_RECT(GetClientRect(dialog), 0, 0, 240, 295);
}

TEST_F(PlatformTest, FontTenHasUnitsOfItsOwn) {
    const DialogTemplate big = {9300, L"Zehn", 10, 0, 0, 136, 146, true, kControls, 1};
    HWindow ten = OpenDialogForTest(&big, nullptr, RecordingProc, 0);
    EXPECT_RECT(GetClientRect(ten), 0, 0, 238, 292);
    EXPECT_RECT(ControlRect(ten, IdLabel), 14, 16, 84, 32);  // 8,8 40x8
    CloseTestDialog(ten);
}

TEST_F(PlatformTest, FullScreenFrameCoversTheDeviceBelowTheTaskBar) {
    MakeDialogFullScreen(dialog);
    EXPECT_RECT(GetWindowRect(dialog), 0, 26, 240, 294);
    Rect r = GetWindowRect(dialog);  // what the dialog frame of the app does next
    MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top + 26, false);
    EXPECT_RECT(GetWindowRect(dialog), 0, 26, 240, 320);
    EXPECT_RECT(GetClientRect(dialog), 0, 0, 240, 294);
    EXPECT_EQ(TopmostWindow(), dialog);
}

TEST_F(PlatformTest, PopupsSitAtTheirParentsClientOriginOrInTheCentre) {
    MakeDialogFullScreen(dialog);
    HWindow child = OpenDialogForTest(&kChild, dialog, RecordingProc, 0);
    // 10,20 du inside the parent's client area, which starts at device (0, 26);
    // a popup has a one-pixel frame around its client area.
    EXPECT_RECT(GetWindowRect(child), 15, 26 + 32, 15 + 90 + 2, 26 + 32 + 48 + 2);
    EXPECT_EQ(ParentOf(child), dialog);
    EXPECT_EQ(TopmostWindow(), child);
    CloseTestDialog(child);
    HWindow centred = OpenDialogForTest(&kCentered, dialog, RecordingProc, 0);
    EXPECT_RECT(GetWindowRect(centred), 27, 83, 27 + 185, 83 + 154);
    CloseTestDialog(centred);
    EXPECT_EQ(TopmostWindow(), dialog);
}

// ---------------------------------------------------------------------------
// Messages from controls

TEST_F(PlatformTest, TapsSendTheControlsCommands) {
    messages.clear();
    TapControl(dialog, IdButton);
    EXPECT_EQ(Only().wParam, MakeWParam(IdButton, NotifyClicked));

    messages.clear();
    TapControl(dialog, IdCheck);
    EXPECT_TRUE(GetCheck(dialog, IdCheck));  // toggled before the procedure hears of it
    EXPECT_EQ(Only().wParam, MakeWParam(IdCheck, NotifyClicked));

    messages.clear();
    TapControl(dialog, IdCell);
    EXPECT_EQ(Only().wParam, MakeWParam(IdCell, NotifyClicked));

    messages.clear();
    TapControl(dialog, IdLabel);  // a static without the notify style says nothing
    EXPECT_TRUE(messages.empty());

    EnableControl(dialog, IdButton, false);
    TapControl(dialog, IdButton);
    EXPECT_TRUE(messages.empty());
}

TEST_F(PlatformTest, ListsTabsAndEditsNotifyOnlyForTheUser) {
    ListAdd(dialog, IdList, L"eins");
    ListAdd(dialog, IdList, L"zwei");
    EXPECT_EQ(ListSelection(dialog, IdList), -1);  // adding selects nothing
    ListSelect(dialog, IdList, 1);
    TabInsert(dialog, IdTab, 0, L" Aufz.Nr   1 ");
    TabInsert(dialog, IdTab, 1, L" Aufz.Nr   2 ");
    TabSelect(dialog, IdTab, 1);
    SetControlText(dialog, IdEdit, L"12");
    SetCheck(dialog, IdCheck, true);
    BarSetRange(dialog, IdHScroll, 0, 10, false);
    BarSetPos(dialog, IdHScroll, 4, true);
    ProgressSetPos(dialog, IdProgress, 30);
    messages.clear();
    // Nothing set by the program sends a message ...
    EXPECT_EQ(ListSelection(dialog, IdList), 1);
    EXPECT_EQ(Text(IdList), L"zwei");
    EXPECT_EQ(TabSelection(dialog, IdTab), 1);
    EXPECT_TRUE(messages.empty());

    // ... what the user does, does.
    SelectListEntry(dialog, IdList, 0);
    EXPECT_EQ(Only().wParam, MakeWParam(IdList, NotifySelChange));
    EXPECT_EQ(ListSelection(dialog, IdList), 0);

    messages.clear();
    SelectTab(dialog, IdTab, 0);
    EXPECT_EQ(Only().kind, MsgNotify);
    EXPECT_EQ(Only().wParam, (uintptr_t)IdTab);
    EXPECT_EQ(Only().lParam, NotifyTabSelChange);
    EXPECT_EQ(TabSelection(dialog, IdTab), 0);

    messages.clear();
    TypeText(dialog, IdEdit, L"7");
    EXPECT_EQ(Only().wParam, MakeWParam(IdEdit, NotifyEditChange));
    EXPECT_EQ(Text(IdEdit), L"7");
}

TEST_F(PlatformTest, ScrollBarShowsOnlyWhatTheProcedureSets) {
    BarSetRange(dialog, IdHScroll, 0, 100, false);
    BarSetPos(dialog, IdHScroll, 10, true);
    QAbstractSlider* bar = Slider(IdHScroll);
    messages.clear();

    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollLineDown, 10));
    EXPECT_EQ(Only().lParam, IdHScroll);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 10);  // the procedure did not move it
    EXPECT_EQ(bar->value(), 10);

    messages.clear();
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(LowWord(Only().wParam), ScrollPageUp);
    EXPECT_EQ(bar->value(), 10);

    procMovesBars = true;
    messages.clear();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 11);
    EXPECT_EQ(bar->value(), 11);

    // Dragging the thumb: tracking while it moves, its position when released.
    messages.clear();
    bar->setSliderDown(true);
    bar->setSliderPosition(60);
    bar->setSliderDown(false);
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages.front().wParam, MakeWParam(ScrollThumbTrack, 60));
    EXPECT_EQ(messages.back().wParam, MakeWParam(ScrollThumbPosition, 60));
    EXPECT_EQ(BarPos(dialog, IdHScroll), 60);
    EXPECT_EQ(bar->value(), 60);
}

TEST_F(PlatformTest, ScrollBarRangesAndVerticalMessages) {
    // An empty range still lets the arrows speak.
    messages.clear();
    Slider(IdHScroll)->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollLineUp, 0));

    BarSetRange(dialog, IdVScroll, -1, 0, false);
    BarSetPos(dialog, IdVScroll, 0, true);
    int lo = 5, hi = 5;
    BarRange(dialog, IdVScroll, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 0);
    BarSetRange(dialog, IdVScroll, 0, 888, false);
    BarSetPos(dialog, IdVScroll, 900, true);
    EXPECT_EQ(BarPos(dialog, IdVScroll), 888);  // kept inside the range

    messages.clear();
    ScrollBarAction(dialog, IdVScroll, ScrollThumbPosition, 500);
    EXPECT_EQ(Only().kind, MsgVScroll);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollThumbPosition, 500));
    EXPECT_EQ(BarPos(dialog, IdVScroll), 888);
}

TEST_F(PlatformTest, TrackBarKeepsTheUsersPosition) {
    BarSetRange(dialog, IdTrack, 0, 2, false);
    TrackSetTickFrequency(dialog, IdTrack, 1);
    BarSetPos(dialog, IdTrack, 0, true);
    messages.clear();
    int seenByProc = -1;
    static int* seen;
    seen = &seenByProc;
    dialog->proc = [](HWindow d, MessageKind kind, uintptr_t wParam, intptr_t lParam) -> intptr_t {
        if (kind == MsgHScroll) *seen = BarPos(d, (int)lParam);
        return RecordingProc(d, kind, wParam, lParam);
    };
    Slider(IdTrack)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(Only().lParam, IdTrack);
    EXPECT_EQ(LowWord(Only().wParam), ScrollLineDown);
    EXPECT_EQ(seenByProc, 1);
    EXPECT_EQ(BarPos(dialog, IdTrack), 1);

    messages.clear();
    MoveTrackBar(dialog, IdTrack, 2);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollThumbPosition, 2));
    EXPECT_EQ(seenByProc, 2);
}

TEST_F(PlatformTest, StaticColoursComeFromTheProcedure) {
    EXPECT_EQ(ControlBackground(dialog, IdCell), MakeColor(255, 0, 0));
    EXPECT_EQ(ControlBackground(dialog, IdLabel), 0xFFFFFFu);
    HBrush blue = CreateBrush(MakeColor(0, 0, 255));
    std::swap(blue, cellBrush);
    InvalidateWindow(dialog, true);
    EXPECT_EQ(ControlBackground(dialog, IdCell), MakeColor(0, 0, 255));
    // The cell shows it: inside its one-pixel border.
    int w = 0, h = 0;
    std::vector<uint32_t> px = RenderWindowPixels(dialog, &w, &h);
    Rect cell = ControlRect(dialog, IdCell);
    EXPECT_EQ(px[(size_t)(cell.top + 1 + 1) * w + cell.left + 1 + 2], MakeColor(0, 0, 255));
    EXPECT_EQ(px[(size_t)(cell.top + 1) * w + cell.left + 1], 0u);  // border, one pixel in from the frame
    DestroyBrush(blue);
}

TEST_F(PlatformTest, DumpShowsWhatEachControlShows) {
    ListAdd(dialog, IdList, L"eins");
    ListAdd(dialog, IdList, L"zwei");
    ListSelect(dialog, IdList, 1);
    TabInsert(dialog, IdTab, 0, L"A");
    TabInsert(dialog, IdTab, 1, L"B");
    TabSelect(dialog, IdTab, 1);
    SetCheck(dialog, IdCheck, true);
    ProgressSetPos(dialog, IdProgress, 37);
    BarSetRange(dialog, IdTrack, 0, 4, false);
    BarSetPos(dialog, IdTrack, 3, false);
    BarSetRange(dialog, IdVScroll, -1, 0, false);
    SetControlText(dialog, IdStatus, L"zwei\nZeilen");
    std::vector<std::wstring> lines = DumpControls(dialog);
    std::vector<std::wstring> expected = {
        L"101\tLinks", L"102\tzwei\\nZeilen", L"103\t", L"104\t3", L"105\t[x]", L"106\tzwei",
        L"107\tLos", L"108\t", L"109\tB", L"110\t37 0..100", L"111\t3 0..4", L"112\t0 0..0",
        L"113\t0 -1..0", L"114\tEin langer Text, der umbricht", L"-1\t:", L"-1\t:"};
    EXPECT_EQ(lines, expected);
}

TEST_F(PlatformTest, HiddenAndDisabledControls) {
    ShowControl(dialog, IdTab, false);
    EXPECT_FALSE(IsControlVisible(dialog, IdTab));
    ShowControl(dialog, IdTab, true);
    EXPECT_TRUE(IsControlVisible(dialog, IdTab));
    EXPECT_FALSE(HasControl(dialog, 999));
    wchar_t small[3];
    EXPECT_EQ(GetControlText(dialog, IdLabel, small, 3), 2);
    EXPECT_EQ(std::wstring(small), L"Li");
}

// ---------------------------------------------------------------------------
// Modal dialogs, input and timers

void EndWithOk(HWindow d, int templateId, void* context) {
    *(int*)context = templateId;
    TapControl(d, 1);
}

TEST_F(PlatformTest, ModalScriptRunsEachDialogWithoutALoop) {
    int seen = 0;
    SetModalScript(EndWithOk, &seen);
    EXPECT_EQ(RunDialog(&kChild, dialog, RecordingProc, 5), 7);
    EXPECT_EQ(seen, 9100);
    EXPECT_EQ(TopmostWindow(), dialog);
    EXPECT_EQ(RunDialog(nullptr, dialog, RecordingProc, 0), -1);
}

TEST_F(PlatformTest, NestedLoopRunsUntilTheDialogEnds) {
    // Without a script the dialog runs its own loop; a timer ends it.
    WindowProc endOnTimer = [](HWindow d, MessageKind kind, uintptr_t wParam, intptr_t) -> intptr_t {
        if (kind == MsgInitDialog) StartTimer(d, 3, 5);
        if (kind == MsgTimer && wParam == 3) EndDialog(d, 11);
        return 0;
    };
    EXPECT_EQ(RunDialog(&kChild, dialog, endOnTimer, 0), 11);
    EXPECT_EQ(TopmostWindow(), dialog);
}

TEST_F(PlatformTest, InputReachesOnlyTheTopmostDialog) {
    HWindow child = OpenDialogForTest(&kChild, dialog, RecordingProc, 0);
    QWidget* below = FindControl(dialog, IdButton)->widget;
    QWidget* above = FindControl(child, 1)->widget;
    auto click = [](QWidget* w) {
        QPointF at(3, 3), global = w->mapToGlobal(QPointF(3, 3));
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
    };
    messages.clear();
    click(below);
    EXPECT_TRUE(messages.empty());
    click(above);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].wParam, MakeWParam(1, NotifyClicked));
    CloseTestDialog(child);
    messages.clear();
    click(below);
    EXPECT_EQ(messages.size(), 1u);
}

// ---------------------------------------------------------------------------
// Keyboard, wheel and the close button

TEST_F(PlatformTest, BoundKeysAndWheelSendWhatTheBarsSend) {
    BarSetRange(dialog, IdVScroll, 0, 100, false);
    BarSetPos(dialog, IdVScroll, 40, true);
    BarSetRange(dialog, IdHScroll, 0, 6, false);
    BarSetPos(dialog, IdHScroll, 2, true);
    messages.clear();
    PressKey(dialog, KeyDown);  // not bound yet: no bar hears of it
    EXPECT_TRUE(messages.empty());

    BindScrollKeys(dialog, IdVScroll, IdHScroll, IdHScroll);
    struct Case { TestKey key; MessageKind kind; int code; int pos; int bar; };
    const Case cases[] = {
        {KeyUp, MsgVScroll, ScrollLineUp, 40, IdVScroll},
        {KeyDown, MsgVScroll, ScrollLineDown, 40, IdVScroll},
        {KeyPageUp, MsgVScroll, ScrollPageUp, 40, IdVScroll},
        {KeyPageDown, MsgVScroll, ScrollPageDown, 40, IdVScroll},
        {KeyHome, MsgVScroll, ScrollThumbPosition, 0, IdVScroll},   // the thumb let go at the top
        {KeyEnd, MsgVScroll, ScrollThumbPosition, 100, IdVScroll},  // and at the bottom
        {KeyLeft, MsgHScroll, ScrollLineUp, 2, IdHScroll},
        {KeyRight, MsgHScroll, ScrollLineDown, 2, IdHScroll},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        messages.clear();
        PressKey(dialog, c.key);  // the focus is in the edit box, which would take the arrows
        EXPECT_EQ(Only().kind, c.kind);
        EXPECT_EQ(Only().wParam, MakeWParam((uint32_t)c.code, (uint32_t)c.pos));
        EXPECT_EQ(Only().lParam, c.bar);
    }

    // A line per whole notch, in the direction of the turn; Shift: the other bar.
    Rect label = ControlRect(dialog, IdLabel);
    auto wheel = [&](int eighths, bool shift) {
        messages.clear();
        TurnWheel(dialog, label.left + 2, label.top + 2, eighths, shift);
        std::vector<uint32_t> seen;
        for (const Message& m : messages) seen.push_back(MakeWParam(LowWord(m.wParam), (uint32_t)m.lParam));
        return seen;
    };
    EXPECT_EQ(wheel(240, false), (std::vector<uint32_t>{MakeWParam(ScrollLineUp, IdVScroll),
                                                       MakeWParam(ScrollLineUp, IdVScroll)}));
    EXPECT_EQ(wheel(-120, false), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdVScroll)}));
    EXPECT_EQ(wheel(-120, true), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdHScroll)}));
    EXPECT_TRUE(wheel(-60, false).empty());  // half a notch waits for the other half
    EXPECT_EQ(wheel(-60, false), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdVScroll)}));
    EXPECT_EQ(messages.back().kind, MsgVScroll);
}

TEST_F(PlatformTest, EscapeIsCancelOrTheDoneButton) {
    messages.clear();
    PressKey(dialog, KeyEscape);
    EXPECT_EQ(Only().kind, MsgCommand);
    EXPECT_EQ(Only().wParam, MakeWParam(2, NotifyClicked));
    MakeDialogFullScreen(dialog);
    messages.clear();
    PressKey(dialog, KeyEscape);  // the full-screen dialog has only its Done button
    EXPECT_EQ(Only().wParam, MakeWParam(1, NotifyClicked));
    EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
}

intptr_t ButtonsOnlyProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgClose) {
        messages.push_back(Message{kind, wParam, lParam});
        return 0;
    }
    return RecordingProc(dialog, kind, wParam, lParam);
}

TEST_F(PlatformTest, CloseButtonAsksTheTopmostDialogThenCancels) {
    messages.clear();
    ClickCloseButton();
    EXPECT_EQ(Only().kind, MsgClose);  // handled: nothing more
    HWindow child = OpenDialogForTest(&kChild, dialog, ButtonsOnlyProc, 0);
    messages.clear();
    ClickCloseButton();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].kind, MsgClose);
    EXPECT_EQ(messages[1].kind, MsgCommand);
    EXPECT_EQ(messages[1].wParam, MakeWParam(2, NotifyClicked));
    CloseTestDialog(child);
}

TEST_F(PlatformTest, ATimerTickDueWhileBlockedComesOnce) {
    messages.clear();
    StartTimer(dialog, 1, 10);
    EXPECT_TRUE(TimerRunning(dialog, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the loop is busy
    QCoreApplication::processEvents();
    int ticks = 0;
    for (const Message& m : messages) ticks += m.kind == MsgTimer && m.wParam == 1;
    EXPECT_EQ(ticks, 1);
    StopTimer(dialog, 1);
    EXPECT_FALSE(TimerRunning(dialog, 1));
}

// ---------------------------------------------------------------------------
// The window while the link blocks

struct LinkBlock {
    std::function<void()> link;          // what the button starts
    bool linking = false;
    std::vector<MessageKind> reached;    // messages the procedure got meanwhile
    std::vector<MessageKind> afterward;  // and once the link was done
    int paints = 0;                      // paint events served meanwhile
    bool busyCursor = false;             // the busy cursor showed at a paint
};
LinkBlock block;

intptr_t LinkingProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t) {
    if (kind == MsgTimer || kind == MsgCommand || kind == MsgClose || kind == MsgPaint) {
        (block.linking ? block.reached : block.afterward).push_back(kind);
    }
    if (kind == MsgCommand && LowWord(wParam) == IdButton && block.link) {
        // The user goes on clicking, typing and asking to close; the dialog
        // is invalidated and its timer keeps running.
        QWidget* button = FindControl(dialog, IdButton)->widget;
        QPointF at(3, 3), global = button->mapToGlobal(at);
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(button, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier));
        QCoreApplication::postEvent(dialog->frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(DeviceScreen(), new QCloseEvent());
        InvalidateRect(dialog, nullptr, true);
        block.linking = true;
        block.link();
        block.linking = false;
    }
    if (kind == MsgClose) EndDialog(dialog, 7);
    return kind == MsgCommand;
}

// Watches every event the application delivers while the link runs.
class LinkWatcher : public QObject {
public:
    QWidget* client = nullptr;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!block.linking) return false;
        block.paints += event->type() == QEvent::Paint && object == client;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        block.busyCursor = block.busyCursor || (cursor && cursor->shape() == Qt::WaitCursor);
        return false;
    }
};

TEST(LinkBlockTest, WindowPaintsButTakesNoInputAndClosesWhenTheLinkIsDone) {
    const struct {
        const char* what;
        std::vector<std::string> sim;
        std::function<void()> link;
    } cases[] = {
        {"search for a silent logger", {"--silent"}, [] { EXPECT_FALSE(ConnectLogger(nullptr, 0)); }},
        {"paced readout", {"--records", "300", "--paced"}, [] { EXPECT_EQ(ReadOutMemory(nullptr, ReadoutWatch{}), ReadoutComplete); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimRun sim;
        ASSERT_TRUE(StartSim(sim, c.sim));
        UseLinkTiming(60, 3);
        StartStore();
        block = LinkBlock{};
        block.link = c.link;
        HWindow dialog = OpenDialogForTest(&kDialog, nullptr, LinkingProc, 0);
        LinkWatcher watcher;
        watcher.client = dialog->client;
        QCoreApplication::instance()->installEventFilter(&watcher);
        StartTimer(dialog, 1, 5);
        uint64_t start = MonotonicMs();
        TapControl(dialog, IdButton);
        EXPECT_GE(MonotonicMs() - start, 300u) << "the link really blocked";
        EXPECT_TRUE(block.reached.empty()) << "no tick, click, key, close or paint reached the procedure";
        EXPECT_GE(block.paints, 1);
        EXPECT_TRUE(block.busyCursor);
        EXPECT_FALSE(DialogHasEnded(dialog, nullptr));

        // Back in the event loop the close request takes effect; the click
        // and the key given meanwhile are gone.
        for (int i = 0; i < 10; i++) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        intptr_t result = 0;
        EXPECT_TRUE(DialogHasEnded(dialog, &result));
        EXPECT_EQ(result, 7);
        EXPECT_EQ(std::count(block.afterward.begin(), block.afterward.end(), MsgCommand), 1) << "only the tap that started the link";
        EXPECT_EQ(std::count(block.afterward.begin(), block.afterward.end(), MsgClose), 1);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        QCoreApplication::instance()->removeEventFilter(&watcher);
        CloseTestDialog(dialog);
        StopSim(sim);
    }
}

// A readout stops on the user's ways out of its dialog, after the record in
// flight; the dialog stays open with what was read, and closes as usual then.
TEST(LinkBlockTest, EscapeOkAndTheCloseButtonStopAReadout) {
    const struct {
        const char* what;
        std::function<void(HWindow)> give;
    } ways[] = {
        {"Escape",
         [](HWindow dialog) {
             QCoreApplication::postEvent(dialog->frame, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
         }},
        {"OK",
         [](HWindow) {
             QPointF at(3, 3), global = platform.done->mapToGlobal(at);
             QCoreApplication::postEvent(platform.done, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
             QCoreApplication::postEvent(platform.done, new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
         }},
        {"close button", [](HWindow) { QCoreApplication::postEvent(DeviceScreen(), new QCloseEvent()); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        SimRun sim;
        ASSERT_TRUE(StartSim(sim, {"--records", "400", "--recordings", "2", "--delay-ms", "5"}));
        UseLinkTiming(60, 3);
        StartStore();
        ClearRecordedMessageBoxes();
        HWindow dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
        QTimer::singleShot(300, [&] { way.give(dialog); });
        TapControl(dialog, ReadoutReadButton);

        unsigned read = sampleStore.sampleCount;
        EXPECT_GT(read, 0u);
        EXPECT_LT(read, 400u);
        std::vector<std::string> lines = SimRequests(sim);
        auto r = std::find(lines.begin(), lines.end(), "72");
        ASSERT_NE(r, lines.end());
        EXPECT_EQ((unsigned)std::count(r + 1, lines.end(), "6C"), read) << "no request after the record in flight";
        EXPECT_EQ(std::count(r + 1, lines.end(), "77"), 0);
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
        EXPECT_EQ(RecordedMessageBoxes()[0].text,
                  L"Einlesen abgebrochen:\n" + std::to_wstring(read) + L" von 400 Datensätzen\ngelesen!");
        wchar_t text[32];
        GetControlText(dialog, ReadoutSamplesId, text, 32);
        EXPECT_EQ(text, std::to_wstring(read));
        EXPECT_TRUE(IsControlVisible(dialog, ReadoutPanelTabs));
        EXPECT_EQ(TabCount(dialog, ReadoutPanelTabs), recordingIndex.recordingCount);

        // The stop was not kept as a close: the dialog stays until it is asked again.
        for (int i = 0; i < 10; i++) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(DialogHasEnded(dialog, nullptr));
        PressKey(dialog, KeyEscape);
        EXPECT_TRUE(DialogHasEnded(dialog, nullptr));
        CloseTestDialog(dialog);
        StopSim(sim);
    }
}

// ---------------------------------------------------------------------------
// Drawing

void (*paintJob)(DrawContext*) = nullptr;
int paints = 0, ticks = 0;

intptr_t PaintProc(HWindow, MessageKind kind, uintptr_t, intptr_t lParam) {
    if (kind == MsgPaint && paintJob) paintJob((DrawContext*)lParam);
    paints += kind == MsgPaint;
    ticks += kind == MsgTimer;
    return 0;
}

class DrawTest : public ::testing::Test {
protected:
    HWindow window = nullptr;
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    void Paint(void (*job)(DrawContext*)) {
        paintJob = job;
        window = OpenDialogForTest(&kChild, nullptr, PaintProc, 0);
        px = PaintClientPixels(window, &w, &h);
    }
    void TearDown() override {
        if (window) CloseTestDialog(window);
        paintJob = nullptr;
    }
    uint32_t At(int x, int y) { return px[(size_t)y * w + x]; }
    // The columns of row y that hold the colour.
    std::vector<int> Columns(int y, uint32_t color) {
        std::vector<int> xs;
        for (int x = 0; x < w; x++) {
            if (At(x, y) == color) xs.push_back(x);
        }
        return xs;
    }
};

const uint32_t kWhite = 0xFFFFFF, kRed = 0xFF0000, kBlue = 0x0000FF;

TEST_F(DrawTest, PolylineLeavesOutItsLastPoint) {
    Paint([](DrawContext* dc) {
        HPen pen = CreatePen(kRed);
        UsePen(dc, pen);
        Point pts[] = {{2, 2}, {8, 2}, {8, 6}};
        DrawPolyline(dc, pts, 3);
        Point diagonal[] = {{20, 10}, {24, 14}};
        DrawPolyline(dc, diagonal, 2);
        Point single[] = {{40, 10}};
        DrawPolyline(dc, single, 1);
        DestroyPen(pen);
    });
    EXPECT_EQ(Columns(2, kRed), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
    for (int y = 3; y <= 5; y++) EXPECT_EQ(At(8, y), kRed) << y;
    EXPECT_EQ(At(8, 6), kWhite);  // the last point
    for (int i = 0; i < 4; i++) EXPECT_EQ(At(20 + i, 10 + i), kRed) << i;
    EXPECT_EQ(At(24, 14), kWhite);
    EXPECT_EQ(At(40, 10), kWhite);
}

TEST_F(DrawTest, OriginAndClipMoveAndCutEverything) {
    Paint([](DrawContext* dc) {
        Rect clip = {10, 10, 20, 20};
        SetClipRect(dc, &clip);
        SetOrigin(dc, 10, 12);
        HPen pen = CreatePen(kBlue);
        UsePen(dc, pen);
        Point line[] = {{-5, 0}, {30, 0}};
        DrawPolyline(dc, line, 2);  // row 12, columns 10..19 survive
        Rect fill = {-3, 3, 2, 30};
        FillRect(dc, &fill, kRed);  // columns 10..11, rows 15..19
        DestroyPen(pen);
    });
    EXPECT_EQ(Columns(12, kBlue), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(Columns(15, kRed), (std::vector<int>{10, 11}));
    EXPECT_EQ(Columns(19, kRed), (std::vector<int>{10, 11}));
    EXPECT_TRUE(Columns(20, kRed).empty());
    EXPECT_TRUE(Columns(14, kRed).empty());
}

TEST_F(DrawTest, BitmapPixelsAreCopiedUnchanged) {
    Paint([](DrawContext* dc) {
        std::vector<uint32_t> src(6 * 4);
        for (int i = 0; i < 24; i++) src[i] = 0x010203u * (uint32_t)(i + 1);
        HBitmap bmp = CreateBitmap(6, 4, src.data());
        DrawBitmap(dc, bmp, 30, 5, 3, 2, 2, 1);  // source (2,1)..(4,2)
        SetOrigin(dc, -1, 0);
        DrawBitmap(dc, bmp, 0, 20, 6, 4, 0, 0);  // its first column lands left of the client area
        DestroyBitmap(bmp);
    });
    EXPECT_EQ(At(30, 5), 0x010203u * 9);
    EXPECT_EQ(At(32, 6), 0x010203u * 17);
    EXPECT_EQ(At(33, 5), kWhite);
    EXPECT_EQ(At(0, 20), 0x010203u * 2);
    EXPECT_EQ(At(4, 23), 0x010203u * 24);
    EXPECT_EQ(At(5, 23), kWhite);
}

TEST_F(DrawTest, TextSitsOnAnOpaqueLineAtItsAlignment) {
    Paint([](DrawContext* dc) {
        HFont font = CreateFontOfHeight(12, L"Arial");
        UseFont(dc, font);
        SetBackColor(dc, 0xC0C0C0);
        SetTextColor(dc, kRed);
        SetTextAlign(dc, AlignRight);
        DrawTextAt(dc, 80, 4, L"12.5 (V)");
        SetTextAlign(dc, AlignLeft);
        DrawTextAt(dc, 4, 20, L"1.000 (s)");
        SetTextAlign(dc, AlignCenter);
        DrawTextAt(dc, 45, 36, L"88");
        DestroyFont(font);
    });
    auto grey = [&](int y) {
        std::vector<int> xs;
        for (int x = 0; x < w; x++) {
            if (At(x, y) != kWhite) xs.push_back(x);
        }
        return xs;
    };
    // Right: the line ends at column 79; 12 rows from its top.
    std::vector<int> right = grey(4);
    ASSERT_FALSE(right.empty());
    EXPECT_EQ(right.back(), 79);
    EXPECT_FALSE(grey(4 + 11).empty());
    EXPECT_TRUE(grey(4 + 12).empty());
    EXPECT_TRUE(grey(3).empty());
    // Left: it starts at column 4.
    EXPECT_EQ(grey(20).front(), 4);
    // Centre: the line's middle is the given column.
    std::vector<int> centre = grey(36);
    ASSERT_FALSE(centre.empty());
    EXPECT_LE(std::abs((centre.front() + centre.back() + 1) / 2 - 45), 1);
    // Glyphs are drawn in the text colour without antialiasing.
    int red = 0, mixed = 0;
    for (int y = 4; y < 16; y++) {
        for (int x : grey(y)) {
            red += At(x, y) == kRed;
            mixed += At(x, y) != kRed && At(x, y) != 0xC0C0C0;
        }
    }
    EXPECT_GT(red, 10);
    EXPECT_EQ(mixed, 0);
}

TEST_F(DrawTest, InvalidatingARectRepaintsOnlyThatRect) {
    static uint32_t colour;
    colour = kRed;
    Paint([](DrawContext* dc) {
        Rect all = {0, 0, 500, 500};
        FillRect(dc, &all, colour);
    });
    EXPECT_EQ(At(0, 0), kRed);
    colour = kBlue;
    TakeInvalidatedRects(window);
    Rect part = {10, 5, 20, 9};
    InvalidateRect(window, &part, false);
    std::vector<Rect> taken = TakeInvalidatedRects(window);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_RECT(taken[0], 10, 5, 20, 9);
    EXPECT_TRUE(TakeInvalidatedRects(window).empty());
    // The repaint happens at once and runs nothing else: a timer that is due
    // stays due.
    StartTimer(window, 1, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    paints = ticks = 0;
    RedrawControlNow(window, 0);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(ticks, 0);
    StopTimer(window, 1);
    px = RenderWindowPixels(window, &w, &h);  // includes the popup's one-pixel frame
    EXPECT_EQ(At(1 + 10, 1 + 5), kBlue);
    EXPECT_EQ(At(1 + 19, 1 + 8), kBlue);
    EXPECT_EQ(At(1 + 20, 1 + 8), kRed);
    EXPECT_EQ(At(1 + 10, 1 + 9), kRed);
    EXPECT_EQ(At(1 + 9, 1 + 5), kRed);
}

TEST_F(DrawTest, LoggerPictureIsShipped) {
    HBitmap logger = LoadBitmapResource(1010);
    ASSERT_NE(logger, nullptr);
    EXPECT_GE(BitmapWidth(logger), 165);
    EXPECT_GE(BitmapHeight(logger), 227);
    DestroyBitmap(logger);
    EXPECT_EQ(LoadBitmapResource(4711), nullptr);
}

// ---------------------------------------------------------------------------
// Message boxes and file dialogs

// The columns where a list's text leaves ink: its picture with the text
// against the same list without.
std::pair<int, int> TextInk(QComboBox* box, const QString& text) {
    box->clear();
    QImage empty = box->grab().toImage();
    box->addItem(text);
    box->setCurrentIndex(0);
    QImage shown = box->grab().toImage();
    int left = shown.width(), right = -1;
    for (int y = 0; y < shown.height(); y++) {
        for (int x = 0; x < shown.width(); x++) {
            if (shown.pixel(x, y) == empty.pixel(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    }
    return {left, right};
}

TEST(DropListTest, PortNamesAreNotHiddenBehindTheArrow) {
    // The port list of the general options: 40 units wide.
    const ControlTemplate controls[] = {{1, CtlDropList, nullptr, 80, 76, 40, 48, 0}};
    const DialogTemplate tpl = {9400, L"Liste", 8, 0, 0, 158, 182, false, controls, 1};
    HWindow dialog = OpenDialogForTest(&tpl, nullptr, RecordingProc, 0);
    QComboBox* narrow = static_cast<QComboBox*>(FindControl(dialog, 1)->widget);
    QComboBox* wide = new QComboBox(narrow->parentWidget());  // the arrow far away; the dialog owns it
    wide->setGeometry(0, 0, 200, narrow->height());
    for (const char* name : {"COM1:", "COM4:", "COM8:"}) {
        std::pair<int, int> whole = TextInk(wide, name), shown = TextInk(narrow, name);
        EXPECT_EQ(shown, whole) << name;
    }
    CloseTestDialog(dialog);
}

TEST(BoxesTest, ScriptedAnswersThenDefaultButtons) {
    ClearRecordedMessageBoxes();
    QueueMessageBoxAnswer(AnswerNo);
    EXPECT_EQ(ShowMessageBox(nullptr, L"Soll?", L"Sicherheitsfrage", BoxYesNo | BoxIconExclamation), AnswerNo);
    EXPECT_EQ(ShowMessageBox(nullptr, L"Soll?", L"Sicherheitsfrage", BoxYesNo | BoxIconExclamation), AnswerYes);
    EXPECT_EQ(ShowMessageBox(nullptr, L"Kaputt", L"Fehler", BoxOk | BoxIconStop), AnswerOk);
    const std::vector<RecordedMessageBox>& boxes = RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].caption, L"Sicherheitsfrage");
    EXPECT_EQ(boxes[0].text, L"Soll?");
    EXPECT_EQ(boxes[2].style, (uint32_t)(BoxOk | BoxIconStop));
    int beeps = ErrorBeepCount();
    ErrorBeep();
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
}

TEST(FileDialogsTest, ScriptedNamesGetTheDefaultExtensionWhenSaving) {
    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}, {L"Excel (*.csv)", L"*.csv"}};
    FileDialogSpec spec = {filters, 2, L"LOV / CSV Datei schreiben", L"lov"};
    wchar_t name[260];
    QueueFileDialogAnswer(L"/tmp/flug");
    QueueFileDialogAnswer(L"/tmp/flug.csv");
    QueueFileDialogAnswer(L"/tmp/ordner.x/flug");
    QueueFileDialogAnswer(L"");
    ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(std::wstring(name), L"/tmp/flug.lov");
    ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(std::wstring(name), L"/tmp/flug.csv");
    ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(std::wstring(name), L"/tmp/ordner.x/flug.lov");
    EXPECT_FALSE(AskSaveFileName(nullptr, &spec, name, 260));  // empty: cancelled
    EXPECT_FALSE(AskSaveFileName(nullptr, &spec, name, 260));  // none left: cancelled
    EXPECT_EQ(LastFileDialogTitle(), L"LOV / CSV Datei schreiben");
    EXPECT_EQ(LastFileDialogFilters(), L"LogView (*.lov)|*.lov|Excel (*.csv)|*.csv");

    QueueFileDialogAnswer(L"/tmp/x");
    EXPECT_TRUE(AskOpenFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(std::wstring(name), L"/tmp/x");  // an open dialog takes the name as it is
    QueueFileDialogAnswer(L"/tmp/viel-zu-lang.lov");
    EXPECT_FALSE(AskOpenFileName(nullptr, &spec, name, 10));  // refused, not cut short
}

TEST(FileDialogsTest, ChosenTypeLovMendAndRememberedFolder) {
    std::string dir = std::string(getenv("ZEB_TEST_DIR")) + "/dialogs";
    std::string sub = dir + "/unter";
    ASSERT_EQ(system(("mkdir -p '" + sub + "' && touch '" + dir + "/flug.lov' '" + dir + "/roh' '" + dir + "/roh.lov'").c_str()), 0);
    std::wstring wdir(dir.begin(), dir.end()), wsub(sub.begin(), sub.end());
    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}, {L"Excel (*.csv)", L"*.csv"}, {L"Alle", L"*.*"}};
    FileDialogSpec spec = {filters, 3, L"LOV / CSV Datei schreiben", L"lov"};
    wchar_t name[260];

    // The file type chosen decides the extension of a bare name when saving.
    struct Case { std::wstring typed; int filter; std::wstring saved; };
    for (const Case& c : std::vector<Case>{{L"/a", 1, L"/a.csv"}, {L"/b", 0, L"/b.lov"}, {L"/c.txt", 1, L"/c.txt"},
                                           {L"/d", 2, L"/d.lov"}}) {
        QueueFileDialogAnswer(wdir + c.typed, c.filter);
        ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name, 260));
        EXPECT_EQ(std::wstring(name), wdir + c.saved);
    }
    // Opening a bare name takes the .lov file when only that one is there.
    for (const Case& c : std::vector<Case>{{L"/flug", 0, L"/flug.lov"}, {L"/roh", 0, L"/roh"}, {L"/neu", 0, L"/neu"}}) {
        QueueFileDialogAnswer(wdir + c.typed);
        ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name, 260));
        EXPECT_EQ(std::wstring(name), wdir + c.saved);
    }

    // The folder of the last file is where the next dialog opens, also in the
    // next run (the settings), as long as it exists.
    EXPECT_EQ(LastFileDialogFolder(), wdir);
    ForgetFileDialogFolder();
    ASSERT_TRUE(StoreWriteText(L"Paths", L"LastFolder", wsub.c_str()));
    QueueFileDialogAnswer(wdir + L"/flug.lov");
    ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(LastFileDialogFolder(), wsub);
    wchar_t stored[260];
    ASSERT_TRUE(StoreReadText(L"Paths", L"LastFolder", stored, 260, nullptr));
    EXPECT_EQ(std::wstring(stored), wdir);
    QueueFileDialogAnswer(L"");
    EXPECT_FALSE(AskSaveFileName(nullptr, &spec, name, 260));  // cancelled: the folder stays
    EXPECT_EQ(LastFileDialogFolder(), wdir);
    ASSERT_TRUE(StoreWriteText(L"Paths", L"LastFolder", (wdir + L"/weg").c_str()));
    ForgetFileDialogFolder();
    EXPECT_FALSE(AskOpenFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(LastFileDialogFolder(), QDir::currentPath().toStdWString());
}

TEST(FileDialogsTest, QtsOwnTextsAreGerman) {
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), "Suchen in:");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");
}

// ---------------------------------------------------------------------------
// Main window and menu bar (one main window per process)

const MenuItemTemplate kFile[] = {{1100, L"Öffnen"}, {1110, L"Speichern"}, {0, nullptr}, {1130, L"Ende"}};
const MenuItemTemplate kMore[] = {{1170, L"UniLog Setup"}};
const MenuPopupTemplate kPopups[] = {{L"Datei", kFile, 4}, {L"Diverses", kMore, 1}};
const MenuTemplate kMenu = {1040, kPopups, 2};
std::vector<Message> mainMessages;
bool refuseCreation = false;

intptr_t MainProc(HWindow window, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgPaint) return 0;
    mainMessages.push_back(Message{kind, wParam, lParam});
    if (kind == MsgCreate) return refuseCreation || !CreateMenuBar(window, &kMenu) ? -1 : 0;
    if (kind == MsgInitMenuPopup) EnableMenuItem((HMenu)wParam, 1110, false);
    return 0;
}

TEST(MainWindowTest, CreationMenuBarAndPopups) {
    refuseCreation = true;
    EXPECT_EQ(CreateMainWindow(L"ZEB", MainProc), nullptr);
    refuseCreation = false;
    HWindow main = CreateMainWindow(L"ZEB", MainProc);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(MainWindow(), main);
    EXPECT_EQ(mainMessages.back().kind, MsgCreate);
    EXPECT_EQ(MenuBarHeightOf(main), 26);
    EXPECT_RECT(GetWindowRect(main), 0, 26, 240, 320);
    ShowMainWindow(main);

    HMenu file = FindMenuOfItem(main, 1130);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FindMenuOfItem(main, 1170), FindMenuOfItem(main, 1170));
    EXPECT_NE(FindMenuOfItem(main, 1170), file);
    EXPECT_EQ(FindMenuOfItem(main, 4711), nullptr);
    EXPECT_TRUE(IsMenuItemEnabled(file, 1110));
    mainMessages.clear();
    OpenMenuPopup(main, 0);
    ASSERT_EQ(mainMessages.size(), 1u);
    EXPECT_EQ(mainMessages[0].kind, MsgInitMenuPopup);
    EXPECT_EQ(mainMessages[0].wParam, (uintptr_t)file);
    EXPECT_EQ(mainMessages[0].lParam, 0);
    EXPECT_FALSE(IsMenuItemEnabled(file, 1110));
    EXPECT_TRUE(IsMenuItemEnabled(file, 1100));

    // A tap on a menu button opens its popup; the button looks pressed while
    // the popup is open, and as before once it has closed.
    // The pointer is over the button before the tap and may stay there.
    QImage plainBar = main->menuBar->grab().toImage();
    QList<QToolButton*> buttons = main->menuBar->findChildren<QToolButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[0]->setAttribute(Qt::WA_UnderMouse, true);
    QPointF at(4, 4), global = buttons[0]->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(buttons[0], &press);
    ASSERT_TRUE(file->menu->isVisible());
    EXPECT_TRUE(buttons[0]->isDown());
    EXPECT_FALSE(buttons[1]->isDown());
    file->menu->hide();
    EXPECT_FALSE(buttons[0]->isDown());
    EXPECT_EQ(main->menuBar->grab().toImage(), plainBar);

    // The task bar shows the caption of the active window.
    EXPECT_EQ(platform.caption->text(), QString("ZEB"));
    HWindow d = OpenDialogForTest(&kDialog, main, RecordingProc, 0);
    EXPECT_EQ(platform.caption->text(), QString("Prüfung"));
    EXPECT_TRUE(platform.done->isHidden());
    MakeDialogFullScreen(d);
    EXPECT_FALSE(platform.done->isHidden());
    messages.clear();
    platform.done->click();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().wParam, MakeWParam(1, NotifyClicked));
    CloseTestDialog(d);
    EXPECT_EQ(platform.caption->text(), QString("ZEB"));
    EXPECT_TRUE(platform.done->isHidden());

    // A whole device picture at twice the size.
    std::string png = std::string(getenv("ZEB_TEST_DIR")) + "/device.png";
    ASSERT_TRUE(SaveDeviceScreenPng(png.c_str(), 2));
    QImage saved(QString::fromStdString(png));
    EXPECT_EQ(saved.width(), 480);
    EXPECT_EQ(saved.height(), 640);
}

// ---------------------------------------------------------------------------
// The app's scripted run and single instance (real processes)

std::string RunApp(const std::string& args, int* status) {
    std::string command = std::string("'") + ZEB_APP_PATH + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    *status = pclose(p);
    return out;
}

TEST(ScriptedRunTest, StepsDumpAndPicture) {
    std::string dir = getenv("ZEB_TEST_DIR");
    int status = -1;
    std::string out = RunApp("--snapshot '" + dir + "/about.png' --scale 2 --steps 1120 --dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(out.find("1\tOK\n"), std::string::npos) << out;
    QImage about(QString::fromStdString(dir + "/about.png"));
    EXPECT_EQ(about.width(), 480);

    // Done closes the dialog that a step opened; the picture is then the main window.
    out = RunApp("--snapshot '" + dir + "/main.png' --steps '1120 1' --dump", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "");
    QImage main(QString::fromStdString(dir + "/main.png"));
    EXPECT_EQ(main.width(), 240);
    EXPECT_EQ(main.height(), 320);

    // A step that opens a dialog leaves it to the next step: the colour picker
    // opened by tapping the third row's cell takes the red swatch, then the
    // display options show that row's cell red.
    RunApp("--snapshot '" + dir + "/picked.png' --steps '1150 6022 7001'", &status);
    EXPECT_EQ(status, 0);
    QImage picked(QString::fromStdString(dir + "/picked.png"));
    EXPECT_EQ(picked.pixel(160, 102) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_EQ(picked.pixel(160, 84) & 0xFFFFFFu, 0x00FF00u);

    // Message boxes are answered and printed on one line each.
    out = RunApp("--snapshot '" + dir + "/box.png' --port COM1:=/nonexistent/tty --steps 1190", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.rfind("MessageBox: ", 0), 0u) << out;
    EXPECT_NE(out.find("\\n"), std::string::npos) << out;
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;

    RunApp("--snapshot x.png --steps 'eins'", &status);
    EXPECT_NE(status, 0);
    RunApp("--dump", &status);
    EXPECT_NE(status, 0);
}

// ---------------------------------------------------------------------------
// The program's command line, run as a user would, without a display

struct ProgramRun {
    int code = -1;
    std::string out, err;
};

// Runs a program of the build with no display in its environment, plus `env`
// ("NAME=value ..."), and collects both outputs.
ProgramRun RunWithoutDisplay(const char* program, const std::string& args, const std::string& env = "") {
    std::string dir = getenv("ZEB_TEST_DIR");
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + env + " timeout 20 '" + program +
                          "' " + args + " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    ProgramRun run;
    int status = system(command.c_str());
    if (WIFEXITED(status)) run.code = WEXITSTATUS(status);
    run.out = ReadFileText(dir + "/out.txt");
    run.err = ReadFileText(dir + "/err.txt");
    return run;
}

// Every option of the README's table of command-line options.
std::vector<std::string> ReadmeOptions() {
    std::string readme = ReadFileText(std::string(ZEB_SOURCE_DIR) + "/README.md");
    size_t at = readme.find("### Command-line options");
    size_t end = readme.find("\n#", at + 1);
    std::vector<std::string> options;
    for (size_t p = readme.find("| `--", at); p < end; p = readme.find("| `--", p + 1)) {
        size_t stop = readme.find_first_of(" `", p + 3);
        options.push_back(readme.substr(p + 3, stop - p - 3));
    }
    return options;
}

TEST(CommandLineTest, HelpVersionAndUnknownOptionsNeedNoDisplay) {
    ProgramRun help = RunWithoutDisplay(ZEB_APP_PATH, "--help");
    EXPECT_EQ(help.code, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Aufruf: zeb ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    std::vector<std::string> options = ReadmeOptions();
    EXPECT_GE(options.size(), 9u);
    for (const std::string& option : options) EXPECT_NE(help.out.find("  " + option), std::string::npos) << option;

    ProgramRun version = RunWithoutDisplay(ZEB_APP_PATH, "--scale 3 --version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out, std::string("zeb ") + ZEB_VERSION + "\n");
    ProgramRun cliVersion = RunWithoutDisplay(ZEB_CLI_PATH, "--version");
    EXPECT_EQ(cliVersion.code, 0);
    EXPECT_EQ(cliVersion.out, std::string("zeb-cli ") + ZEB_VERSION + "\n");

    for (const char* args : {"--bogus", "datei.lov", "-platform offscreen", "--scale 2 --fullscreen --hilfe"}) {
        ProgramRun bad = RunWithoutDisplay(ZEB_APP_PATH, args);
        EXPECT_EQ(bad.code, 2) << args;
        EXPECT_EQ(bad.out, "") << args;
        EXPECT_NE(bad.err.find("Aufruf: zeb "), std::string::npos) << args << bad.err;
    }
    // A value that merely looks like an option is the option's value.
    EXPECT_EQ(RunWithoutDisplay(ZEB_APP_PATH, "--scale --help").code, 2);
}

TEST(CommandLineTest, NoDisplayIsOneGermanLine) {
    for (const char* env : {"", "QT_QPA_PLATFORM=xcb", "QT_QPA_PLATFORM=wayland DISPLAY=:0",
                            "QT_QPA_PLATFORM=xcb DISPLAY=:4711"}) {
        ProgramRun run = RunWithoutDisplay(ZEB_APP_PATH, "--scale 2", env);
        EXPECT_EQ(run.code, 2) << env;
        EXPECT_EQ(run.out, "") << env;
        EXPECT_EQ(run.err.rfind("zeb: kein Bildschirm erreichbar", 0), 0u) << env << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << env << run.err;
    }
    // A scripted run and the offscreen platform bring their own screen.
    std::string dir = getenv("ZEB_TEST_DIR");
    ProgramRun snapshot = RunWithoutDisplay(ZEB_APP_PATH, "--snapshot '" + dir + "/headless.png'");
    EXPECT_EQ(snapshot.code, 0) << snapshot.err;
    EXPECT_EQ(QImage(QString::fromStdString(dir + "/headless.png")).width(), 240);
}

// ZEB draws with the faces it carries: hiding every Liberation Sans the
// system has must not change a pixel, the bold caption of the task bar included.
TEST(ScriptedRunTest, PicturesDoNotDependOnTheSystemsFonts) {
    std::string dir = getenv("ZEB_TEST_DIR");
    std::string conf = dir + "/no-liberation.conf";
    FILE* f = fopen(conf.c_str(), "w");
    ASSERT_NE(f, nullptr);
    fputs("<?xml version=\"1.0\"?>\n<fontconfig>\n"
          "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
          "  <selectfont><rejectfont><pattern><patelt name=\"family\"><string>Liberation Sans</string>"
          "</patelt></pattern></rejectfont></selectfont>\n</fontconfig>\n",
          f);
    fclose(f);
    int status = -1;
    RunApp("--snapshot '" + dir + "/system.png' --steps 1140", &status);
    ASSERT_EQ(status, 0);
    setenv("FONTCONFIG_FILE", conf.c_str(), 1);
    RunApp("--snapshot '" + dir + "/own.png' --steps 1140", &status);
    unsetenv("FONTCONFIG_FILE");
    ASSERT_EQ(status, 0);
    QImage system(QString::fromStdString(dir + "/system.png"));
    QImage own(QString::fromStdString(dir + "/own.png"));
    ASSERT_FALSE(system.isNull());
    EXPECT_TRUE(own == system);
}

TEST(SingleInstanceTest, ASecondStartFindsTheFirst) {
    // This program starts first and holds the endpoint; the real program
    // started after it finds it and ends at once.
    EXPECT_FALSE(ActivateRunningInstance());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(ZEB_APP_PATH, ZEB_APP_PATH, (char*)nullptr);
        _exit(127);
    }
    int status = 0;
    pid_t ended = 0;
    for (int i = 0; i < 200 && ended == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ended = waitpid(child, &status, WNOHANG);
    }
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
    StopListening();
    bool found = ended == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(found);
}

}  // namespace
