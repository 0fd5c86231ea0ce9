// The small dialog template the platform tests run against, and the
// procedures that record what reaches them: shared by the conformance suite
// every backend runs and by the tests of one backend.
#pragma once

#include "platform/platform.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ids of the template's controls, starting at 101 so that none equals 1, the id of the OK button
// in kChildControls, whose command RecordingProc answers by ending the dialog.
enum : int {
    IdLabel = 101, IdStatus = 102, IdCell = 103, IdEdit = 104, IdCheck = 105, IdList = 106,
    IdButton = 107, IdGroup = 108, IdTab = 109, IdProgress = 110, IdTrack = 111,
    IdHScroll = 112, IdVScroll = 113, IdWrap = 114
};

// Each control with a real id gets one from the enum above; the two ':' labels at the end share id
// -1, so they cannot be told apart by id.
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
// The control count comes from the array's size, so adding or removing an entry in kControls keeps
// it right.
const DialogTemplate kDialog = {9000, L"Prüfung", 8, 6, 18, 160, 182, false, kControls,
                                (int)(sizeof kControls / sizeof kControls[0])};
const ControlTemplate kChildControls[] = {{1, CtlPushButton, L"OK", 8, 8, 40, 14, StyleDefault}};
// kChild and kCentered share the one-button list, so pressing OK in either ends it through
// RecordingProc with result 7.
const DialogTemplate kChild = {9100, nullptr, 8, 10, 20, 60, 30, false, kChildControls, 1};
const DialogTemplate kCentered = {9200, L"Mitte", 8, 0, 0, 122, 94, true, kChildControls, 1};

struct Message {
    MessageKind kind;
    uintptr_t wParam;
    intptr_t lParam;
};
// Filled by RecordingProc and emptied in SetUp; it is global because the procedure is a plain
// function with no state of its own.
std::vector<Message> messages;
// Created in SetUp and destroyed and nulled in TearDown; while it is null, RecordingProc answers
// colour requests with 0.
HBrush cellBrush = nullptr;
// How the procedure answers scroll messages: line steps move the bar by one.
bool procMovesBars = false;

intptr_t RecordingProc(HWindow dialog, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    // For a static control's colour request, lParam is the control id and wParam the draw context;
    // only IdCell gets the brush's colour and handle back.
    if (kind == MsgCtlColorStatic) {
        if (lParam != IdCell || !cellBrush) return 0;
        SetBackColor((DrawContext*)wParam, BrushColor(cellBrush));
        return (intptr_t)cellBrush;
    }
    // These three kinds are answered with 0 and never recorded.
    if (kind == MsgPaint || kind == MsgShown || kind == MsgDestroy) return 0;
    messages.push_back(Message{kind, wParam, lParam});
    // lParam is taken as the bar's id: line down moves it +1, line up -1, and thumb position moves
    // it to the signed high word, so a high word of 0xFFFF gives -1.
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
    // The globals are reset and the brush created before the dialog opens, so any colour request
    // that comes while it opens finds the brush.
    void SetUp() override {
        messages.clear();
        procMovesBars = false;
        cellBrush = CreateBrush(MakeColor(255, 0, 0));
        dialog = OpenDialogForTest(&kDialog, nullptr, RecordingProc, 42);
        ASSERT_NE(dialog, nullptr);
    }
    // dialog is null when the assertion in SetUp failed. The modal script and recorded message
    // boxes are cleared so they do not carry into the next test.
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
    // Expects exactly one recorded message and returns the last one; when none was recorded, a
    // MsgDestroy with zero parameters comes back, a kind RecordingProc never records.
    Message Only() {
        EXPECT_EQ(messages.size(), 1u);
        return messages.empty() ? Message{MsgDestroy, 0, 0} : messages.back();
    }
};

inline bool SameRect(const Rect& a, const Rect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// The predicate form checks all four edges at once, and a failure shows both arguments.
#define EXPECT_RECT(r, l, t, rr, b) EXPECT_PRED2(SameRect, r, (Rect{l, t, rr, b}))


// A main window with a menu bar of two popups (one main window per process).
const MenuItemTemplate kFile[] = {{1100, L"Öffnen"}, {1110, L"Speichern"}, {0, nullptr}, {1130, L"Ende"}};
const MenuItemTemplate kMore[] = {{1170, L"UniLog Setup"}};
// The count 4 of kFile includes its entry with id 0 and no text.
const MenuPopupTemplate kPopups[] = {{L"Datei", kFile, 4}, {L"Diverses", kMore, 1}};
const MenuTemplate kMenu = {1040, kPopups, 2};
std::vector<Message> mainMessages;
// When set, MsgCreate is answered with -1.
bool refuseCreation = false;

intptr_t MainProc(HWindow window, MessageKind kind, uintptr_t wParam, intptr_t lParam) {
    if (kind == MsgPaint) return 0;
    mainMessages.push_back(Message{kind, wParam, lParam});
    // Answers -1 when creation is refused or the menu bar cannot be made, otherwise 0.
    if (kind == MsgCreate) return refuseCreation || !CreateMenuBar(window, &kMenu) ? -1 : 0;
    // wParam is the popup that opens; item 1110 is disabled each time any popup opens, including
    // the one that does not hold it.
    if (kind == MsgInitMenuPopup) EnableMenuItem((HMenu)wParam, 1110, false);
    return 0;
}

}  // namespace
