// The logger's commands against zeb-sim: the status text, the frames of the
// settings write and the memory clear byte for byte as the logger received
// them, their acknowledgements, and "UniLog Start"/"UniLog Stop".
#include "link/commands.h"
#include "link/serial_link.h"
#include "platform/testing.h"
#include "settings/settings.h"
#include "tests/support/sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

// Holds the captured status line; it is global because the sink is a bare function pointer with no
// context argument.
std::wstring statusText;

// Keeps only the last text and ignores the window and the int, so each check clears it first.
void CaptureStatus(HWindow, int, const wchar_t* text) { statusText = text; }

class Commands : public ::testing::Test {
protected:
    SimRun sim;
    // Clears the capture and any recorded message boxes so nothing from an earlier test is
    // checked; with two tries a silent logger costs two "54" handshakes.
    void SetUp() override {
        SetStatusSink(CaptureStatus);
        statusText.clear();
        ClearRecordedMessageBoxes();
        UseLinkTiming(20, 2);
    }
    // Also runs when a failed ASSERT ends a test before its own StopSim.
    void TearDown() override {
        StopSim(sim);
        SetStatusSink(nullptr);
    }
};

struct StatusCase {
    std::vector<std::string> options;
    const wchar_t* text;
};

TEST_F(Commands, StatusTextFromTheReply) {
    // Totals 129 and 130 straddle the step from 0% to 1%, and 65535 shows the percentage is not
    // capped at 100. With byte 9 set, even 25900 shows 0%. The firmware byte reads as hundredths,
    // so 7 gives v0.07 and 255 gives v2.55. The serial spans 0 to 65535.
    const StatusCase cases[] = {
        {{"--status-total", "129"}, L"Speicher 0% Firmware v1.05 (SN4711)"},
        {{"--status-total", "130"}, L"Speicher 1% Firmware v1.05 (SN4711)"},
        {{"--status-total", "25900"}, L"Speicher 100% Firmware v1.05 (SN4711)"},
        {{"--status-total", "65535"}, L"Speicher 253% Firmware v1.05 (SN4711)"},
        {{"--status-total", "25900", "--status-byte9"}, L"Speicher 0% Firmware v1.05 (SN4711)"},
        {{"--records", "0", "--firmware", "7", "--serial", "65535"}, L"Speicher 0% Firmware v0.07 (SN65535)"},
        {{"--records", "0", "--firmware", "255", "--serial", "0"}, L"Speicher 0% Firmware v2.55 (SN0)"},
    };
    // Each case starts and stops its own sim inside the loop, so options never carry over.
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        ASSERT_TRUE(StartSim(sim, c.options));
        statusText.clear();
        EXPECT_TRUE(QueryStatus(nullptr, 1));
        EXPECT_EQ(statusText, c.text);
        StopSim(sim);
    }
}

// Byte 9 changes only the shown percentage: the raw total at offset 6 stays 1234, and the settings
// come back in the order given to --settings.
TEST_F(Commands, StatusReplyKeepsTheRecordTotalWhenByte9IsSet) {
    ASSERT_TRUE(StartSim(sim, {"--status-total", "1234", "--status-byte9", "--settings", "3,4,0x85,0x8F,0x96,2,1"}));
    ASSERT_TRUE(QueryStatus(nullptr, 1));
    EXPECT_EQ(ReadBigEndian16(6), 1234);
    LoggerSettings s = SettingsFromStatusReply();
    EXPECT_EQ(s.storageRate, 3);
    EXPECT_EQ(s.bladeCount, 4);
    EXPECT_EQ(s.autoCurrent, 0x85);
    EXPECT_EQ(s.rxStart, 0x8F);
    EXPECT_EQ(s.autoTime, 0x96);
    EXPECT_EQ(s.currentSensor, 2);
    EXPECT_EQ(s.a1Mode, 1);
}

TEST_F(Commands, EveryCommandBeginsWithAHandshake) {
    ASSERT_TRUE(StartSim(sim));
    ASSERT_TRUE(QueryStatus(nullptr, 1));
    ASSERT_TRUE(SendClearMemory(nullptr, 1));
    // A frame is C0 03, a command byte (01 status, 03 clear), zero padding and a last byte equal
    // to the low byte of the sum after C0: 03+01 gives 04 and 03+03 gives 06.
    EXPECT_EQ(SimRequests(sim, 4),
              (std::vector<std::string>{"54", "C0 03 01 00 00 00 00 00 00 00 00 00 00 00 04",
                                        "54", "C0 03 03 00 00 00 00 00 00 00 00 00 00 00 06"}));
    EXPECT_EQ(statusText, L"Löschinfo im UniLog gesetzt.");
}

struct WriteCase {
    LoggerSettings settings;
    const char* frame;
};

TEST_F(Commands, SettingsFramesByteForByte) {
    // The seven settings fill bytes 3 to 9 in field order. For the second case,
    // 03+02+07+63+FD+93+F8+03+03 = 0x2FD, so the last byte is FD. The third case sums to 0x287,
    // giving 87.
    const WriteCase cases[] = {
        {{2, 2, 0, 0, 0, 0, 0}, "C0 03 02 02 02 00 00 00 00 00 00 00 00 00 09"},
        {{7, 99, 0xFD, 0x93, 0xF8, 3, 3}, "C0 03 02 07 63 FD 93 F8 03 03 00 00 00 00 FD"},
        {{0, 255, 0x80, 0x80, 0x80, 1, 2}, "C0 03 02 00 FF 80 80 80 01 02 00 00 00 00 87"},
    };
    ASSERT_TRUE(StartSim(sim));
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.frame);
        // Cleared per case so SimRequests sees only this write's handshake and frame.
        ClearSimRequests(sim);
        statusText.clear();
        EXPECT_TRUE(SendSettings(nullptr, 1, c.settings));
        EXPECT_EQ(statusText, L"Einstellungen gesetzt.");
        EXPECT_EQ(SimRequests(sim, 2), (std::vector<std::string>{"54", c.frame}));
    }
    // The logger now reports what was written.
    ASSERT_TRUE(QueryStatus(nullptr, 1));
    // The last case written was {0, 255, ..., 1, 2}, so these are its values.
    EXPECT_EQ(SettingsFromStatusReply().a1Mode, 2);
    EXPECT_EQ(SettingsFromStatusReply().bladeCount, 255);
}

struct AckCase {
    const char* name;
    std::vector<std::string> options;
    bool clear;
    bool done;
    const wchar_t* text;
    LinkFailure failure;
};

TEST_F(Commands, AcknowledgementsOfWriteAndClear) {
    // A refused settings write and a refused clear report different texts. One byte too many
    // counts as no answer, just as a missing byte does.
    const AckCase cases[] = {
        {"settings refused", {"--ack-byte", "0x15"}, false, false, L"Übertragungsfehler!", LinkRefused},
        {"clear refused", {"--ack-byte", "0x6B"}, true, false, L"Fehler bei Löschung!", LinkRefused},
        {"settings, two bytes back", {"--extra-byte", "ack"}, false, false, L"Keine Antwort!", LinkNoAnswer},
        {"clear, no answer", {"--missing-byte", "ack"}, true, false, L"Keine Antwort!", LinkNoAnswer},
        {"clear, logger not ready", {"--answer-w"}, true, false, L"UniLog nicht bereit!", LinkNotReady},
        {"clear acknowledged", {}, true, true, L"Löschinfo im UniLog gesetzt.", LinkOk},
    };
    for (const AckCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartSim(sim, c.options));
        statusText.clear();
        // Uses the same settings as the first frame case.
        bool done = c.clear ? SendClearMemory(nullptr, 1) : SendSettings(nullptr, 1, LoggerSettings{2, 2, 0, 0, 0, 0, 0});
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(statusText, c.text);
        EXPECT_EQ(LastLinkFailure(), c.failure);
        StopSim(sim);
    }
}

TEST_F(Commands, StartAndStopSendTheirLetterAfterAHandshake) {
    ASSERT_TRUE(StartSim(sim));
    SendCommandLetter(nullptr, LetterStart);
    SendCommandLetter(nullptr, LetterStop);
    // No checksum frame follows: after the handshake the letter itself is the request, 53 for
    // start and 73 for stop.
    EXPECT_EQ(SimRequests(sim, 4), (std::vector<std::string>{"54", "53", "54", "73"}));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(Commands, StartWithoutLoggerTellsSoAfterAllTries) {
    ASSERT_TRUE(StartSim(sim, {"--silent"}));
    UseLinkTiming(10, 2);
    auto start = std::chrono::steady_clock::now();
    SendCommandLetter(nullptr, LetterStart);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(ms, 2 * 26 * 10) << "two tries of a full read and a wait each";
    EXPECT_EQ(SimRequests(sim), (std::vector<std::string>{"54", "54"}));
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Kommando konnte nicht\ngesendet werden!");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
    EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconExclamation));
    EXPECT_EQ(statusText, L"") << "the letter commands have no status line";
}

TEST_F(Commands, StopWithoutPortTellsSo) {
    // The port name maps to a path that cannot be opened, so the stop fails and a message box
    // reports it.
    SerialOverridePort(L"COM2:", "/nonexistent/zeb-port");
    std::wcscpy(appSettings.comPort, L"COM2:");
    SendCommandLetter(nullptr, LetterStop);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
}

}  // namespace
