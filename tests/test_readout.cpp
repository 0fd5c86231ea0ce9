// The memory readout and the readout dialog against zeb-sim on a
// pseudo-terminal: what is asked, what is stored, what the dialog shows, and
// how damaged, silent or babbling lines end the readout.
#include "files/files.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/serial.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const char* const StatusFrame = "C0 03 01 00 00 00 00 00 00 00 00 00 00 00 04";
const wchar_t* const AbortText = L"Einlesen wegen\nVerbindungsfehler\nabgebrochen!";

// What the test's watch saw: samples and the bar's position at each repaint.
struct ProgressCall {
    unsigned samples;
    int bar;
    std::wstring time;
};
std::vector<ProgressCall> progressCalls;
HWindow shownDialog = nullptr;

std::wstring Text(HWindow dialog, int id) {
    wchar_t text[128];
    GetControlText(dialog, id, text, 128);
    return text;
}

// The test's watch passes the figures on to the dialog, as the dialog's own
// does, and notes what the dialog then shows.
void RecordProgress(void*, ReadoutStage stage, const ReadoutFigures& figures) {
    if (shownDialog) ShowReadoutProgress(shownDialog, stage, figures);
    if (stage == ReadoutStarting) return;
    std::wstring time = shownDialog ? Text(shownDialog, ReadoutTimeId) : L"";
    progressCalls.push_back({figures.samples, (int)figures.percent, time});
    if (shownDialog) {
        EXPECT_EQ(ProgressPos(shownDialog, ReadoutProgressId), (int)figures.percent);
    }
}

// What the test does at the n-th time the readout asks whether to stop: once
// when the status has answered, before the store is touched, then before
// every record request. True stops the readout.
std::function<bool(int)> onRequest;
int requestCalls = 0;
bool AskStop(void*) { return onRequest ? onRequest(++requestCalls) : false; }
const ReadoutWatch testWatch = {RecordProgress, AskStop, nullptr};

// The requests after the readout's 'r', as one string of letters.
std::string RecordRequests(const SimRun& sim) {
    std::vector<std::string> lines = SimRequests(sim);
    std::string letters;
    bool started = false;
    for (const std::string& l : lines) {
        if (l == "72") started = true;
        else if (started) letters += l == "6C" ? 'l' : l == "77" ? 'w' : '?';
    }
    return letters;
}

// The simulator's log as it stands, one request a line, for a failure's message.
std::string RawLog(const SimRun& sim) {
    std::string text = "the simulator received:";
    for (const std::string& l : SimRequests(sim)) text += "\n  " + l;
    return text;
}

bool RecordIndexClosed() {
    return recordingIndex.firstSample[recordingIndex.recordingCount] == sampleStore.sampleCount;
}

class Readout : public ::testing::Test {
protected:
    SimRun sim;
    HWindow dialog = nullptr;

    void SetUp() override {
        StartStore();
        LoadSettings();
        UseLinkTiming(20, 3);
        ClearRecordedMessageBoxes();
        progressCalls.clear();
        onRequest = nullptr;
        requestCalls = 0;
        dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        shownDialog = dialog;
    }
    void TearDown() override {
        FailStoreResizeAt(0);
        LimitSkippedRecords(0);
        CloseTestDialog(dialog);
        StopSim(sim);
    }
    // Presses "Daten einlesen" with a simulator of these options.
    void ReadOut(const std::vector<std::string>& options) {
        ASSERT_TRUE(StartSim(sim, options));
        TapControl(dialog, ReadoutReadButton);
    }
    // As "Daten einlesen" does, but watched by the test.
    void ReadOutWatched(const std::vector<std::string>& options) {
        ASSERT_TRUE(StartSim(sim, options));
        ReadOutMemory(dialog, testWatch);
        ShowRecordingPanel(dialog, (uint8_t)(recordingIndex.recordingCount - 1), true);
    }
    // The status line of the dialog.
    std::wstring Status() { return Text(dialog, ReadoutStatusId); }
    bool PanelVisible() { return IsControlVisible(dialog, ReadoutPanelTabs) && IsControlVisible(dialog, ReadoutPanelLast); }
};

TEST_F(Readout, CompleteMemoryIsStoredAndShown) {
    ReadOut({"--records", "500", "--recordings", "3"});
    std::vector<std::string> lines = SimRequests(sim);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "54");
    EXPECT_EQ(lines[1], StatusFrame);
    EXPECT_EQ(lines[2], "72");
    EXPECT_EQ(RecordRequests(sim), std::string(500, 'l'));

    EXPECT_EQ(sampleStore.sampleCount, 500);
    ASSERT_EQ(recordingIndex.recordingCount, 3);
    EXPECT_TRUE(RecordIndexClosed());
    for (unsigned i = 0; i < sampleStore.sampleCount; i++) {
        const Sample& s = sampleStore.samples[i];
        ASSERT_EQ(FrameChecksum(s.raw), (uint16_t)(s.raw[22] << 8 | s.raw[23])) << "sample " << i << " kept as received";
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Status().substr(0, 9), L"Speicher ");
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"500");
    EXPECT_EQ(Text(dialog, ReadoutRecordingsId), L"3");
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 100);

    EXPECT_TRUE(PanelVisible());
    ASSERT_EQ(TabCount(dialog, ReadoutPanelTabs), 3);
    const wchar_t* labels[] = {L" Aufz.Nr   1 ", L" Aufz.Nr   2 ", L" Aufz.Nr   3 "};
    for (int t = 0; t < 3; t++) {
        wchar_t tab[32];
        TabText(dialog, ReadoutPanelTabs, t, tab, 32);
        EXPECT_STREQ(tab, labels[t]);
    }
    EXPECT_EQ(TabSelection(dialog, ReadoutPanelTabs), 2);
    EXPECT_EQ(std::wcstoul(Text(dialog, ReadoutPanelFigures).c_str(), nullptr, 10), RecordingSampleCount(2));
}

TEST_F(Readout, BarRunsFromZeroToFullEveryEightSamples) {
    onRequest = [this](int n) {
        // The first poll comes when the status has answered: the totals of
        // the store still stand. Before the first record they are cleared.
        if (n == 1) {
            EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"old");
        }
        if (n == 2) {
            EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 0);
            EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"") << "totals are cleared before the first record is asked";
        }
        return false;
    };
    SetControlText(dialog, ReadoutSamplesId, L"old");
    ProgressSetPos(dialog, ReadoutProgressId, 77);
    ReadOutWatched({"--records", "100", "--recordings", "1"});
    ASSERT_EQ(progressCalls.size(), 100u / 8 + 1);
    for (size_t i = 0; i + 1 < progressCalls.size(); i++) {
        EXPECT_EQ(progressCalls[i].samples, 8 * (i + 1));
        EXPECT_EQ(progressCalls[i].bar, (int)(8 * (i + 1)));
    }
    EXPECT_EQ(progressCalls.back().samples, 100u);
    EXPECT_EQ(progressCalls.back().bar, 100);
    // The running recording counts with its newest sample (250 ms steps).
    EXPECT_EQ(progressCalls[0].time, L"   1.750");
}

// What the logger had been asked when the figures of n samples were told:
// pairs of n and the record requests on the line by then.
struct LineAtRepaint {
    const SimRun* sim;
    std::vector<std::pair<unsigned, size_t>> seen;
};

void NoteTheLine(void* context, ReadoutStage stage, const ReadoutFigures& figures) {
    LineAtRepaint* line = static_cast<LineAtRepaint*>(context);
    if (stage != ReadoutRunning || line->seen.size() >= 3) return;
    // 'T', the status frame and 'r' come first; then the records' requests.
    size_t asked = SimRequests(*line->sim, 3 + figures.samples + 1).size() - 3;
    line->seen.push_back({figures.samples, asked});
}

TEST_F(Readout, TheNextRequestIsOutWhileTheFiguresArePainted) {
    // The line is the limit: the answer to the next request travels while
    // the dialog paints, so the request goes out before the figures are told.
    ASSERT_TRUE(StartSim(sim, {"--records", "40"}));
    LineAtRepaint line = {&sim, {}};
    EXPECT_EQ(ReadOutMemory(dialog, ReadoutWatch{NoteTheLine, nullptr, &line}), ReadoutComplete);
    const std::vector<std::pair<unsigned, size_t>> expected = {{8, 9}, {16, 17}, {24, 25}};
    EXPECT_EQ(line.seen, expected);
    EXPECT_EQ(RecordRequests(sim), std::string(40, 'l')) << "the bytes on the line are those of any readout";
    EXPECT_EQ(sampleStore.sampleCount, 40);
}

// What the dialog showed each time the readout told it its running figures.
struct ShownFigures {
    ReadoutWatch dialogWatch;
    HWindow dialog;
    std::vector<std::pair<uint64_t, std::wstring>> shown;  // when told, and 4002 then
};

void NoteShownFigures(void* context, ReadoutStage stage, const ReadoutFigures& figures) {
    ShownFigures* s = static_cast<ShownFigures*>(context);
    uint64_t told = MonotonicMs();
    s->dialogWatch.progress(s->dialogWatch.context, stage, figures);
    if (stage == ReadoutRunning) s->shown.push_back({told, Text(s->dialog, ReadoutSamplesId)});
}

TEST_F(Readout, TheDialogPaintsItsRunningFiguresOnATimeRhythm) {
    // Told every 8 records, the dialog paints at most every 100 ms: a fast
    // line must not spend its time in the window system.
    ASSERT_TRUE(StartSim(sim, {"--records", "400", "--recordings", "2"}));
    ShownFigures s = {DialogReadoutWatch(dialog), dialog, {}};
    const ReadoutWatch watch = {NoteShownFigures, s.dialogWatch.stopRequested, &s};
    EXPECT_EQ(ReadOutMemory(dialog, watch), ReadoutComplete);
    ASSERT_EQ(s.shown.size(), 400u / 8);
    EXPECT_EQ(s.shown[0].second, L"8") << "the first figures show at once";
    uint64_t changed = s.shown[0].first;
    for (size_t i = 1; i < s.shown.size(); i++) {
        if (s.shown[i].second == s.shown[i - 1].second) continue;
        // MonotonicMs counts whole milliseconds.
        EXPECT_GE(s.shown[i].first - changed, 99u) << "figures of " << s.shown[i].second;
        changed = s.shown[i].first;
    }
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"400") << "the end shows the whole count";
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 100);
}

TEST_F(Readout, DamagedRepliesAreAskedForAgain) {
    // Every other answer is damaged: the error count must restart at each good
    // one, or the 50th of the 79 damaged answers would end the readout.
    ReadOut({"--records", "80", "--recordings", "2", "--bad-checksum-every", "2"});
    EXPECT_EQ(sampleStore.sampleCount, 80);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    std::string expected = "l";
    for (int i = 1; i < 80; i++) expected += "lw";
    EXPECT_EQ(RecordRequests(sim), expected);
}

TEST_F(Readout, OnlyAnAnswerWhoseRestMayComeIsWaitedFor) {
    // A time-out far above what 20 records take: a readout that waited for a
    // quiet line after the damaged answer would last at least that long.
    enum : unsigned { TimeOutMs = 2000 };
    struct Case {
        const char* what;
        std::vector<std::string> fault;
        bool waits;  // for a quiet line before the repeat
    };
    const Case cases[] = {
        {"clean", {"--bad-checksum", "500"}, false},
        {"24 bytes, wrong checksum", {"--bad-checksum", "5"}, false},
        {"24 bytes, wrong checksum, a byte beyond", {"--bad-checksum", "5", "--extra-byte", "5"}, true},
        {"a byte missing", {"--missing-byte", "5"}, true},
    };
    UseLinkTiming(TimeOutMs, 3);
    uint64_t clean = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> options = {"--records", "20"};
        options.insert(options.end(), c.fault.begin(), c.fault.end());
        // From the status answer on: the handshake's one-byte answer itself
        // costs a time-out.
        uint64_t start = 0;
        requestCalls = 0;
        onRequest = [&start](int n) {
            if (n == 1) start = MonotonicMs();
            return false;
        };
        ReadOutWatched(options);
        uint64_t took = MonotonicMs() - start;
        EXPECT_EQ(sampleStore.sampleCount, 20);
        if (c.fault[1] == "500") {
            clean = took;
            continue;
        }
        EXPECT_EQ(RecordRequests(sim), "llllllw" + std::string(14, 'l')) << RawLog(sim);
        for (unsigned i = 0; i < sampleStore.sampleCount; i++) {
            const Sample& s = sampleStore.samples[i];
            ASSERT_EQ(FrameChecksum(s.raw), (uint16_t)(s.raw[22] << 8 | s.raw[23])) << "sample " << i;
        }
        if (c.waits) EXPECT_GE(took, (uint64_t)TimeOutMs);
        else EXPECT_LT(took, clean + TimeOutMs / 2) << "the repeat went out at once";
    }
}

TEST_F(Readout, FortyNineErrorsInARowAreBorne) {
    ReadOut({"--records", "60", "--recordings", "1", "--bad-checksum-run", "49", "--bad-checksum-at", "10"});
    EXPECT_EQ(sampleStore.sampleCount, 60);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(RecordRequests(sim), std::string(11, 'l') + std::string(49, 'w') + std::string(49, 'l'));
}

TEST_F(Readout, FiftyBadRepliesEndTheReadout) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"wrong checksums", {"--records", "100", "--bad-checksum-every", "1"}},
        {"frames of zeros", {"--records", "100", "--zero-frames"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecordedMessageBoxes();
        ReadOut(c.options);
        EXPECT_EQ(RecordRequests(sim), "l" + std::string(49, 'w'));
        EXPECT_EQ(sampleStore.sampleCount, 0);
        EXPECT_EQ(recordingIndex.recordingCount, 0);
        EXPECT_TRUE(RecordIndexClosed());
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].text, AbortText);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
        EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconExclamation));
        EXPECT_FALSE(PanelVisible());
    }
}

TEST_F(Readout, SilentLineKeepsWhatWasReadAndSaysSo) {
    ReadOut({"--records", "1000", "--recordings", "4", "--silent-after", "300"});
    EXPECT_EQ(sampleStore.sampleCount, 300);
    EXPECT_TRUE(RecordIndexClosed());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Einlesen unvollständig:\n300 von 1000 Datensätzen\ngelesen!");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
    EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconExclamation));
    EXPECT_EQ(RecordedMessageBoxes()[0].owner, dialog);
    EXPECT_EQ(RecordRequests(sim), std::string(301, 'l'));
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"300");
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 30);
    EXPECT_TRUE(PanelVisible());

    // Silence after the last announced record is the normal end of a
    // logger that reports fewer records than it holds.
    ClearRecordedMessageBoxes();
    ReadOut({"--records", "10", "--status-total", "0"});
    ReadOut({"--records", "0"});
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Readout, NonDataRecordsAreSkipped) {
    ReadOut({"--records", "100", "--recordings", "2", "--non-data-at", "5", "--non-data-at", "50"});
    EXPECT_EQ(sampleStore.sampleCount, 100);
    for (unsigned i = 0; i < sampleStore.sampleCount; i++) ASSERT_EQ(SampleRecordTag(sampleStore.samples[i]) & 7, 0);
    EXPECT_EQ(recordingIndex.recordingCount, 2);
    EXPECT_EQ(RecordRequests(sim), std::string(102, 'l'));
}

TEST_F(Readout, OnlyARunOfNonDataRecordsEndsTheReadout) {
    LimitSkippedRecords(3);
    // Six non-data records in all, never three in a row: a memory like that
    // is read whole.
    ReadOut({"--records", "100", "--non-data-at", "10", "--non-data-at", "10", "--non-data-at", "40", "--non-data-at",
             "40", "--non-data-at", "70", "--non-data-at", "70"});
    EXPECT_EQ(sampleStore.sampleCount, 100);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(RecordRequests(sim), std::string(106, 'l'));

    ReadOut({"--records", "100", "--non-data-at", "40", "--non-data-at", "40", "--non-data-at", "40"});
    EXPECT_EQ(sampleStore.sampleCount, 40);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, AbortText);
}

TEST_F(Readout, EndlessNonDataRecordsEndTheReadout) {
    LimitSkippedRecords(100);
    ReadOut({"--records", "1000", "--status-total", "10", "--non-data", "records"});
    EXPECT_EQ(RecordRequests(sim), std::string(100, 'l'));
    EXPECT_EQ(sampleStore.sampleCount, 0);
    EXPECT_TRUE(RecordIndexClosed());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, AbortText);
}

TEST_F(Readout, ZeroTotalStillAsksOnce) {
    ReadOut({"--records", "10", "--status-total", "0"});
    EXPECT_EQ(RecordRequests(sim), "l");
    EXPECT_EQ(sampleStore.sampleCount, 1) << "the record that came is kept";
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 100);

    ReadOut({"--records", "0"});
    EXPECT_EQ(RecordRequests(sim), "l");
    EXPECT_EQ(sampleStore.sampleCount, 0);
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 100) << "an empty logger is read out completely";
    EXPECT_EQ(Text(dialog, ReadoutTimeId), L"   0.000");
    EXPECT_FALSE(PanelVisible());
}

TEST_F(Readout, RecordingTimesAreSummedOnce) {
    struct Case {
        std::vector<uint32_t> lastTimes;  // per recording
        const wchar_t* shown;
    };
    const Case cases[] = {{{12345}, L"  12.345"}, {{10000, 5000}, L"  15.000"}};
    std::string path = std::string(std::getenv("ZEB_TEST_DIR")) + "/times.lov";
    std::wstring widePath(path.begin(), path.end());
    for (const Case& c : cases) {
        StartStore();
        uint8_t number = 1;
        for (uint32_t last : c.lastTimes) {
            AppendRecording(number++, 3, [&](int i, RecordValues& v) { v.timeMs = last / 2 * (uint32_t)i + (i == 2 ? last % 2 : 0); });
        }
        ASSERT_TRUE(WriteLovFile(widePath.c_str(), nullptr));
        ReadOut({"--lov", SimFilePath(path)});
        ASSERT_EQ(recordingIndex.recordingCount, c.lastTimes.size());
        EXPECT_EQ(Text(dialog, ReadoutTimeId), c.shown);
    }
}

TEST_F(Readout, MoreThan249RecordingsStopAtTheTable) {
    ReadOut({"--records", "600", "--recordings", "255"});
    EXPECT_EQ(recordingIndex.recordingCount, MaxRecordings);
    EXPECT_TRUE(RecordIndexClosed());
    EXPECT_LT(sampleStore.sampleCount, 600);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
    EXPECT_NE(RecordedMessageBoxes()[0].text.find(L"249"), std::wstring::npos);
    EXPECT_EQ(TabCount(dialog, ReadoutPanelTabs), MaxRecordings);
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), std::to_wstring(sampleStore.sampleCount));
}

TEST_F(Readout, StoreThatCannotGrowKeepsWhatWasRead) {
    FailStoreResizeAt(51);  // the reset, then 49 samples, then no more room
    ReadOut({"--records", "100"});
    EXPECT_EQ(sampleStore.sampleCount, 49);
    EXPECT_TRUE(RecordIndexClosed());
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Nicht genügend Speicher !");
}

TEST_F(Readout, UnpluggedLoggerEndsWithTheSendFailure) {
    onRequest = [this](int n) {
        if (n == 22) EndSimProcess(sim);  // before the 21st request
        return false;
    };
    ReadOutWatched({"--records", "100"});
    EXPECT_EQ(sampleStore.sampleCount, 20);
    EXPECT_TRUE(RecordIndexClosed());
    EXPECT_EQ(Status(), L"ComPort-Sende Fehler!");
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"20") << "the final figures after a failed send too";
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// The dialog paints the running figures at most ten times a second; however
// the readout ends, the figures it leaves are those of what was read.
TEST_F(Readout, EveryEndShowsTheFinalFigures) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::function<bool(int)> onRequest;
        uint32_t failResizeAt;
        ReadoutEnd end;
    };
    const Case cases[] = {
        {"complete", {"--records", "300"}, nullptr, 0, ReadoutComplete},
        {"stopped", {"--records", "300"}, [](int n) { return n == 203; }, 0, ReadoutCancelled},
        {"50 errors", {"--records", "300", "--bad-checksum-run", "50", "--bad-checksum-at", "170"}, nullptr, 0,
         ReadoutTooManyErrors},
        {"silence", {"--records", "300", "--silent-after", "190"}, nullptr, 0, ReadoutLineSilent},
        {"send failure", {"--records", "300"}, [this](int n) {
             if (n == 182) EndSimProcess(sim);
             return false;
         }, 0, ReadoutSendFailed},
        {"out of memory", {"--records", "300"}, nullptr, 180, ReadoutOutOfMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecordedMessageBoxes();
        requestCalls = 0;
        onRequest = c.onRequest;
        FailStoreResizeAt(c.failResizeAt);
        ASSERT_TRUE(StartSim(sim, c.options));
        ReadoutWatch watch = DialogReadoutWatch(dialog);
        watch.stopRequested = AskStop;
        EXPECT_EQ(ReadOutMemory(dialog, watch), c.end);
        FailStoreResizeAt(0);
        unsigned read = sampleStore.sampleCount;
        EXPECT_GT(read, 100u);
        EXPECT_LT(read, c.end == ReadoutComplete ? 301u : 300u);
        EXPECT_EQ(Text(dialog, ReadoutSamplesId), std::to_wstring(read));
        EXPECT_EQ(Text(dialog, ReadoutRecordingsId), std::to_wstring(recordingIndex.recordingCount));
        EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), (int)(read * 100 / 300));
        StopSim(sim);
    }
}

TEST_F(Readout, CancelKeepsWhatWasRead) {
    onRequest = [](int n) { return n == 43; };  // before the 42nd request
    ASSERT_TRUE(StartSim(sim, {"--records", "100"}));
    EXPECT_EQ(ReadOutMemory(nullptr, testWatch), ReadoutCancelled);
    EXPECT_EQ(sampleStore.sampleCount, 41);
    EXPECT_TRUE(RecordIndexClosed());
    EXPECT_EQ(progressCalls.back().samples, 41u);
    EXPECT_EQ(RecordRequests(sim), std::string(41, 'l')) << "nothing asked after the record in flight";
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Einlesen abgebrochen:\n41 von 100 Datensätzen\ngelesen!");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");

    // Stopped before the first record: the recordings in memory stay.
    ClearRecordedMessageBoxes();
    requestCalls = 0;
    onRequest = [](int n) { return n == 1; };
    ASSERT_TRUE(StartSim(sim, {"--records", "100"}));
    EXPECT_EQ(ReadOutMemory(nullptr, testWatch), ReadoutCancelled);
    EXPECT_EQ(sampleStore.sampleCount, 41);
    EXPECT_EQ(RecordRequests(sim), "");
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Einlesen abgebrochen:\n0 von 100 Datensätzen\ngelesen!");
}

TEST_F(Readout, FailureBeforeTheStatusKeepsTheRecordingsInMemory) {
    // Unsaved flights in memory, then "Daten einlesen" with the cable pulled,
    // a silent logger or a damaged status answer: nothing of them may go.
    struct Case {
        const char* what;
        std::vector<std::string> options;  // empty: the port names no device
        const wchar_t* status;
    };
    const Case cases[] = {
        {"no port", {}, L"ComPort-Open Fehler!"},
        {"silent logger", {"--silent"}, L"Kein UniLog gefunden!"},
        {"damaged status", {"--bad-checksum", "status"}, L"Verbindungsfehler!"},
    };
    UseLinkTiming(20, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartStore();
        AppendRecording(1, 5, [](int, RecordValues&) {});
        AppendRecording(2, 3, [](int, RecordValues&) {});
        CloseTestDialog(dialog);
        dialog = shownDialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
        // The totals an earlier readout left in the dialog.
        SetControlText(dialog, ReadoutSamplesId, L"8");
        SetControlText(dialog, ReadoutRecordingsId, L"2");
        if (c.options.empty()) {
            StopSim(sim);
            std::string missing = std::string(std::getenv("ZEB_TEST_DIR")) + "/no-such-device";
            SerialOverridePort(L"COM1:", missing.c_str());
            TapControl(dialog, ReadoutReadButton);
        } else {
            ReadOut(c.options);
            EXPECT_EQ(RecordRequests(sim), "");
        }
        EXPECT_EQ(Status(), c.status);
        EXPECT_EQ(sampleStore.sampleCount, 8);
        EXPECT_EQ(recordingIndex.recordingCount, 2);
        EXPECT_TRUE(RecordIndexClosed());
        EXPECT_TRUE(PanelVisible());
        EXPECT_EQ(TabCount(dialog, ReadoutPanelTabs), 2);
        EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"8");
        EXPECT_EQ(Text(dialog, ReadoutRecordingsId), L"2");
    }
}

TEST_F(Readout, AnsweredStatusReplacesTheStore) {
    AppendRecording(1, 5, [](int, RecordValues&) {});
    ReadOut({"--records", "0"});
    EXPECT_EQ(sampleStore.sampleCount, 0);
    EXPECT_EQ(recordingIndex.recordingCount, 0);
    EXPECT_FALSE(PanelVisible());
}

// The dialog without a readout: what it shows of the store it finds.
class ReadoutPanel : public Readout {
protected:
    void SetUp() override {
        Readout::SetUp();
    }
};

TEST_F(ReadoutPanel, HiddenWithAnEmptyStore) {
    EXPECT_FALSE(PanelVisible());
    for (int id = ReadoutPanelTabs; id <= ReadoutPanelLast; id++) EXPECT_FALSE(IsControlVisible(dialog, id)) << id;
    EXPECT_TRUE(IsControlVisible(dialog, ReadoutReadButton));
    EXPECT_EQ(Text(dialog, ReadoutStatusId), L"Status");
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"");
    EXPECT_EQ(ProgressPos(dialog, ReadoutProgressId), 0);
}

TEST_F(ReadoutPanel, ShowsTheStoreItFindsAndFollowsTheTabs) {
    CloseTestDialog(dialog);
    // Recording numbers as the logger gives them: they need not start at 1.
    AppendRecording(5, 4, [](int, RecordValues& v) { v.current = 1000; });
    AppendRecording(6, 2, [](int, RecordValues& v) { v.current = 200; });
    AppendRecording(32, 3, [](int, RecordValues&) {});
    dialog = shownDialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
    EXPECT_TRUE(PanelVisible());
    ASSERT_EQ(TabCount(dialog, ReadoutPanelTabs), 3);
    wchar_t tab[32];
    TabText(dialog, ReadoutPanelTabs, 0, tab, 32);
    EXPECT_STREQ(tab, L" Aufz.Nr   5 ");
    TabText(dialog, ReadoutPanelTabs, 2, tab, 32);
    EXPECT_STREQ(tab, L" Aufz.Nr  32 ");
    EXPECT_EQ(TabSelection(dialog, ReadoutPanelTabs), 2);
    EXPECT_EQ(Text(dialog, ReadoutPanelFigures), L"       3");
    EXPECT_EQ(Text(dialog, ReadoutPanelFigures + 1), L"0.200");
    EXPECT_EQ(Text(dialog, ReadoutSamplesId), L"") << "totals stay empty until a readout";

    for (int id = ReadoutStatusId; id <= ReadoutTimeId; id++) SetControlText(dialog, id, L"kept");
    SelectTab(dialog, ReadoutPanelTabs, 0);
    EXPECT_EQ(Text(dialog, ReadoutPanelFigures), L"       4");
    EXPECT_EQ(Text(dialog, ReadoutPanelFigures + 1), L"0.300");
    EXPECT_EQ(Text(dialog, ReadoutPanelLast), L"0.8") << "10 A for 0.3 s";
    for (int id = ReadoutStatusId; id <= ReadoutTimeId; id++) EXPECT_EQ(Text(dialog, id), L"kept") << id;
    EXPECT_EQ(TabCount(dialog, ReadoutPanelTabs), 3);

    SendMessageTo(dialog, MsgCommand, 1, 0);
    intptr_t result = -1;
    EXPECT_TRUE(DialogHasEnded(dialog, &result));
    EXPECT_EQ(result, 0);
}

}  // namespace
