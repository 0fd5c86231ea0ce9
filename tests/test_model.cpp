// The recording model: decoding of data records, the split into recordings,
// the limits of store and index, the channels' number formats, the figures of
// a recording and the Minimum / Maximum dialog.
#include "link/serial_link.h"
#include "model/format.h"
#include "model/stats.h"
#include "model/store.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "views/views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One data record by its fields; the checksum is filled in.
struct Record {
    // Written little-endian into bytes 0 to 3 of the frame. The tests read it back with
    // SampleTimeMs, and a recording's seconds figure follows its last sample's time: a lone sample
    // at 500 shows 0.500.
    uint32_t timeMs = 0;
    // In the cases below, 0x10, 0x20 and 0x30 make analog 2 a servo input shown in ms, and 0x40
    // and 0xC0 put the internal temperature on analog 3.
    uint8_t flags = 0;
    // A record whose tag differs from the previous record's opens a new recording. The tests
    // expect tag 0x08 to give recording number 2 and 0x28 to give 6.
    uint8_t tag = 0;
    // Only the low 12 bits reach rxVoltage, in hundredths of a volt: 0xF123 gives 291, shown as
    // 2.91, and 0x1000 gives 0.
    uint16_t rxWord = 0;
    int16_t voltage = 0;
    // Values up to 55536 are taken as they are, and higher ones count down from 65536. So 55537
    // gives -9999, shown as -99.99 A, and 65535 gives -1.
    uint16_t currentRaw = 0;
    // Values up to 50000 are taken 1:1, and above that in steps of 10. So 50001 gives 50010, and
    // 65535 gives 50000 + 15535 * 10 = 205350.
    uint16_t rpmRaw = 0;
    // The altitude is the raw word minus 45536, kept in 16 bits, in tenths of a metre. 45531 gives
    // -5, shown as -0.5; 0 wraps to 20000 (2000 m); 12767 gives 32767 and 12768 gives -32768.
    uint16_t altitudeRaw = 45536;  // 0.0 m
    // These are channels 5 to 7. A value of -1000 is the no-value marker, shown as "%", except in
    // the servo and internal-temperature modes.
    int16_t analog[3] = {0, 0, 0};
};

// The low byte comes first, as it does for every 16-bit field of the frame.
void Put16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

// Builds the frame in the shared frameBuffer, so each call overwrites the previous frame; Decoded
// and Append both go through it.
void LoadFrame(const Record& r) {
    uint8_t* f = frameBuffer;
    for (int i = 0; i < 4; i++) f[i] = (uint8_t)(r.timeMs >> (8 * i));
    f[4] = r.flags;
    f[5] = r.tag;
    Put16(f + 6, r.rxWord);
    Put16(f + 8, (uint16_t)r.voltage);
    Put16(f + 10, r.currentRaw);
    Put16(f + 12, r.rpmRaw);
    Put16(f + 14, r.altitudeRaw);
    for (int k = 0; k < 3; k++) Put16(f + 16 + 2 * k, (uint16_t)r.analog[k]);
    // The checksum must be taken last, after all field bytes are in place, so that it covers the
    // finished record.
    uint16_t sum = FrameChecksum(f);
    // Unlike the fields, the checksum is stored high byte first.
    f[22] = (uint8_t)(sum >> 8);
    f[23] = (uint8_t)sum;
}

// frameBuffer still holds this record's frame when the call returns, and the raw-bytes check in
// the Decode test relies on that.
Sample Decoded(const Record& r) {
    LoadFrame(r);
    Sample s;
    DecodeRecord(frameBuffer, s);
    return s;
}

AppendResult Append(const Record& r) {
    LoadFrame(r);
    return AppendSample(frameBuffer);
}

std::wstring ChannelText(const Sample& s, int channel) { return ChannelValueText(s, channel).text; }

std::wstring Text(HWindow dialog, int id) {
    wchar_t text[64];
    GetControlText(dialog, id, text, 64);
    return text;
}

// The store and the recording index are global and outlive each test. The store is created once
// with room for 3, then emptied by ResetStore before every test, along with the recorded boxes and
// the resize-failure hook.
class Model : public ::testing::Test {
protected:
    void SetUp() override {
        if (!sampleStore.samples) {
            ASSERT_TRUE(CreateStore(3));
        }
        ASSERT_TRUE(ResetStore());
        ClearRecordedMessageBoxes();
        FailStoreResizeAt(0);
    }
};

TEST(Decode, DerivedValuesFollowTheRecordLayout) {
    struct Case {
        const char* what;
        Record record;
        uint16_t rxVoltage;
        int32_t current;
        uint32_t rpm;
        int16_t altitude;
    };
    // Builds a record from the four raw words under test and leaves every other field at its
    // default.
    auto rec = [](uint16_t rx, uint16_t cur, uint16_t rpm, uint16_t alt) {
        Record r;
        r.rxWord = rx;
        r.currentRaw = cur;
        r.rpmRaw = rpm;
        r.altitudeRaw = alt;
        return r;
    };
    const Case cases[] = {
        {"rx high bits dropped, current top of positive range, rpm 1:1, 0 m", rec(0xF123, 55536, 50000, 45536), 291, 55536, 50000, 0},
        {"first negative current, rpm steps of 10, 2000 m", rec(0x0FFF, 55537, 50001, 0), 4095, -9999, 50010, 20000},
        {"-0.01 A, highest rpm, highest altitude", rec(0, 65535, 65535, 12767), 0, -1, 205350, 32767},
        {"zero current and rpm, lowest altitude", rec(0x1000, 0, 0, 12768), 0, 0, 0, -32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Sample s = Decoded(c.record);
        EXPECT_EQ(s.rxVoltage, c.rxVoltage);
        EXPECT_EQ(s.current, c.current);
        EXPECT_EQ(s.rpm, c.rpm);
        EXPECT_EQ(s.altitude, c.altitude);
        EXPECT_EQ(0, std::memcmp(s.raw, frameBuffer, RecordSize)) << "the record bytes are kept as received";
    }
}

TEST_F(Model, RecordingNumberChangesSplitTheStore) {
    // The return to 0x00 at the fifth record opens a third recording instead of joining the first.
    const uint8_t tags[] = {0x00, 0x00, 0x08, 0x08, 0x00};
    const AppendResult expected[] = {AppendNewRecording, AppendSameRecording, AppendNewRecording,
                                     AppendSameRecording, AppendNewRecording};
    for (int i = 0; i < 5; i++) {
        Record r;
        r.tag = tags[i];
        EXPECT_EQ(Append(r), expected[i]) << "record " << i;
    }
    // Closing writes one more index entry than there are recordings, equal to sampleCount (5). The
    // expected counts are the differences of neighbouring entries: 2 - 0 = 2 for recording 0 and 5
    // - 4 = 1 for recording 2.
    CloseRecordings();
    ASSERT_EQ(recordingIndex.recordingCount, 3);
    EXPECT_EQ(sampleStore.sampleCount, 5);
    const uint16_t first[] = {0, 2, 4, 5};
    for (int r = 0; r <= 3; r++) EXPECT_EQ(recordingIndex.firstSample[r], first[r]) << "entry " << r;
    EXPECT_EQ(RecordingSampleCount(0), 2);
    EXPECT_EQ(RecordingSampleCount(2), 1);
    EXPECT_EQ(RecordingNumber(1), 2u);
}

TEST_F(Model, EmptyReadoutClosesAnEmptyIndex) {
    Record r;
    Append(r);
    ASSERT_TRUE(ResetStore());
    // After the reset, the closed index holds only its end entry, 0.
    CloseRecordings();
    EXPECT_EQ(sampleStore.sampleCount, 0);
    EXPECT_EQ(recordingIndex.recordingCount, 0);
    EXPECT_EQ(recordingIndex.firstSample[0], 0);
    EXPECT_EQ(sampleStore.capacity, 1u) << "only the spare slot is left";
    // The first sample after a reset begins a recording even with the tag of the last one.
    EXPECT_EQ(Append(r), AppendNewRecording);
}

TEST_F(Model, StoreGrowsBySlotAndDecodingIntoTheSpareSlotTouchesNothing) {
    Record r;
    for (int i = 0; i < 4; i++) {
        r.timeMs = 100u * (unsigned)i;
        Append(r);
        // The capacity stays exactly one above the count. The slot at index sampleCount is the
        // spare, filled by decoding without appending.
        EXPECT_EQ(sampleStore.capacity, (uint32_t)sampleStore.sampleCount + 1);
    }
    CloseRecordings();
    Sample before[4];
    std::memcpy(before, sampleStore.samples, sizeof before);
    Record live;
    live.tag = 0x10;
    live.timeMs = 999999;
    LoadFrame(live);
    // Decodes straight into the spare slot, the same slot the live view's tests read through
    // Spare(). The count, the index and the four stored samples must stay as they were.
    DecodeRecord(frameBuffer, sampleStore.samples[sampleStore.sampleCount]);
    EXPECT_EQ(sampleStore.sampleCount, 4);
    EXPECT_EQ(recordingIndex.recordingCount, 1);
    EXPECT_EQ(0, std::memcmp(before, sampleStore.samples, sizeof before));
    EXPECT_EQ(SampleTimeMs(sampleStore.samples[4]), 999999u);
}

TEST_F(Model, RecordingTableNeverOverflows) {
    Record r;
    for (int i = 0; i < MaxRecordings; i++) {
        // Alternating tags 0 and 8 make every append open a new recording.
        r.tag = (uint8_t)((i % 2) * 8);
        ASSERT_EQ(Append(r), AppendNewRecording) << "recording " << i;
    }
    // The same tag only extends the last recording, so a full table still takes samples.
    EXPECT_EQ(Append(r), AppendSameRecording) << "the 249th recording may still grow";
    r.tag = 0x10;
    // A new tag needs another index entry and none is left. The store count stays at MaxRecordings
    // + 1.
    EXPECT_EQ(Append(r), AppendFull) << "a 250th recording has no place";
    CloseRecordings();
    EXPECT_EQ(recordingIndex.recordingCount, MaxRecordings);
    EXPECT_EQ(sampleStore.sampleCount, MaxRecordings + 1);
    EXPECT_EQ(recordingIndex.firstSample[MaxRecordings], MaxRecordings + 1);
}

TEST_F(Model, StoreHoldsAtMost65535Samples) {
    // Filled the short way: appending 65533 samples one by one only repeats
    // what the first two do, and costs minutes under the sanitizers.
    Record r;
    // One real append first, so the store has a recording that the later appends extend.
    Append(r);
    ASSERT_TRUE(ResizeStore(MaxSamples));
    // The count is set directly, and the samples in between are never read by this test.
    sampleStore.sampleCount = MaxSamples - 2;
    EXPECT_EQ(Append(r), AppendSameRecording);
    EXPECT_EQ(sampleStore.sampleCount, MaxSamples - 1);
    EXPECT_EQ(Append(r), AppendSameRecording);
    EXPECT_EQ(sampleStore.sampleCount, MaxSamples);
    EXPECT_EQ(sampleStore.capacity, (uint32_t)MaxSamples + 1) << "room for the spare slot";
    // At MaxSamples the store refuses even a sample for the current recording, and the count stays
    // unchanged.
    EXPECT_EQ(Append(r), AppendFull);
    EXPECT_EQ(sampleStore.sampleCount, MaxSamples);
}

// The store only says that it could not grow; the box is its caller's (the
// readout's test sees it there).
TEST_F(Model, FailedGrowthKeepsTheSpareSlotAndLeavesTheBoxToTheCaller) {
    Record r;
    Append(r);
    // Makes the next resize fail, so the append that needs to grow returns AppendFailed and the
    // count stays at 1.
    FailStoreResizeAt(1);
    EXPECT_EQ(Append(r), AppendFailed);
    EXPECT_EQ(sampleStore.sampleCount, 1);
    // The spare slot survives the failed growth: the capacity is still above the count.
    EXPECT_GE(sampleStore.capacity, 2u);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    EXPECT_EQ(Append(r), AppendSameRecording) << "the next resize works again";
}

TEST(Format, ChannelTexts) {
    struct Case {
        const char* what;
        int channel;
        Record record;
        const wchar_t* text;
    };
    // Each record keeps its defaults apart from the fields set below it.
    Record rx, neg, alt, rpm, servo, plain, noValue, servoNoValue, internal, a3NoValue, a1NoValue, volt;
    rx.rxWord = 291;
    neg.currentRaw = 55537;
    alt.altitudeRaw = 45531;  // -5
    rpm.rpmRaw = 12345;
    servo.flags = 0x10;
    servo.analog[1] = 1500;
    plain.analog[1] = 1500;
    noValue.analog[1] = -1000;
    servoNoValue.flags = 0x20;
    servoNoValue.analog[1] = -1000;
    internal.flags = 0x40;
    internal.analog[2] = -1000;
    a3NoValue.flags = 0x30;  // servo mode does not touch analog 3
    a3NoValue.analog[2] = -1000;
    a1NoValue.flags = 0xF0;  // nor the modes analog 1
    a1NoValue.analog[0] = -1000;
    volt.voltage = -1234;
    // Channels 0 to 7 are rx voltage, voltage, current, rpm, altitude and analog 1 to 3. Analog 2
    // with value 1500 shows as thousandths (1.500) in servo mode and as tenths (150.0) without it.
    const Case cases[] = {
        {"receiver voltage", 0, rx, L"2.91"},
        {"negative voltage", 1, volt, L"-12.34"},
        {"negative current", 2, neg, L"-99.99"},
        {"rpm in eight columns", 3, rpm, L"   12345"},
        {"negative altitude", 4, alt, L"-0.5"},
        {"servo pulse in ms", 6, servo, L"1.500"},
        {"analog 2 in tenths", 6, plain, L"150.0"},
        {"no value", 6, noValue, L"%"},
        {"servo has no marker", 6, servoNoValue, L"-1.000"},
        {"internal temperature has no marker", 7, internal, L"-100.0"},
        {"analog 3 marker", 7, a3NoValue, L"%"},
        {"analog 1 marker", 5, a1NoValue, L"%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ChannelText(Decoded(c.record), c.channel), c.text);
    }
    // With digits d, FormatScaled shows value / 10^(d+1) with d+1 decimals, then the unit after a
    // space. So 1500 with 2 gives 1.500, -0.4 with 0 gives -0.04, shown as 0.0, and -0.5001 with 1
    // gives -0.005001, shown as -0.01.
    wchar_t text[FormatCapacity];
    FormatUnsigned(text, FormatCapacity, 12345, L"(UpM)");
    EXPECT_STREQ(text, L"   12345 (UpM)");
    FormatScaled(text, FormatCapacity, 1500.0f, 2, L"(ms)");
    EXPECT_STREQ(text, L"1.500 (ms)");
    // A value that rounds to zero shows no minus; one that does not keeps it.
    FormatScaled(text, FormatCapacity, -0.4f, 0, L"(A)");
    EXPECT_STREQ(text, L"0.0 (A)");
    FormatScaled(text, FormatCapacity, -0.4f, 1, nullptr);
    EXPECT_STREQ(text, L"0.00");
    FormatScaled(text, FormatCapacity, -0.5001f, 1, nullptr);
    EXPECT_STREQ(text, L"-0.01");
}

// The capacity is in tenths of mAh: mean raw current times the last sample's time, divided by
// 36000. Here (100+200+300)/3 = 200, and 200 * 3600000 / 36000 = 20000, shown as 2000.0. The
// single sample uses its own time: 250 * 7200 / 36000 = 50.
TEST_F(Model, CapacityIsMeanCurrentTimesDuration) {
    const uint16_t currents[] = {100, 200, 300};
    const uint32_t times[] = {0, 1800000, 3600000};
    for (int i = 0; i < 3; i++) {
        Record r;
        r.currentRaw = currents[i];
        r.timeMs = times[i];
        Append(r);
    }
    Record single;
    single.tag = 0x08;
    single.currentRaw = 250;
    single.timeMs = 7200;
    Append(single);
    CloseRecordings();
    wchar_t text[FormatCapacity];
    FormatScaled(text, FormatCapacity, RecordingCapacity(0), 0, nullptr);
    EXPECT_STREQ(text, L"2000.0") << "2 A for one hour";
    EXPECT_FLOAT_EQ(RecordingCapacity(1), 250.0f * 7200.0f / 36000.0f);
}

// Minima and maxima are taken field by field, so lo and hi mix records: the rpm minimum comes from
// a and c, the current minimum from a.
TEST_F(Model, MinimaAndMaximaFollowEachFieldsType) {
    Record a, b, c;
    a.flags = b.flags = c.flags = 0x10;  // analog 2 is a servo input
    a.rpmRaw = 51500;                    // 65000 rpm
    b.rpmRaw = 65000;                    // 200000 rpm
    c.rpmRaw = 51500;
    // The raw value 65036 decodes to -500. Comparing the decoded signed value makes it the
    // minimum, although its raw word is the largest.
    a.currentRaw = (uint16_t)(65536 - 500);
    b.currentRaw = 300;
    a.voltage = -20;
    b.voltage = 1200;
    a.analog[1] = 1500;
    b.analog[1] = -1000;
    a.rxWord = c.rxWord = 500;
    b.rxWord = 0xF100;  // 256 after masking
    Append(a);
    Append(b);
    Append(c);
    CloseRecordings();
    // Fills recordingStats for recording 0, the only recording, since all three records share tag
    // 0.
    ComputeRecordingStats(0);
    const Sample& lo = recordingStats.minSample;
    const Sample& hi = recordingStats.maxSample;
    EXPECT_EQ(lo.rpm, 65000u);
    EXPECT_EQ(hi.rpm, 200000u);
    EXPECT_EQ(lo.current, -500);
    EXPECT_EQ(hi.current, 300);
    EXPECT_EQ(SampleVoltage(lo), -20);
    EXPECT_EQ(SampleVoltage(hi), 1200);
    EXPECT_EQ(lo.rxVoltage, 256);
    EXPECT_EQ(hi.rxVoltage, 500);
    EXPECT_EQ(ChannelText(lo, 6), L"-1.000") << "servo minimum is shown as a number";
    EXPECT_EQ(ChannelText(hi, 6), L"1.500");
}

// The dialog of the Min/Max view, opened on three recordings.
class MinMaxDialog : public Model {
protected:
    HWindow dialog = nullptr;
    void SetUp() override {
        Model::SetUp();
        // One Record is reused, so fields carry over: current 1000 stays in all three recordings,
        // and rpm 4000 reaches the third.
        Record r;
        r.tag = 0x28;  // recording number 6
        r.currentRaw = 1000;
        r.timeMs = 36000;
        Append(r);
        r.tag = 0x00;
        r.rpmRaw = 3000;
        r.timeMs = 1000;
        Append(r);
        r.rpmRaw = 4000;
        r.timeMs = 2000;
        Append(r);
        // Tag 0x08 differs from 0x00, so this record opens the third recording.
        r.tag = 0x08;
        r.flags = 0xC0;  // internal temperature
        r.analog[2] = 215;
        r.timeMs = 500;
        Append(r);
        CloseRecordings();
        // The dialog is opened after CloseRecordings, so it sees all three recordings.
        dialog = OpenDialogForTest(&minMaxDialogTemplate, nullptr, MinMaxDialogProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override { CloseTestDialog(dialog); }
};

TEST_F(MinMaxDialog, OpensOnTheLastRecordingAndFollowsTheTabs) {
    ASSERT_EQ(TabCount(dialog, MinMaxTabs), 3);
    wchar_t tab[32];
    TabText(dialog, MinMaxTabs, 0, tab, 32);
    EXPECT_STREQ(tab, L" Aufz.Nr   6 ");
    // The dialog opens on the last tab, index 2.
    EXPECT_EQ(TabSelection(dialog, MinMaxTabs), 2);
    // The sample count is shown right-aligned in eight columns, and the seconds come from the lone
    // sample's time of 500 ms.
    EXPECT_EQ(Text(dialog, MinMaxFigures), L"       1");
    EXPECT_EQ(Text(dialog, MinMaxFigures + 1), L"0.500");
    EXPECT_EQ(Text(dialog, MinMaxFirstLabel + 2), L"Temp. Intern (°C)");
    // The raw value 215 is in tenths: 21.5.
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + 7), L"21.5");
    EXPECT_EQ(Text(dialog, MinMaxFirstLabel), L"Temp. (°C)") << "analog-1 mode 0";

    SelectTab(dialog, MinMaxTabs, 1);
    EXPECT_EQ(Text(dialog, MinMaxFigures), L"       2");
    EXPECT_EQ(Text(dialog, MinMaxFigures + 1), L"2.000");
    // 1000 hundredths of an ampere * 2000 ms / 36000 gives 55.6 tenths of mAh, shown as 5.6.
    EXPECT_EQ(Text(dialog, MinMaxFigures + 2), L"5.6") << "10 A for 2 s";
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + 3), L"    3000");
    EXPECT_EQ(Text(dialog, MinMaxFirstMaximum + 3), L"    4000");
    EXPECT_NE(Text(dialog, MinMaxFirstLabel + 2), L"Temp. Intern (°C)") << "labels follow the recording's flags";
    // The raw analog 3 value 0 with flags 0 shows as 0.0.
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + 7), L"0.0");

    // Command 1 ends the dialog with result 0.
    SendMessageTo(dialog, MsgCommand, 1, 0);
    intptr_t result = -1;
    EXPECT_TRUE(DialogHasEnded(dialog, &result));
    EXPECT_EQ(result, 0);
}

// What zeb-cli prints is what the dialog shows, row by row and tab by tab.
TEST_F(MinMaxDialog, RowsAndFiguresAsTextMatchTheControls) {
    for (uint8_t r = 0; r < recordingIndex.recordingCount; r++) {
        SCOPED_TRACE(r);
        SelectTab(dialog, MinMaxTabs, r);
        RecordingFigures figures = RecordingFiguresText(r);
        EXPECT_EQ(Text(dialog, MinMaxFigures), figures.samples.text);
        EXPECT_EQ(Text(dialog, MinMaxFigures + 1), figures.seconds.text);
        EXPECT_EQ(Text(dialog, MinMaxFigures + 2), figures.capacity.text);
        MinMaxRow rows[ChannelCount];
        MinMaxRows(r, rows);
        for (int c = 0; c < ChannelCount; c++) {
            // Label controls exist only for the analog channels 5 to 7, numbered from
            // MinMaxFirstLabel.
            if (c >= 5) {
                EXPECT_EQ(Text(dialog, MinMaxFirstLabel + c - 5), rows[c].label) << "channel " << c;
            }
            EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + c), rows[c].minimum.text) << "channel " << c;
            EXPECT_EQ(Text(dialog, MinMaxFirstMaximum + c), rows[c].maximum.text) << "channel " << c;
        }
        wchar_t tab[FormatCapacity];
        TabText(dialog, MinMaxTabs, r, tab, FormatCapacity);
        EXPECT_EQ(std::wstring(tab), RecordingTabText(r).text);
    }
    // LabelTable gives the short label and LabelLive the long one for the same channel.
    EXPECT_STREQ(ChannelLabel(0, LabelTable, 0, 0), L"RX-Spg (V)");
    EXPECT_STREQ(ChannelLabel(0, LabelLive, 0, 0), L"RX-Spannung (V)");
}

TEST_F(MinMaxDialog, ChannelMaskPicksControlsInOrder) {
    const Sample& s = sampleStore.samples[3];
    SetControlText(dialog, MinMaxFirstMinimum + 1, L"untouched");
    // Bit k of the mask picks channel k. The controls are filled in order from the first id, one
    // for each set bit only, so 0x80 puts channel 7 in the first control and leaves the second as
    // it was.
    ShowChannelValues(dialog, MinMaxFirstMinimum, s, 0x80);
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum), L"21.5");
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + 1), L"untouched");
    // Mask 0x0C picks channels 2 and 3: current 1000 shows as 10.00 and rpm as 3000 in eight
    // columns.
    ShowChannelValues(dialog, MinMaxFirstMinimum, sampleStore.samples[1], 0x0C);
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum), L"10.00");
    EXPECT_EQ(Text(dialog, MinMaxFirstMinimum + 1), L"    3000");
}

TEST_F(MinMaxDialog, NoRecordingsLeaveAnEmptyTabControl) {
    ASSERT_TRUE(ResetStore());
    CloseRecordings();
    // Refilling with selection -1 on an empty index leaves the tab control with no tabs.
    FillRecordingTabs(dialog, MinMaxTabs, -1);
    EXPECT_EQ(TabCount(dialog, MinMaxTabs), 0);
    // A dialog opened on an empty index shows no tabs and empty figures.
    HWindow empty = OpenDialogForTest(&minMaxDialogTemplate, nullptr, MinMaxDialogProc, 0);
    EXPECT_EQ(TabCount(empty, MinMaxTabs), 0);
    EXPECT_EQ(Text(empty, MinMaxFigures), L"");
    CloseTestDialog(empty);
}

}  // namespace
