// The live view against zeb-sim: its counters and percentage, the labels
// that follow the sensor flags, polls that fail, and the stored samples that
// the polls must leave alone.
#include "link/dialogs.h"
#include "link/serial_link.h"
#include "model/format.h"
#include "model/store.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::wstring Text(HWindow dialog, int id) {
    wchar_t text[64];
    GetControlText(dialog, id, text, 64);
    return text;
}

std::vector<std::wstring> Values(HWindow dialog) {
    std::vector<std::wstring> values;
    for (int id = LiveFirstValue; id < LiveFirstValue + 8; id++) values.push_back(Text(dialog, id));
    return values;
}

class Live : public ::testing::Test {
protected:
    SimRun sim;
    HWindow dialog = nullptr;
    std::vector<Sample> stored;

    void SetUp() override {
        StartStore();
        LoadSettings();
        UseLinkTiming(20, 2);
        AppendRecording(1, 3, [](int i, RecordValues& v) { v.current = 100 * i; });
        AppendRecording(2, 2, [](int i, RecordValues& v) { v.rpm = 1000u + (uint32_t)i; });
        stored.assign(sampleStore.samples, sampleStore.samples + sampleStore.sampleCount);
        dialog = OpenDialogForTest(&liveDialogTemplate, nullptr, LiveDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        CloseTestDialog(dialog);
        StopSim(sim);
    }
    void Tick() { SendMessageTo(dialog, MsgTimer, 1, 0); }
    // Puts another logger on the line of a running view; the port is opened on
    // it by hand, as the running view does not handshake again.
    void SwapLogger(const std::vector<std::string>& options) {
        ASSERT_TRUE(StartSim(sim, options));
        ASSERT_TRUE(ConnectLogger(nullptr, 0));
    }
    bool StoredSamplesUntouched() {
        return sampleStore.sampleCount == stored.size() && recordingIndex.recordingCount == 2 &&
               std::memcmp(stored.data(), sampleStore.samples, stored.size() * sizeof(Sample)) == 0;
    }
    const Sample& Spare() { return sampleStore.samples[sampleStore.sampleCount]; }
};

// Font 10 has its own dialog units (x = du * 7 / 4, y = du * 2): the view's
// 136 units fill the screen's 240 pixels.
TEST_F(Live, LaidOutInTheUnitsOfItsFont) {
    struct Case { int id; Rect r; };
    const Case cases[] = {
        {2502, {14, 16, 224, 38}},     // status line, 8,8 120x11
        {2510, {161, 64, 224, 80}},    // first value, 92,32 36x8
        {2517, {161, 232, 224, 248}},  // last value, 92,116 36x8
        {2501, {49, 262, 189, 286}},   // Start, 28,131 80x12
    };
    for (const Case& c : cases) {
        Rect r = ControlRect(dialog, c.id);
        EXPECT_EQ(r.left, c.r.left) << c.id;
        EXPECT_EQ(r.top, c.r.top) << c.id;
        EXPECT_EQ(r.right, c.r.right) << c.id;
        EXPECT_EQ(r.bottom, c.r.bottom) << c.id;
    }
}

TEST_F(Live, FirstGoodPollShowsLabelsAndAllValues) {
    ASSERT_TRUE(StartSim(sim, {"--sensor-flags", "0"}));
    EXPECT_EQ(Text(dialog, LiveFirstLabel), L"");
    TapControl(dialog, LiveButton);
    EXPECT_EQ(Text(dialog, LiveButton), L"Stop");
    EXPECT_TRUE(TimerRunning(dialog, 1));
    ClearSimRequests(sim);
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"1. Satz (0% Fehler)");
    EXPECT_EQ(SimRequests(sim, 1), std::vector<std::string>{"76"}) << "a poll is one 'v', no handshake";
    EXPECT_EQ(Text(dialog, LiveFirstLabel), L"Temp. (°C)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 1), L"A2 Temp");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 2), L"A3 Temp");
    for (int k = 0; k < 8; k++) {
        EXPECT_EQ(Text(dialog, LiveFirstValue + k), ChannelValueText(Spare(), k).text) << "channel " << k;
    }
    EXPECT_NE(Text(dialog, LiveFirstValue), L"") << "the simulated receiver has a voltage";
    EXPECT_TRUE(StoredSamplesUntouched());
}

TEST_F(Live, FailedPollsCountAndChangeNothing) {
    ASSERT_TRUE(StartSim(sim, {"--sensor-flags", "0xC0"}));
    TapControl(dialog, LiveButton);
    for (int i = 0; i < 5; i++) Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"5. Satz (0% Fehler)");
    std::vector<std::wstring> shown = Values(dialog);
    Sample spare = Spare();
    // Each failing poll meets a logger with another fault.
    const char* const faults[][2] = {{"--non-data", "live"}, {"--bad-checksum", "live"}, {"--missing-byte", "live"}};
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault[0]);
        SwapLogger({"--sensor-flags", "0x30", fault[0], fault[1]});
        Tick();
        EXPECT_EQ(Values(dialog), shown);
        EXPECT_EQ(0, std::memcmp(&spare, &Spare(), sizeof(Sample)));
    }
    EXPECT_EQ(Text(dialog, LiveStatus), L"8. Satz (37% Fehler)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 2), L"Temp. Intern (°C)") << "labels of the last good sample";
    EXPECT_TRUE(StoredSamplesUntouched());
}

TEST_F(Live, AByteTooManySpoilsNoLaterPoll) {
    ASSERT_TRUE(StartSim(sim, {"--extra-byte", "live"}));
    TapControl(dialog, LiveButton);
    for (int i = 0; i < 8; i++) Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"8. Satz (0% Fehler)");
    EXPECT_EQ(SimRequests(sim, 9).size(), 9u) << "the handshake and eight 'v', nothing more";
}

TEST_F(Live, StopAndStartResetTheCountersButNotTheLabels) {
    ASSERT_TRUE(StartSim(sim, {"--sensor-flags", "0", "--bad-checksum", "live"}));
    TapControl(dialog, LiveButton);
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"1. Satz (100% Fehler)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel), L"") << "no good sample, no labels";
    SwapLogger({"--sensor-flags", "0"});
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"2. Satz (50% Fehler)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 2), L"A3 Temp") << "flags 0 still set the labels at the first good poll";

    TapControl(dialog, LiveButton);
    EXPECT_EQ(Text(dialog, LiveStatus), L"Status");
    EXPECT_EQ(Text(dialog, LiveButton), L"Start");
    EXPECT_FALSE(TimerRunning(dialog, 1));
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"Status") << "a late tick of a stopped view does nothing";

    SetControlText(dialog, LiveFirstLabel + 2, L"kept");
    TapControl(dialog, LiveButton);
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"1. Satz (0% Fehler)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 2), L"kept") << "same flags: the labels are not set again";

    SwapLogger({"--sensor-flags", "0x30"});
    Tick();
    EXPECT_EQ(Text(dialog, LiveStatus), L"2. Satz (0% Fehler)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 1), L"Servoimpuls (ms)");
    EXPECT_EQ(Text(dialog, LiveFirstLabel + 2), L"A3 Temp");
}

// The loop's own timer drives the view: each tick that the loop delivers is
// one poll, and a stopped view has no tick to wait for.
TEST_F(Live, TheLoopPollsOnceATick) {
    ASSERT_TRUE(StartSim(sim, {"--live-by-poll"}));
    TapControl(dialog, LiveButton);
    ClearSimRequests(sim);
    EXPECT_EQ(RunLoopFor(dialog, 3, 0), 3);
    EXPECT_EQ(Text(dialog, LiveStatus), L"3. Satz (0% Fehler)");
    EXPECT_EQ(SimRequests(sim, 3), (std::vector<std::string>{"76", "76", "76"}));
    std::vector<std::wstring> third = Values(dialog);

    // Half a second at five polls a second: the status counts what came. A
    // tick that came due while the test read the log is served first: inside
    // the half second it would be a fourth.
    int due = RunLoopFor(dialog, 0, 1);
    int more = RunLoopFor(dialog, 0, 500);
    EXPECT_GE(more, 1);
    EXPECT_LE(more, 3);
    EXPECT_EQ(Text(dialog, LiveStatus), std::to_wstring(3 + due + more) + L". Satz (0% Fehler)");

    // A logger that follows the polls shows the third poll's values again
    // at its third poll, however long the way there took.
    TapControl(dialog, LiveButton);
    SwapLogger({"--live-by-poll"});
    SleepMs(300);
    TapControl(dialog, LiveButton);
    EXPECT_EQ(RunLoopFor(dialog, 3, 0), 3);
    EXPECT_EQ(Values(dialog), third);

    TapControl(dialog, LiveButton);
    EXPECT_EQ(RunLoopFor(dialog, 3, 0), 0) << "stopped: no tick will come";
}

TEST_F(Live, UnreachableLoggerLeavesTheViewStopped) {
    UseLinkTiming(20, 1);
    ASSERT_TRUE(StartSim(sim, {"--silent"}));
    TapControl(dialog, LiveButton);
    EXPECT_EQ(Text(dialog, LiveStatus), L"Kein UniLog gefunden!");
    EXPECT_EQ(Text(dialog, LiveButton), L"Start");
    EXPECT_FALSE(TimerRunning(dialog, 1));
}

TEST_F(Live, ClosingWhileRunningStopsTheTimer) {
    ASSERT_TRUE(StartSim(sim));
    TapControl(dialog, LiveButton);
    ASSERT_TRUE(TimerRunning(dialog, 1));
    SendMessageTo(dialog, MsgCommand, 1, 0);
    intptr_t result = -1;
    EXPECT_TRUE(DialogHasEnded(dialog, &result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(TimerRunning(dialog, 1));
}

}  // namespace
