// What the core relies on from any backend of the platform, written against
// platform.h and testing.h alone, so that every backend runs it: geometry
// from dialog units, the messages controls send (and do not send), scroll
// codes, modal loops and scripts, timers and the link's blocked waits, the
// drawing context's pixels, the dump format, the scripted answers of message
// boxes and file dialogs, and the menu bar. What one backend shows on its own
// (Qt's widgets and pixels) is tested beside it, in tests/qt/.
#include "platform/blocked_wait.h"
#include "platform/platform.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "tests/support/platform_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifdef ZEB_WIN32_GUI_TEST
#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>
#endif

namespace {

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

TEST_F(PlatformTest, ScrollBarsKeepTheirRangeAndSendTheirCodes) {
    BarSetRange(dialog, IdVScroll, -1, 0, false);
    BarSetPos(dialog, IdVScroll, 0, true);
    int lo = 5, hi = 5;
    BarRange(dialog, IdVScroll, &lo, &hi);
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 0);
    BarSetRange(dialog, IdVScroll, 0, 888, false);
    BarSetPos(dialog, IdVScroll, 900, true);
    EXPECT_EQ(BarPos(dialog, IdVScroll), 888);  // kept inside the range
    BarSetPos(dialog, IdVScroll, -3, true);
    EXPECT_EQ(BarPos(dialog, IdVScroll), 0);
    BarSetPos(dialog, IdVScroll, 40, true);
    EXPECT_TRUE(messages.size() == 1u && messages[0].kind == MsgInitDialog) << "setting a bar sends nothing";

    // The bar speaks; only the procedure moves it.
    struct Case { int code; int thumb; };
    for (const Case& c : {Case{ScrollLineUp, 40}, Case{ScrollLineDown, 40}, Case{ScrollPageUp, 40},
                          Case{ScrollPageDown, 40}, Case{ScrollThumbTrack, 500}, Case{ScrollThumbPosition, 500}}) {
        SCOPED_TRACE(c.code);
        messages.clear();
        ScrollBarAction(dialog, IdVScroll, c.code, c.thumb);
        EXPECT_EQ(Only().kind, MsgVScroll);
        EXPECT_EQ(Only().wParam, MakeWParam((uint32_t)c.code, (uint32_t)c.thumb));
        EXPECT_EQ(Only().lParam, IdVScroll);
        EXPECT_EQ(BarPos(dialog, IdVScroll), 40);
    }
    procMovesBars = true;
    messages.clear();
    ScrollBarAction(dialog, IdHScroll, ScrollLineDown, 0);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 0) << "an empty range holds the thumb at its start";
    BarSetRange(dialog, IdHScroll, 0, 10, false);
    ScrollBarAction(dialog, IdHScroll, ScrollThumbPosition, 7);
    EXPECT_EQ(BarPos(dialog, IdHScroll), 7);
}

TEST_F(PlatformTest, TrackBarKeepsWhereTheUserMovedIt) {
    BarSetRange(dialog, IdTrack, 0, 2, false);
    TrackSetTickFrequency(dialog, IdTrack, 1);
    BarSetPos(dialog, IdTrack, 0, true);
    int lo = -1, hi = -1;
    BarRange(dialog, IdTrack, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 2);
    messages.clear();
    MoveTrackBar(dialog, IdTrack, 2);
    EXPECT_EQ(Only().kind, MsgHScroll);
    EXPECT_EQ(Only().lParam, IdTrack);
    EXPECT_EQ(Only().wParam, MakeWParam(ScrollThumbPosition, 2));
    EXPECT_EQ(BarPos(dialog, IdTrack), 2);
    BarSetPos(dialog, IdTrack, 9, true);
    EXPECT_EQ(BarPos(dialog, IdTrack), 2);  // kept inside the range
}

TEST_F(PlatformTest, StaticColoursComeFromTheProcedure) {
    EXPECT_EQ(ControlBackground(dialog, IdCell), MakeColor(255, 0, 0));
    EXPECT_EQ(ControlBackground(dialog, IdLabel), 0xFFFFFFu);
    HBrush blue = CreateBrush(MakeColor(0, 0, 255));
    std::swap(blue, cellBrush);
    InvalidateWindow(dialog, true);
    EXPECT_EQ(ControlBackground(dialog, IdCell), MakeColor(0, 0, 255));
    DestroyBrush(blue);
}

TEST_F(PlatformTest, EditBoxesTakeNoMoreThanTheirLimit) {
    EditSetLimit(dialog, IdEdit, 3);
    messages.clear();
    TypeKeys(dialog, IdEdit, L"456");
    EXPECT_EQ(Text(IdEdit), L"345");
    EXPECT_EQ(messages.size(), 2u) << "one change for each key that went in";
    TypeText(dialog, IdEdit, L"123456");
    EXPECT_EQ(Text(IdEdit), L"123");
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
// Modal dialogs, timers and the link's waits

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

// What a dialog hears as it opens. lParam 1: it ends in its initialisation;
// 2: it ends when it hears that it is shown.
std::vector<MessageKind> opening;
intptr_t OpeningProc(HWindow d, MessageKind kind, uintptr_t, intptr_t lParam) {
    static intptr_t how = 0;
    if (kind == MsgInitDialog) how = lParam;
    if (kind == MsgInitDialog || kind == MsgPaint || kind == MsgShown) opening.push_back(kind);
    if ((kind == MsgInitDialog && how == 1) || (kind == MsgShown && how == 2)) EndDialog(d, 4);
    return 0;
}

TEST_F(PlatformTest, ADialogHearsThatItIsShownOnceItHasBeenPainted) {
    // A procedure that blocks on the link when it is shown must find itself
    // painted already: the first paint comes between the two, without a loop.
    const std::vector<MessageKind> shown = {MsgInitDialog, MsgPaint, MsgShown};
    opening.clear();
    EXPECT_EQ(RunDialog(&kChild, dialog, OpeningProc, 2), 4);
    EXPECT_EQ(opening, shown);

    opening.clear();
    HWindow child = OpenDialogForTest(&kCentered, dialog, OpeningProc, 0);
    for (int i = 0; i < 3; i++) ProcessPendingEvents();
    ASSERT_GE(opening.size(), 3u);
    EXPECT_EQ(std::vector<MessageKind>(opening.begin(), opening.begin() + 3), shown);
    EXPECT_EQ(std::count(opening.begin(), opening.end(), MsgShown), 1);
    CloseTestDialog(child);

    opening.clear();
    EXPECT_EQ(RunDialog(&kChild, dialog, OpeningProc, 1), 4);
    EXPECT_EQ(opening, std::vector<MessageKind>{MsgInitDialog}) << "a dialog ended in its initialisation is never shown";
}

TEST_F(PlatformTest, ModalDialogsNestAndEndInnermostFirst) {
    // A dialog's procedure opens another; each returns its own result.
    static std::vector<intptr_t> results;
    results.clear();
    WindowProc outer = [](HWindow d, MessageKind kind, uintptr_t wParam, intptr_t) -> intptr_t {
        if (kind == MsgInitDialog) StartTimer(d, 1, 3);
        if (kind == MsgTimer && wParam == 1) {
            StopTimer(d, 1);
            WindowProc inner = [](HWindow i, MessageKind k, uintptr_t w, intptr_t) -> intptr_t {
                if (k == MsgInitDialog) StartTimer(i, 2, 3);
                if (k == MsgTimer && w == 2) EndDialog(i, 21);
                return 0;
            };
            results.push_back(RunDialog(&kCentered, d, inner, 0));
            results.push_back(TopmostWindow() == d);
            EndDialog(d, 12);
        }
        return 0;
    };
    EXPECT_EQ(RunDialog(&kChild, dialog, outer, 0), 12);
    EXPECT_EQ(results, (std::vector<intptr_t>{21, 1}));
    EXPECT_EQ(TopmostWindow(), dialog);
}

TEST_F(PlatformTest, TimersTickInTheOrderTheyComeDue) {
    static std::vector<int> ticks;
    ticks.clear();
    WindowProc proc = [](HWindow d, MessageKind kind, uintptr_t wParam, intptr_t) -> intptr_t {
        if (kind == MsgInitDialog) {
            // All are due before the loop is served once, so no late wake-up
            // can change which came due first; the next ticks of each are
            // due after the loop came.
            StartTimer(d, 1, 60);
            StartTimer(d, 2, 30);
            StartTimer(d, 3, 45);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (kind == MsgTimer) ticks.push_back((int)wParam);
        if (ticks.size() == 3) EndDialog(d, 0);
        return 0;
    };
    RunDialog(&kChild, dialog, proc, 0);
    EXPECT_EQ(ticks, (std::vector<int>{2, 3, 1}));  // due at 30, 45, 60 ms: neither number nor start order
}

TEST_F(PlatformTest, ATimerTickDueWhileBlockedComesOnce) {
    messages.clear();
    StartTimer(dialog, 1, 10);
    EXPECT_TRUE(TimerRunning(dialog, 1));
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // the loop is busy
    ProcessPendingEvents();
    int ticks = 0;
    for (const Message& m : messages) ticks += m.kind == MsgTimer && m.wParam == 1;
    EXPECT_EQ(ticks, 1);
    StopTimer(dialog, 1);
    EXPECT_FALSE(TimerRunning(dialog, 1));
}

// A link operation's pause (SleepMs) lets the window system be served while
// it lasts: no procedure runs meanwhile, and the timer ticks again once the
// link is done.
intptr_t WaitingProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    static bool linking = false;
    if (kind == MsgCommand && LowWord(wParam) == IdButton) {
        linking = true;
        SleepMs(8 * BlockedWaitSliceMs);
        linking = false;
        return 1;
    }
    if (kind == MsgTimer && linking) messages.push_back(Message{MsgDestroy, wParam, lParam});
    return RecordingProc(dialog, kind, wParam, lParam);
}

TEST(BlockedWaitTest, NoProcedureRunsWhileTheLinkWaits) {
    messages.clear();
    HWindow dialog = OpenDialogForTest(&kDialog, nullptr, WaitingProc, 0);
    StartTimer(dialog, 1, 10);
    TapControl(dialog, IdButton);
    for (const Message& m : messages) EXPECT_NE(m.kind, MsgDestroy) << "a tick reached the procedure inside the wait";
    // Back in the loop, the timer ticks again.
    messages.clear();
    for (int i = 0; i < 40 && messages.empty(); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ProcessPendingEvents();
    }
    EXPECT_TRUE(!messages.empty() && messages[0].kind == MsgTimer);
    CloseTestDialog(dialog);
}

// A link operation that outlasts two periods of the window's timer (a live
// poll that waits for a missing byte).
intptr_t LongWaitProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgCommand && LowWord(wParam) == IdButton) {
        SleepMs(25 * BlockedWaitSliceMs);
        return 1;
    }
    return RecordingProc(dialog, kind, wParam, lParam);
}

// The ticks that fell due meanwhile come as one, at once when the link is
// done: the next poll follows without idling to the timer's next period.
TEST(BlockedWaitTest, ATickDueWhileTheLinkWaitsComesOnceRightAfter) {
    messages.clear();
    HWindow dialog = OpenDialogForTest(&kDialog, nullptr, LongWaitProc, 0);
    StartTimer(dialog, 1, 200);  // due at 200 and 400 ms, inside the 500 ms wait
    TapControl(dialog, IdButton);
    messages.clear();
    ProcessPendingEvents();
    ProcessPendingEvents();
    int ticks = 0;
    for (const Message& m : messages) ticks += m.kind == MsgTimer && m.wParam == 1;
    EXPECT_EQ(ticks, 1);
    CloseTestDialog(dialog);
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
    auto wheelAt = [&](int x, int y, int eighths, bool shift) {
        messages.clear();
        TurnWheel(dialog, x, y, eighths, shift);
        std::vector<uint32_t> seen;
        for (const Message& m : messages) seen.push_back(MakeWParam(LowWord(m.wParam), (uint32_t)m.lParam));
        return seen;
    };
    auto wheel = [&](int eighths, bool shift) { return wheelAt(label.left + 2, label.top + 2, eighths, shift); };
    EXPECT_EQ(wheel(240, false), (std::vector<uint32_t>{MakeWParam(ScrollLineUp, IdVScroll),
                                                       MakeWParam(ScrollLineUp, IdVScroll)}));
    EXPECT_EQ(wheel(-120, false), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdVScroll)}));
    EXPECT_EQ(wheel(-120, true), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdHScroll)}));
    EXPECT_TRUE(wheel(-60, false).empty());  // half a notch waits for the other half
    EXPECT_EQ(wheel(-60, false), (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdVScroll)}));
    EXPECT_EQ(messages.back().kind, MsgVScroll);

    // A tab's strip keeps the wheel; its body lies behind what is drawn over it.
    TabInsert(dialog, IdTab, 0, L"A");
    Rect tab = ControlRect(dialog, IdTab);
    EXPECT_TRUE(wheelAt(tab.left + 10, tab.top + 5, -120, false).empty());
    EXPECT_EQ(wheelAt(tab.left + 10, tab.bottom - 10, -120, false),
              (std::vector<uint32_t>{MakeWParam(ScrollLineDown, IdVScroll)}));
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

TEST_F(PlatformTest, ReturnIsTheDefaultButtonWhileItIsEnabled) {
    messages.clear();
    PressKey(dialog, KeyReturn);
    EXPECT_EQ(Only().wParam, MakeWParam(IdButton, NotifyClicked));
    EnableControl(dialog, IdButton, false);
    messages.clear();
    PressKey(dialog, KeyReturn);  // then the first button's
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

// A rectangle whose right or bottom lies before its left or top holds no
// pixel, as a fill and as a clip, whatever the toolkit underneath would make
// of it.
TEST_F(DrawTest, ARectangleTurnedInsideOutHoldsNothing) {
    Paint([](DrawContext* dc) {
        Rect backwards = {20, 5, 10, 15};
        FillRect(dc, &backwards, kRed);
        Rect upwards = {40, 15, 50, 5};
        FillRect(dc, &upwards, kRed);
        Rect clip = {30, 30, 20, 20};
        SetClipRect(dc, &clip);
        Rect all = {0, 0, 100, 100};
        FillRect(dc, &all, kBlue);
    });
    for (int y = 0; y < h; y++) {
        EXPECT_TRUE(Columns(y, kRed).empty()) << y;
        EXPECT_TRUE(Columns(y, kBlue).empty()) << y;
    }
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

// The name rule of the open and save dialogs, the same on every backend: the
// file type chosen decides the extension of a bare name when saving; opening
// a bare name takes the file with the type's extension only when that one is
// there and the bare one is not.
TEST(FileDialogsTest, ChosenTypeLovMendAndStartFolder) {
    std::string dir = std::string(std::getenv("ZEB_TEST_DIR")) + "/dialogs";
    std::filesystem::create_directories(dir + "/unter");
    for (const char* file : {"flug.lov", "roh", "roh.lov"}) std::ofstream(dir + "/" + file).put('x');
    std::wstring wdir(dir.begin(), dir.end()), wsub = wdir + L"/unter";
    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}, {L"Excel (*.csv)", L"*.csv"}, {L"Alle", L"*.*"}};
    FileDialogSpec spec = {filters, 3, L"LOV / CSV Datei schreiben", L"lov", nullptr, 0, 0};
    wchar_t name[260];

    struct Case { std::wstring typed; int filter; std::wstring chosen; };
    for (const Case& c : std::vector<Case>{{L"/a", 1, L"/a.csv"}, {L"/b", 0, L"/b.lov"}, {L"/c.txt", 1, L"/c.txt"},
                                           {L"/d", 2, L"/d.lov"}}) {
        QueueFileDialogAnswer(wdir + c.typed, c.filter);
        ASSERT_TRUE(AskSaveFileName(nullptr, &spec, name, 260));
        EXPECT_EQ(std::wstring(name), wdir + c.chosen);
    }
    for (const Case& c : std::vector<Case>{{L"/flug", 0, L"/flug.lov"}, {L"/roh", 0, L"/roh"}, {L"/neu", 0, L"/neu"},
                                           {L"/flug", 1, L"/flug"}}) {
        QueueFileDialogAnswer(wdir + c.typed, c.filter);
        ASSERT_TRUE(AskOpenFileName(nullptr, &spec, name, 260));
        EXPECT_EQ(std::wstring(name), wdir + c.chosen);
    }

    // The dialog opens in the folder it is given, else in the current one
    // (zeb.exe's rule is below).
#ifndef ZEB_WIN32_GUI_TEST
    EXPECT_EQ(LastFileDialogFolder(), WideOf(CurrentFolder()));
#endif
    spec.folder = wsub.c_str();
    QueueFileDialogAnswer(L"");
    EXPECT_FALSE(AskOpenFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(LastFileDialogFolder(), wsub);
}

// A question guards what cannot be undone (the logger's memory cleared):
// every way out of it but its Yes button is No.
TEST(BoxesTest, OnlyTheYesButtonAnswersYes) {
    ScriptMessageBoxes(false);
    struct Case { BoxExit how; int question; };
    const Case cases[] = {
        {BoxExitYes, AnswerYes}, {BoxExitNo, AnswerNo}, {BoxExitEscape, AnswerNo},
        {BoxExitCloseButton, AnswerNo}, {BoxExitOtherwise, AnswerNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        LeaveNextBoxBy(c.how);
        EXPECT_EQ(ShowMessageBox(nullptr, L"Speicher wirklich löschen?", L"Sicherheitsfrage", BoxYesNo | BoxIconExclamation),
                  c.question);
        LeaveNextBoxBy(c.how);
        EXPECT_EQ(ShowMessageBox(nullptr, L"Kaputt", L"Fehler", BoxOk | BoxIconStop), AnswerOk);
    }
    ScriptMessageBoxes(true);
}

TEST(FileDialogsTest, ScriptedNamesGetTheDefaultExtensionWhenSaving) {
    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}, {L"Excel (*.csv)", L"*.csv"}};
    FileDialogSpec spec = {filters, 2, L"LOV / CSV Datei schreiben", L"lov", nullptr, 0, 0};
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
    // Not cut short, which would name another file: it comes back empty, so
    // that its open fails with the error box instead of nothing happening.
    EXPECT_TRUE(AskOpenFileName(nullptr, &spec, name, 10));
    EXPECT_EQ(std::wstring(name), L"");
}

#ifdef ZEB_WIN32_GUI_TEST
// Where no folder is remembered yet, zeb.exe's first dialog opens in the
// user's Documents, not in the folder it was started in (the program's own
// for the Start-menu entry, where a user may not write).
TEST(FileDialogsTest, WithoutAFolderTheDialogOpensInDocuments) {
    PWSTR documents = nullptr;
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)));
    std::wstring expected = documents;
    CoTaskMemFree(documents);
    const FileFilter filters[] = {{L"LogView (*.lov)", L"*.lov"}};
    wchar_t name[260];
    for (const wchar_t* folder : {(const wchar_t*)nullptr, L""}) {
        FileDialogSpec spec = {filters, 1, L"LOV Datei lesen", L"lov", folder, 0, 0};
        QueueFileDialogAnswer(L"");
        EXPECT_FALSE(AskOpenFileName(nullptr, &spec, name, 260));
        EXPECT_EQ(LastFileDialogFolder(), expected);
    }
    // A remembered folder is where it opens.
    FileDialogSpec spec = {filters, 1, L"LOV / CSV Datei schreiben", L"lov", L"C:\\windows", 0, 0};
    QueueFileDialogAnswer(L"");
    EXPECT_FALSE(AskSaveFileName(nullptr, &spec, name, 260));
    EXPECT_EQ(LastFileDialogFolder(), L"C:\\windows");
}
#endif

// ---------------------------------------------------------------------------
// Main window and menu bar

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

    HWindow d = OpenDialogForTest(&kDialog, main, RecordingProc, 0);
    EXPECT_EQ(TopmostWindow(), d);
    CloseTestDialog(d);
    EXPECT_EQ(TopmostWindow(), main);

    // One main window per process: the next test makes its own.
    ClickCloseButton();
    EXPECT_EQ(MainWindow(), nullptr);
}

}  // namespace
