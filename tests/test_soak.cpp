// Readouts of a whole logger memory from zeb-sim over a faulty line: bad
// checksums, bytes missing or too many, answers of zeros, answers broken by a
// pause, silence, the cable pulled and the device gone. Every readout must
// end, every sample it keeps must be the logger's record at that place, and
// a readout over a clean line afterwards must bring the whole memory.
//
// The random soak is short by default. The long form:
//   ZEB_SOAK_READOUTS=100 ZEB_SOAK_RECORDS=65535 test_soak
// ZEB_SOAK_SEED=N repeats the faults of an earlier run (each run prints its seed).
#include "files/files.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

typedef std::array<uint8_t, RecordSize> Record;

// The logger's memory as the test made it: the data records in order, the
// places of the non-data records the simulator puts between them, and the
// .lov file it serves them from.
struct Memory {
    std::vector<Record> records;         // data records
    std::vector<int> recordingStarts;    // data index of each recording's first record
    std::vector<int> nonDataBefore;      // a non-data record goes before these data records
    std::vector<bool> positionIsData;    // the stream as 'l' serves it
    std::string lovPath;
};

int EnvNumber(const char* name, int fallback, int min, int max) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    int value = std::atoi(text);
    return value < min ? min : value > max ? max : value;
}

// Flights of `perRecording` records at 4 per second with moving values, so
// that a record that lands in the wrong place cannot pass for the right one.
void PutMemoryRecord(int index, int recording, int inRecording, std::mt19937& random) {
    RecordValues v;
    v.timeMs = (uint32_t)inRecording * 250u;
    v.sensorFlags = 0xC0;
    v.rxVoltage = (uint16_t)(480 + random() % 60);
    v.voltage = (int16_t)(1260 - inRecording / 8);
    v.current = (int32_t)(random() % 4000);
    v.rpm = random() % 30000;
    v.altitude = (int16_t)(random() % 3000);
    v.analog[0] = (int16_t)(200 + index % 300);
    v.analog[1] = (int16_t)(random() % 500);
    v.analog[2] = (int16_t)(240 + recording);
    PutRecord((uint8_t)(recording % 32 + 1), v);
    uint16_t sum = FrameChecksum(frameBuffer);
    frameBuffer[RecChecksum] = (uint8_t)(sum >> 8);
    frameBuffer[RecChecksum + 1] = (uint8_t)sum;
}

Memory MakeMemory(int count, int recordings) {
    Memory m;
    std::mt19937 random(4711);
    StartStore();
    int perRecording = (count + recordings - 1) / recordings;
    for (int i = 0; i < count; i++) {
        if (i % perRecording == 0) m.recordingStarts.push_back(i);
        PutMemoryRecord(i, i / perRecording, i % perRecording, random);
        Record r;
        std::copy(frameBuffer, frameBuffer + RecordSize, r.begin());
        m.records.push_back(r);
        EXPECT_NE(AppendSample(frameBuffer), AppendFailed);
    }
    CloseRecordings();
    m.nonDataBefore = {count / 7, count / 2, count - 1};
    for (int i = 0; i <= count; i++) {
        for (int at : m.nonDataBefore)
            if (at == i) m.positionIsData.push_back(false);
        if (i < count) m.positionIsData.push_back(true);
    }
    m.lovPath = std::string(std::getenv("ZEB_TEST_DIR")) + "/memory.lov";
    std::wstring wide(m.lovPath.begin(), m.lovPath.end());
    EXPECT_TRUE(WriteLovFile(wide.c_str(), nullptr));
    ResetStore();
    return m;
}

// Data records the logger sends before memory position `position`.
int DataBefore(const Memory& m, int position) {
    return (int)std::count(m.positionIsData.begin(), m.positionIsData.begin() + position, true);
}

// A readout that does not end is the fault this file hunts; say so instead
// of waiting for the test driver's time-out.
void OnWatchdog(int) {
    const char text[] = "\ntest_soak: a readout did not end in time\n";
    if (write(2, text, sizeof text - 1) < 0) _exit(3);
    _exit(3);
}

class Soak : public ::testing::Test {
protected:
    static Memory* memory;
    SimRun sim;
    HWindow dialog = nullptr;

    static void SetUpTestSuite() {
        int records = EnvNumber("ZEB_SOAK_RECORDS", 1000, 100, MaxSamples);
        memory = new Memory(MakeMemory(records, 12));
    }
    static void TearDownTestSuite() {
        delete memory;
        memory = nullptr;
    }
    void SetUp() override {
        LoadSettings();
        // Short time-outs keep the faults cheap; a pause in an answer is
        // three time-outs long, so it always breaks the answer in two.
        UseLinkTiming(20, 3);
        ClearRecordedMessageBoxes();
        dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
        std::signal(SIGALRM, OnWatchdog);
    }
    void TearDown() override {
        alarm(0);
        CloseTestDialog(dialog);
        StopSim(sim);
    }

    // "Daten einlesen" against a simulator serving the memory with `faults`.
    void ReadOut(const std::vector<std::string>& faults) {
        std::vector<std::string> options = {"--lov", memory->lovPath};
        for (int at : memory->nonDataBefore) options.insert(options.end(), {"--non-data-at", std::to_string(at)});
        options.insert(options.end(), faults.begin(), faults.end());
        ASSERT_TRUE(StartSim(sim, options));
        ClearRecordedMessageBoxes();
        alarm(60 + (unsigned)memory->records.size() / 500);
        TapControl(dialog, ReadoutReadButton);
        alarm(0);
        StopSim(sim);
    }

    // The store holds exactly the first `count` records of the memory,
    // divided into recordings as the logger numbered them; no box spoke but
    // the one that tells of a readout cut short.
    void ExpectFirstRecords(int count, const std::string& what) {
        SCOPED_TRACE(what);
        ASSERT_EQ(sampleStore.sampleCount, count);
        for (int i = 0; i < count; i++) {
            const Record& want = memory->records[i];
            ASSERT_TRUE(std::equal(want.begin(), want.end(), sampleStore.samples[i].raw)) << "sample " << i << " differs";
        }
        std::vector<int> starts;
        for (int s : memory->recordingStarts)
            if (s < count) starts.push_back(s);
        ASSERT_EQ(recordingIndex.recordingCount, starts.size());
        for (size_t r = 0; r < starts.size(); r++) EXPECT_EQ(recordingIndex.firstSample[r], starts[r]) << "recording " << r;
        EXPECT_EQ(recordingIndex.firstSample[starts.size()], count);
        if (count == Total()) {
            EXPECT_TRUE(RecordedMessageBoxes().empty()) << "a box was shown";
        } else {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            std::wstring told = L"Einlesen unvollständig:\n" + std::to_wstring(count) + L" von " +
                                std::to_wstring(Total()) + L" Datensätzen\ngelesen!";
            EXPECT_EQ(RecordedMessageBoxes()[0].text, told);
        }
        wchar_t shown[16];
        GetControlText(dialog, ReadoutSamplesId, shown, 16);
        if (count > 0) {
            EXPECT_EQ(std::wstring(shown), std::to_wstring(count));
        }
    }
    int Total() const { return (int)memory->records.size(); }
    int Positions() const { return (int)memory->positionIsData.size(); }
};
Memory* Soak::memory = nullptr;

// A damaged answer is asked for again and arrives whole; bytes that belong
// to no answer must not shift the answers after them against their frames.
TEST_F(Soak, DamagedAnswersAreReadAgainAndNothingShifts) {
    const std::string at = std::to_string(Positions() / 3);
    const struct {
        const char* what;
        std::vector<std::string> faults;
    } cases[] = {
        {"wrong checksum", {"--bad-checksum", at}},
        {"20 wrong checksums in a row", {"--bad-checksum-run", "20", "--bad-checksum-at", at}},
        {"a byte missing", {"--missing-byte", at}},
        {"a byte too many", {"--extra-byte", at}},
        {"a frame of zeros", {"--zero-frame", at}},
        {"an answer broken by a pause", {"--pause-in", at, "--pause-ms", "60"}},
        {"every kind at once, one after the other",
         {"--extra-byte", at, "--pause-in", std::to_string(Positions() / 3 + 1), "--pause-ms", "60", "--missing-byte",
          std::to_string(Positions() / 3 + 2), "--extra-byte", std::to_string(Positions() / 3 + 3)}},
    };
    for (const auto& c : cases) {
        ReadOut(c.faults);
        ExpectFirstRecords(Total(), c.what);
    }
}

// Silence where an answer belongs is the end of the data; a pulled cable
// and a device that disappears end the readout there too. What came before
// stays, and the next readout over a good line brings everything.
TEST_F(Soak, SilenceAndLostDevicesEndWithWhatCameBefore) {
    const int position = Positions() / 2 + 5;
    const std::string at = std::to_string(position);
    const struct {
        const char* what;
        std::vector<std::string> faults;
    } cases[] = {
        {"no answer", {"--no-answer", at}},
        {"cable pulled", {"--silent-after", at}},
        {"device gone", {"--hang-up-at", at}},
    };
    for (const auto& c : cases) {
        ReadOut(c.faults);
        ExpectFirstRecords(DataBefore(*memory, position), c.what);
        ReadOut({});
        ExpectFirstRecords(Total(), std::string(c.what) + ", then a good line");
    }
}

// Faults for one readout of the random soak: isolated damage at random
// places, and now and then an end before the memory is through. Returns the
// number of records the readout must bring.
int RandomFaults(std::mt19937& random, int positions, const Memory& m, std::vector<std::string>* faults,
                 std::string* summary) {
    static const char* const damage[] = {"--bad-checksum", "--missing-byte", "--extra-byte", "--zero-frame", "--pause-in"};
    static const char* const endings[] = {"--no-answer", "--silent-after", "--hang-up-at"};
    int count = 4 + positions / 400;
    // Each place is damaged once: two kinds of damage on one answer can
    // cancel out (a frame of zeros whose checksum byte is then raised by one
    // sums right), which no checksum could catch and no line would do.
    std::vector<int> used;
    for (int i = 0; i < count; i++) {
        const char* kind = damage[random() % 5];
        int at = (int)(random() % positions);
        if (std::find(used.begin(), used.end(), at) != used.end()) continue;
        used.push_back(at);
        faults->insert(faults->end(), {kind, std::to_string(at)});
    }
    faults->insert(faults->end(), {"--pause-ms", "60", "--bad-checksum-run", std::to_string(random() % 40),
                                   "--bad-checksum-at", std::to_string(random() % positions)});
    *summary = std::to_string(count + 1) + " damaged answers";
    if (random() % 3 != 0) return (int)m.records.size();
    int end = (int)(random() % positions);
    const char* kind = endings[random() % 3];
    faults->insert(faults->end(), {kind, std::to_string(end)});
    *summary += std::string(", ") + kind + " " + std::to_string(end);
    return DataBefore(m, end);
}

TEST_F(Soak, ReadoutsOverARandomlyFaultyLine) {
    const int readouts = EnvNumber("ZEB_SOAK_READOUTS", 3, 1, 100000);
    const unsigned seed = (unsigned)EnvNumber("ZEB_SOAK_SEED", (int)(std::random_device()() & 0x7FFFFFFF), 0, 0x7FFFFFFF);
    std::printf("soak: %d readouts of %d records, ZEB_SOAK_SEED=%u\n", readouts, Total(), seed);
    // Every failure names the seed that repeats it, a failure inside a readout too.
    SCOPED_TRACE("repeat with ZEB_SOAK_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);
    for (int n = 1; n <= readouts; n++) {
        std::vector<std::string> faults;
        std::string summary;
        int expected = RandomFaults(random, Positions(), *memory, &faults, &summary);
        auto begin = std::chrono::steady_clock::now();
        ReadOut(faults);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("soak: readout %d: %s: %u of %d records in %.2f s\n", n, summary.c_str(), sampleStore.sampleCount,
                    Total(), seconds);
        std::fflush(stdout);
        ExpectFirstRecords(expected, "readout " + std::to_string(n) + " of seed " + std::to_string(seed));
        if (HasFatalFailure()) return;
    }
    ReadOut({});
    ExpectFirstRecords(Total(), "a good line after the soak");
}

}  // namespace
