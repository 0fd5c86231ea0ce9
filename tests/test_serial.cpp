// The serial port and the logger link over real pseudo-terminals with zeb-sim
// on the other end: the handshake outcomes, the time-out rules as measured
// on the line, the reply checks, exclusive use and the failure texts.
#include "link/commands.h"
#include "link/dialogs.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/blocked_wait.h"
#include "platform/serial.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "settings/settings.h"
#include "tests/support/sim.h"
#include "tests/support/views_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#else
#include <cstdlib>
#include <fstream>
#include <windows.h>
#endif

namespace {

std::wstring statusText;
int statusWrites = 0;

void CaptureStatus(HWindow, int, const wchar_t* text) {
    statusText = text;
    statusWrites++;
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

size_t CountOf(const std::vector<std::string>& requests, const std::string& request) {
    size_t n = 0;
    for (const std::string& r : requests) n += r == request;
    return n;
}

const char* const StatusFrame = "C0 03 01 00 00 00 00 00 00 00 00 00 00 00 04";

class Link : public ::testing::Test {
protected:
    SimRun sim;
    void SetUp() override {
        SetStatusSink(CaptureStatus);
        statusText.clear();
        statusWrites = 0;
        UseLinkTiming(20, 2);
    }
    void TearDown() override {
        StopSim(sim);
        SetStatusSink(nullptr);
    }
};

// ---------------------------------------------------------------------------
// Handshake

struct HandshakeCase {
    const char* name;
    std::vector<std::string> options;
    uint8_t tryOuts;
    uint8_t bufferBefore;     // frame buffer byte 0 before the call
    bool connected;
    const wchar_t* text;      // status line afterwards ("" when untouched)
    LinkFailure failure;      // as the link reports it
    size_t handshakes;        // 'T' the logger received
    double minIntervals;      // least time taken, in time-outs
};

TEST_F(Link, HandshakeOutcomes) {
    const HandshakeCase cases[] = {
        {"found", {}, 3, 0, true, L"", LinkOk, 1, 1},
        {"not ready every time", {"--answer-w"}, 3, 0, false, L"UniLog nicht bereit!", LinkNotReady, 3, 6},
        {"not ready, then found", {"--answer-w-first", "2"}, 3, 0, true, L"", LinkOk, 3, 5},
        {"silent logger", {"--silent"}, 2, 0, false, L"Kein UniLog gefunden!", LinkNotFound, 2, 52},
        {"F plus a further byte", {"--extra-byte", "handshake"}, 2, 0, false, L"Kein UniLog gefunden!", LinkNotFound, 2, 4},
        {"no tries, last byte W", {}, 0, 'W', false, L"UniLog nicht bereit!", LinkNotReady, 0, 0},
        {"no tries, last byte F", {}, 0, 'F', false, L"Kein UniLog gefunden!", LinkNotFound, 0, 0},
    };
    for (const HandshakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartSim(sim, c.options));
        UseLinkTiming(20, c.tryOuts);
        statusText.clear();
        frameBuffer[0] = c.bufferBefore;
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ConnectLogger(nullptr, 1), c.connected);
        double ms = MsSince(start);
        EXPECT_EQ(statusText, c.text);
        EXPECT_EQ(LastLinkFailure(), c.failure);
        EXPECT_TRUE(serialPort.handle != nullptr) << "a failed handshake leaves the port open";
        EXPECT_EQ(CountOf(SimRequests(sim), "54"), c.handshakes);
        EXPECT_GE(ms, c.minIntervals * 20 - 1);
        // Far below the next step up: one more try or a read's full time-out.
        EXPECT_LT(ms, (c.minIntervals + 20) * 20);
        StopSim(sim);
    }
}

// The user's way out, as every backend with input gives it while the link
// waits: Escape, OK or the close button, once, when the link first serves
// the interface after the operation began.
bool wayOutGiven = false;
void GiveWayOutOnce() {
    if (wayOutGiven) return;
    wayOutGiven = true;
    RequestBlockedWaitStop();
}

// Every operation that handshakes, started as the user starts it; its dialog
// (nullptr for the menu's letters) is opened on the headless backend.
struct StoppedOperation {
    const char* name;
    const DialogTemplate* tpl;
    WindowProc proc;
    int button;    // pressed in the dialog; 0: none (the setup dialog asks when shown)
    int statusId;  // its status line
    uint8_t letter;  // a letter of the menu instead of a dialog
};

std::wstring ControlText(HWindow dialog, int id) {
    wchar_t text[128] = L"";
    GetControlText(dialog, id, text, 128);
    return text;
}

// A silent logger kept the handshake trying for up to a minute with nothing
// to press: a way out ends the tries after the one under way, the operation
// ends as after its last try, and a second way out closes the dialog.
TEST(HandshakeStop, EveryOperationEndsAfterTheTryUnderWay) {
    const StoppedOperation operations[] = {
        {"Daten einlesen", &readoutDialogTemplate, ReadoutDialogProc, ReadoutReadButton, ReadoutStatusId, 0},
        {"UniLog Setup", &setupDialogTemplate, SetupDialogProc, 0, SetupStatus, 0},
        {"Live Start", &liveDialogTemplate, LiveDialogProc, LiveButton, LiveStatus, 0},
        {"UniLog Start", nullptr, nullptr, 0, 0, LetterStart},
        {"UniLog Stop", nullptr, nullptr, 0, 0, LetterStop},
    };
    SimRun sim;
    LoadSettings();
    StartStore();
    AppendRecording(1, 5, [](int, RecordValues&) {});
    SetBlockedWaitHook(GiveWayOutOnce);
    for (const StoppedOperation& op : operations) {
        SCOPED_TRACE(op.name);
        ASSERT_TRUE(StartSim(sim, {"--silent"}));
        UseLinkTiming(20, 5);
        ClearRecordedMessageBoxes();
        wayOutGiven = false;
        HWindow dialog = nullptr;
        if (op.letter) {
            SendCommandLetter(nullptr, op.letter);
        } else {
            dialog = OpenDialogForTest(op.tpl, nullptr, op.proc, 0);
            ASSERT_NE(dialog, nullptr);
            if (op.button) TapControl(dialog, op.button);
        }
        EXPECT_TRUE(wayOutGiven);
        EXPECT_EQ(SimRequests(sim), std::vector<std::string>{"54"}) << "no try after the one under way";
        EXPECT_EQ(LastLinkFailure(), LinkNotFound);
        EXPECT_FALSE(BlockedWaitStopAccepted()) << "the stop is not kept beyond the tries";
        if (op.letter) {
            ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
            EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Kommando konnte nicht\ngesendet werden!");
        } else {
            EXPECT_EQ(ControlText(dialog, op.statusId), L"Kein UniLog gefunden!");
            EXPECT_TRUE(RecordedMessageBoxes().empty());
            EXPECT_EQ(sampleStore.sampleCount, 5) << "the recordings in memory stay";
            EXPECT_FALSE(DialogHasEnded(dialog, nullptr)) << "the way out was taken as the stop";
            if (op.proc == LiveDialogProc) {
                EXPECT_FALSE(TimerRunning(dialog, 1));
                EXPECT_EQ(ControlText(dialog, LiveButton), L"Start");
            }
            PressKey(dialog, KeyEscape);
            EXPECT_TRUE(DialogHasEnded(dialog, nullptr)) << "the second Escape closes the dialog";
            CloseTestDialog(dialog);
        }
        StopSim(sim);
    }

    // A logger that answers the try under way: the operation goes on as if
    // nothing had been pressed.
    ASSERT_TRUE(StartSim(sim));
    wayOutGiven = false;
    HWindow live = OpenDialogForTest(&liveDialogTemplate, nullptr, LiveDialogProc, 0);
    TapControl(live, LiveButton);
    EXPECT_TRUE(wayOutGiven);
    EXPECT_TRUE(TimerRunning(live, 1));
    EXPECT_EQ(ControlText(live, LiveButton), L"Stop");
    Finish(live);
    SetBlockedWaitHook(nullptr);
    StopSim(sim);
}

// The way out, given a little after the first try has begun to wait for
// its answer; when it came is kept for the test.
std::chrono::steady_clock::time_point firstServe, wayOutAt;
bool serving = false;
void GiveWayOutShortlyAfterTheTryBegins() {
    auto now = std::chrono::steady_clock::now();
    if (!serving) {
        serving = true;
        firstServe = now;
    } else if (!wayOutGiven && now - firstServe >= std::chrono::milliseconds(100)) {
        wayOutGiven = true;
        wayOutAt = now;
        RequestBlockedWaitStop();
    }
}

// A try's read waits for a whole frame's worth of time-outs: against a
// silent logger that is 10 s with 400 ms, and the stop must not wait for it.
// Once the logger has answered, the readout keeps its stop between records.
TEST(HandshakeStop, CutsTheReadOfTheTryUnderWayShort) {
    const uint16_t timeOutMs = 400;
    const double readLimitMs = (FrameSize + 1) * timeOutMs;  // as the try's read waits by itself
    SimRun sim;
    LoadSettings();
    StartStore();
    ASSERT_TRUE(StartSim(sim, {"--silent"}));
    UseLinkTiming(timeOutMs, 3);
    serving = wayOutGiven = false;
    SetBlockedWaitHook(GiveWayOutShortlyAfterTheTryBegins);
    HWindow dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    auto start = std::chrono::steady_clock::now();
    TapControl(dialog, ReadoutReadButton);
    double ms = MsSince(start);
    SetBlockedWaitHook(nullptr);
    ASSERT_TRUE(wayOutGiven);
    double wayOutMs = std::chrono::duration<double, std::milli>(wayOutAt - start).count();
    EXPECT_LT(wayOutMs, readLimitMs / 4)
        << "the way out came while the first read waited";
    EXPECT_LT(ms, readLimitMs / 2) << "the read ran to its own end";
    EXPECT_EQ(ControlText(dialog, ReadoutStatusId), L"Kein UniLog gefunden!");
    EXPECT_EQ(SimRequests(sim), std::vector<std::string>{"54"});
    EXPECT_FALSE(BlockedWaitStopAccepted());
    EXPECT_FALSE(BlockedWaitCut()) << "later waits run to their end";
    Finish(dialog);
    StopSim(sim);
}

// A logger that answers later than one time-out after the stop: the stop
// cuts the read, the answer comes to a line nobody reads, and the next
// handshake must not take it for its own answer.
TEST_F(Link, LateAnswerToACutTryIsNotTakenForTheNext) {
    ASSERT_TRUE(StartSim(sim, {"--delay-ms", "600"}));
    UseLinkTiming(400, 3);
    for (int operation = 0; operation < 2; operation++) {
        SCOPED_TRACE(operation);
        statusText.clear();
        wayOutGiven = false;
        SetBlockedWaitHook(GiveWayOutOnce);
        EXPECT_FALSE(ConnectLogger(nullptr, 1)) << "the late answer to the cut try was taken for this one's";
        SetBlockedWaitHook(nullptr);
        EXPECT_EQ(statusText, L"Kein UniLog gefunden!");
        SleepMs(400);  // the late 'F' arrives meanwhile
    }
    EXPECT_EQ(CountOf(SimRequests(sim), "54"), 2u) << "one try each";
}

TEST_F(Link, OpenedPortIsNotConfiguredAgainAndClosingTakesNewSettings) {
    ASSERT_TRUE(StartSim(sim));
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    // New name and time-out: an open port keeps its device and time-outs.
    SerialOverridePort(L"COM1:", "/nonexistent/zeb-port");
    UseLinkTiming(300, 2);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(ConnectLogger(nullptr, 1));
    EXPECT_LT(MsSince(start), 250) << "the 'F' came back after the old interval of 20 ms, not 300";
    EXPECT_EQ(CountOf(SimRequests(sim), "54"), 2u);

    ClosePort();
    EXPECT_TRUE(serialPort.handle == nullptr);
    ClosePort();  // closing a closed port does nothing
    EXPECT_TRUE(serialPort.handle == nullptr);
    EXPECT_FALSE(ConnectLogger(nullptr, 1));
    EXPECT_EQ(statusText, L"ComPort-Open Fehler!");
    EXPECT_EQ(LastLinkFailure(), LinkNoPort);
    EXPECT_TRUE(serialPort.handle == nullptr);

    SerialOverridePort(L"COM1:", sim.device.c_str());
    EXPECT_TRUE(ConnectLogger(nullptr, 1));
}

TEST_F(Link, PortThatIsNoSerialDeviceFailsItsLineSettingsAndIsClosed) {
#ifdef _WIN32
    SerialOverridePort(L"COM2:", "NUL");
#else
    SerialOverridePort(L"COM2:", "/dev/null");
#endif
    std::wcscpy(appSettings.comPort, L"COM2:");
    EXPECT_FALSE(ConnectLogger(nullptr, 1));
    EXPECT_EQ(statusText, L"ComPort-DCB Fehler!");
    EXPECT_EQ(LastLinkFailure(), LinkLineFailed);
    EXPECT_TRUE(serialPort.handle == nullptr);
}

#ifdef _WIN32
// Both settings of the time-outs while the port opens are refused: the open
// goes on, and the logger is reached.
TEST_F(Link, RefusedTimeOutsDoNotFailTheOpen) {
    ASSERT_TRUE(StartSim(sim));
    SerialRefuseTimeouts(2);
    EXPECT_TRUE(ConnectLogger(nullptr, 1));
    SerialRefuseTimeouts(0);
    EXPECT_EQ(statusText, L"");
    EXPECT_EQ(LastLinkFailure(), LinkOk);
}
#endif

// Rights on a device are POSIX's (the group dialout); on Windows a COM port
// that refuses to open is one that another program holds (busy).
#ifndef _WIN32
TEST_F(Link, PortWithoutPermissionSaysSo) {
    ASSERT_TRUE(StartSim(sim));
    // Root may open anything: test as nobody then. Otherwise the device is
    // ours and we take our own rights away.
    bool root = geteuid() == 0;
    if (root) ASSERT_EQ(seteuid(65534), 0);
    else ASSERT_EQ(chmod(sim.device.c_str(), 0), 0);
    SerialOpenError error = SerialOpenOk;
    HSerial port = SerialOpen(L"COM1:", &error);
    bool connected = ConnectLogger(nullptr, 1);
    if (root) ASSERT_EQ(seteuid(0), 0);
    else chmod(sim.device.c_str(), 0620);
    EXPECT_TRUE(port == nullptr);
    EXPECT_EQ(error, SerialOpenNoPermission);
    EXPECT_FALSE(connected);
    EXPECT_EQ(statusText, L"ComPort-Open Fehler! (Rechte)");
    EXPECT_EQ(LastLinkFailure(), LinkNoPermission);
}
#endif

// ---------------------------------------------------------------------------
// Replies

struct ReplyCase {
    const char* name;
    std::vector<std::string> options;
    bool accepted;
    const wchar_t* text;
};

TEST_F(Link, StatusReplyIsCheckedForSizeAndChecksum) {
    const ReplyCase cases[] = {
        {"good reply", {}, true, L"Speicher 9% Firmware v1.05 (SN4711)"},
        {"checksum off by one", {"--bad-checksum", "status"}, false, L"Verbindungsfehler!"},
        {"23 bytes", {"--missing-byte", "status"}, false, L"Keine Antwort!"},
        // A read asks for 24 bytes and is done at 24: the 25th waits in
        // the line and spoils only the next handshake attempt.
        {"25 bytes", {"--extra-byte", "status"}, true, L"Speicher 9% Firmware v1.05 (SN4711)"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(StartSim(sim, c.options));
        statusText.clear();
        EXPECT_EQ(QueryStatus(nullptr, 1), c.accepted);
        EXPECT_EQ(statusText, c.text);
        EXPECT_EQ(SimRequests(sim, 2).back(), StatusFrame);
        if (c.accepted) {
            EXPECT_TRUE(QueryStatus(nullptr, 1)) << "the next command still gets through";
        }
        StopSim(sim);
    }
}

TEST_F(Link, ChecksumIsOnePlusTheSumOfTwentyTwoBytesBigEndian) {
    uint8_t frame[24];
    for (int i = 0; i < 24; i++) frame[i] = 0xFF;
    EXPECT_EQ(FrameChecksum(frame), 1 + 22 * 255);
    std::memset(frame, 0, sizeof frame);
    EXPECT_EQ(FrameChecksum(frame), 1);
    frameBuffer[22] = 0x12;
    frameBuffer[23] = 0x34;
    EXPECT_EQ(ReadBigEndian16(22), 0x1234);
}

// Every reply of the status query, the readout and the live view is judged
// by one rule; each fault has an outcome of its own.
TEST(ReplyJudge, EachFaultHasItsOwnOutcome) {
    uint8_t good[24] = {0x10, 0x27, 0, 0, 0x01, 0x08};  // a data record of recording 2
    uint16_t sum = FrameChecksum(good);
    good[22] = (uint8_t)(sum >> 8);
    good[23] = (uint8_t)sum;
    uint8_t bad[24];
    std::memcpy(bad, good, sizeof bad);
    bad[23] ^= 1;
    uint8_t zeros[24] = {};
    uint8_t other[24];  // a sound record of kind 3
    std::memcpy(other, good, sizeof other);
    other[5] = 0x0B;
    sum = FrameChecksum(other);
    other[22] = (uint8_t)(sum >> 8);
    other[23] = (uint8_t)sum;
    struct Case {
        const char* what;
        const uint8_t* reply;
        bool readOk;
        int received, expected;
        bool dataRecord;
        ReplyVerdict verdict;
    } cases[] = {
        {"data record", good, true, 24, 24, true, ReplyGood},
        {"nothing came", good, true, 0, 24, true, ReplySilent},
        {"device failed before a byte", good, false, 0, 1, false, ReplySilent},
        {"23 bytes", good, true, 23, 24, true, ReplyWrongLength},
        {"two bytes for one", good, true, 2, 1, false, ReplyWrongLength},
        {"device failed after 24 bytes", good, false, 24, 24, true, ReplyWrongLength},
        {"checksum off by one", bad, true, 24, 24, true, ReplyBadChecksum},
        {"frame of zeros", zeros, true, 24, 24, true, ReplyBadChecksum},
        {"record of another kind", other, true, 24, 24, true, ReplyNotData},
        {"status reply: the kind is not asked", other, true, 24, 24, false, ReplyGood},
        {"one byte, no checksum", zeros, true, 1, 1, false, ReplyGood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(JudgeReply(c.reply, c.readOk, c.received, c.expected, c.dataRecord), c.verdict);
    }
}

TEST_F(Link, UnpluggedLoggerFailsSendsAndReads) {
    ASSERT_TRUE(StartSim(sim));
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    EndSimProcess(sim);
    frameBuffer[0] = 'S';
    EXPECT_FALSE(SendBytes(nullptr, 1, 1));
    EXPECT_EQ(statusText, L"ComPort-Sende Fehler!");
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ReceiveBytes(nullptr, 1, 24));
    EXPECT_EQ(statusText, L"Keine Antwort!");
    // Wine's serial read does not see that the other end of a pseudo-terminal
    // has closed and waits out its time-out; the outcome is the same.
    if (!UnderWine()) {
        EXPECT_LT(MsSince(start), 25 * 20) << "a hung-up line does not wait for its time-out";
    }
}

TEST_F(Link, RepluggedLoggerIsFoundAgain) {
    ASSERT_TRUE(StartSim(sim));
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    EndSimProcess(sim);
    // The dead port is given up and the device looked for anew: it is gone.
    EXPECT_FALSE(ConnectLogger(nullptr, 1));
    EXPECT_EQ(statusText, L"ComPort-Open Fehler!");
    EXPECT_EQ(LastLinkFailure(), LinkNoPort);
    EXPECT_TRUE(serialPort.handle == nullptr);
    // Plugged in again under the same name.
    ASSERT_TRUE(StartSim(sim));
    EXPECT_TRUE(ConnectLogger(nullptr, 1));
}

TEST_F(Link, NoStatusLineMeansSilentFailures) {
    SerialOverridePort(L"COM2:", "/nonexistent/zeb-port");
    std::wcscpy(appSettings.comPort, L"COM2:");
    EXPECT_FALSE(ConnectLogger(nullptr, 0));
    EXPECT_EQ(statusWrites, 0);
}

TEST_F(Link, OutOfMemoryReportBeepsAndShowsTheBox) {
    ClearRecordedMessageBoxes();
    int beeps = ErrorBeepCount();
    ReportOutOfMemory(nullptr);
    ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
    EXPECT_EQ(RecordedMessageBoxes()[0].text, L"Nicht genügend Speicher !");
    EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Fehler");
    EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconStop));
    EXPECT_EQ(ErrorBeepCount(), beeps + 1);
}

// ---------------------------------------------------------------------------
// Time-out rules, measured on the line

TEST_F(Link, OneByteAnswerToAFullReadReturnsOneIntervalAfterIt) {
    ASSERT_TRUE(StartSim(sim));
    UseLinkTiming(40, 1);
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    frameBuffer[0] = 'T';
    ASSERT_TRUE(SendBytes(nullptr, 1, 1));
    auto start = std::chrono::steady_clock::now();
    int received = 0;
    EXPECT_TRUE(ReadReply(&received));
    double ms = MsSince(start);
    EXPECT_EQ(received, 1);
    EXPECT_EQ(frameBuffer[0], 'F');
    EXPECT_GE(ms, 40);
    EXPECT_LT(ms, 12 * 40) << "far below the read's total of 25 x 40 ms";
}

TEST_F(Link, SilentLineCostsTwentyFiveIntervals) {
    ASSERT_TRUE(StartSim(sim, {"--silent"}));
    UseLinkTiming(20, 1);
    ConnectLogger(nullptr, 1);
    auto start = std::chrono::steady_clock::now();
    int received = -1;
    EXPECT_TRUE(ReadReply(&received));
    double ms = MsSince(start);
    EXPECT_EQ(received, 0);
    EXPECT_GE(ms, 25 * 20);
    EXPECT_LT(ms, 40 * 20);
}

TEST_F(Link, CompleteReplyReturnsWithoutWaitingForTheInterval) {
    ASSERT_TRUE(StartSim(sim, {"--paced"}));
    UseLinkTiming(200, 1);
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    BuildCommandFrame(CmdStatus, nullptr);
    ASSERT_TRUE(SendBytes(nullptr, 1, 15));
    auto start = std::chrono::steady_clock::now();
    int received = 0;
    EXPECT_TRUE(ReadReply(&received));
    EXPECT_EQ(received, 24);
    EXPECT_LT(MsSince(start), 150) << "not the interval of 200 ms after the last byte";
}

TEST_F(Link, ByteGapsShorterThanTheIntervalKeepTheReadGoing) {
    // The 23 gaps of an answer take 345 ms, more than twice the interval, so
    // a read that does not count the interval from the last byte ends early.
    // A loaded machine can hold one byte back past the interval, though, and
    // then the read is right to end. Such a read lasted at least its bytes'
    // gaps and a whole interval; a read that ended sooner is the fault. The
    // paused answer is thrown away and the next one asked for.
    const int gapMs = 15, intervalMs = 150;
    ASSERT_TRUE(StartSim(sim, {"--byte-gap-ms", std::to_string(gapMs)}));
    UseLinkTiming(intervalMs, 1);
    ASSERT_TRUE(ConnectLogger(nullptr, 1));
    for (int attempt = 1;; attempt++) {
        BuildCommandFrame(CmdStatus, nullptr);
        ASSERT_TRUE(SendBytes(nullptr, 1, 15));
        auto start = std::chrono::steady_clock::now();
        int received = 0;
        ASSERT_TRUE(ReadReply(&received));
        double ms = MsSince(start);
        if (received == 24) {
            EXPECT_EQ(JudgeReply(frameBuffer, true, received, 24, false), ReplyGood);
            break;
        }
        // A few ms of slack: the first byte may come before the clock starts.
        ASSERT_GE(ms, (received - 1) * gapMs + intervalMs - 10)
            << "the read ended after " << received << " bytes in " << ms << " ms, with no pause of "
            << intervalMs << " ms on the line";
        ASSERT_LT(attempt, 3) << "the line paused longer than the interval in three answers running";
        SerialDiscardInput(serialPort.handle, intervalMs, 2000);
    }
}

// The logger of the two reads below. It answers a status request with one
// byte at once, then with a byte every `gapMs` (or every 4 s with
// `waitForRead`) until the read has ended or the answer is whole. In step with the read like this, the outcome depends on no other
// process's wake-ups. Under Wine, which cannot open a terminal of its own,
// the simulator plays it with the same gap.
class SteppedLogger {
public:
    SteppedLogger(SimRun& sim, int gapMs, bool waitForRead) : gapMs_(gapMs), waitForRead_(waitForRead) {
#ifdef _WIN32
        started_ = StartSim(sim, {"--byte-gap-ms", std::to_string(waitForRead ? 4000 : gapMs)});
#else
        (void)sim;
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            ADD_FAILURE() << "no pseudo-terminal";
            return;
        }
        termios t;
        if (tcgetattr(master_, &t) == 0) {
            cfmakeraw(&t);
            tcsetattr(master_, TCSANOW, &t);
        }
        ClosePort();
        SerialOverridePort(L"COM1:", ptsname(master_));
        std::wcscpy(appSettings.comPort, L"COM1:");
        started_ = true;
        peer_ = std::thread([this] { Play(); });
#endif
    }
    ~SteppedLogger() {
        ReadEnded();
#ifndef _WIN32
        if (peer_.joinable()) peer_.join();
        ClosePort();
        SerialOverridePort(L"COM1:", "/nonexistent/zeb-port");
        if (master_ >= 0) close(master_);
#endif
    }
    bool Started() const { return started_; }
    void ReadEnded() { readEnded_ = true; }

private:
#ifndef _WIN32
    // Reads `count` request bytes; false when they do not come within 5 s.
    bool Receive(int count) {
        uint8_t request[16];
        for (int got = 0, waited = 0; got < count; waited += 10) {
            if (readEnded_ || waited > 5000) return false;
            pollfd p = {master_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            ssize_t n = read(master_, request + got, (size_t)(count - got));
            if (n > 0) got += (int)n;
        }
        return true;
    }
    void Send(uint8_t byte) { (void)!write(master_, &byte, 1); }
    void Play() {
        if (!Receive(1)) return;  // 'T'
        Send('F');
        if (!Receive(15)) return;  // the status request
        uint8_t answer[24] = {};
        answer[23] = 1;  // a status answer of zeros and its checksum
        for (int i = 0; i < 24; i++) {
            int pauseMs = i == 0 ? 0 : waitForRead_ ? 4000 : gapMs_;
            for (int waited = 0; !readEnded_ && waited < pauseMs; waited++) usleep(1000);
            if (readEnded_) return;
            Send(answer[i]);
        }
    }
    int master_ = -1;
    std::thread peer_;
#endif
    int gapMs_;
    bool waitForRead_;
    bool started_ = false;
    std::atomic<bool> readEnded_{false};
};

TEST_F(Link, ByteGapLongerThanTheIntervalEndsTheRead) {
    // The rest of the answer waits until the read has ended (4 s at most),
    // far inside the read's total of 25 intervals: a read that did not end
    // on the interval after the first byte would get it all.
    SteppedLogger logger(sim, 0, true);
    ASSERT_TRUE(logger.Started());
    UseLinkTiming(200, 1);
    ASSERT_TRUE(ConnectLogger(nullptr, 1)) << "a one-byte answer has no gap";
    BuildCommandFrame(CmdStatus, nullptr);
    ASSERT_TRUE(SendBytes(nullptr, 1, 15));
    int received = 0;
    EXPECT_TRUE(ReadReply(&received));
    logger.ReadEnded();
    EXPECT_EQ(received, 1);
}

TEST_F(Link, TotalTimeOutEndsAReadThatKeepsGettingBytes) {
    // A byte every 50 ms, far inside the interval of 5 s: only the total of
    // 10 ms per byte and 60 ms (300 ms for 24 bytes) ends the read, long
    // before the 24 bytes of the answer would have come (1150 ms).
    SteppedLogger logger(sim, 50, false);
    ASSERT_TRUE(logger.Started());
    SerialOpenError error;
    HSerial port = SerialOpen(L"COM1:", &error);
    ASSERT_TRUE(port != nullptr);
    ASSERT_TRUE(SerialSetLine115200_8N1(port));
    SerialTimeouts t = {5000, 10, 60, 50, 50};
    ASSERT_TRUE(SerialSetTimeouts(port, &t));
    uint8_t data[24] = {'T'};
    int count = 0;
    ASSERT_TRUE(SerialWrite(port, data, 1, &count));
    ASSERT_TRUE(SerialRead(port, data, 1, &count));  // the 'F'
    BuildCommandFrame(CmdStatus, nullptr);
    ASSERT_TRUE(SerialWrite(port, frameBuffer, 15, &count));
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SerialRead(port, data, 24, &count));
    double ms = MsSince(start);
    logger.ReadEnded();
    EXPECT_GE(ms, 300);
    EXPECT_LT(ms, 1000) << "neither the interval of 5 s nor all 24 bytes end it";
    EXPECT_GE(count, 1);
    EXPECT_LT(count, 24);
    SerialClose(port);
}

// A terminal that nobody reads needs one of our own; under Wine the tests
// have only the simulator's.
#ifndef _WIN32
TEST(SerialPort, WriteToAStuckLineEndsAtItsTimeOut) {
    // A terminal nobody reads: its buffer fills and stays full.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    HSerial port = SerialOpen(std::wstring(ptsname(master), ptsname(master) + std::strlen(ptsname(master))).c_str(), nullptr);
    ASSERT_TRUE(port != nullptr);
    ASSERT_TRUE(SerialSetLine115200_8N1(port));
    SerialTimeouts t = {10, 10, 10, 0, 50};
    ASSERT_TRUE(SerialSetTimeouts(port, &t));
    std::vector<uint8_t> block(1 << 20, 0x55);
    int written = 0;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(SerialWrite(port, block.data(), (int)block.size(), &written));
    double ms = MsSince(start);
    EXPECT_LT(written, (int)block.size());
    EXPECT_GE(ms, 50);
    EXPECT_LT(ms, 1000);
    SerialClose(port);
    close(master);
}
#endif

// ---------------------------------------------------------------------------
// The device

TEST_F(Link, PortIsExclusiveAndFreeAgainAfterClose) {
    if (UnderWine()) GTEST_SKIP() << "Wine lets a second handle open a serial device; Windows refuses it";
    ASSERT_TRUE(StartSim(sim));
    SerialOpenError error = SerialOpenOk;
    HSerial first = SerialOpen(L"COM1:", &error);
    ASSERT_TRUE(first != nullptr);
    EXPECT_TRUE(SerialOpen(L"COM1:", &error) == nullptr);
    EXPECT_EQ(error, SerialOpenBusy);
    SerialClose(first);
    HSerial again = SerialOpen(L"COM1:", &error);
    EXPECT_TRUE(again != nullptr);
    SerialClose(again);
}

// A port that another program holds: on Linux it opened the port for itself
// (TIOCEXCL, which root passes) or holds its lock; on Windows it opened the
// port without sharing, as a file held open without sharing shows under Wine.
TEST_F(Link, APortThatAnotherProgramHoldsSaysSo) {
#ifdef _WIN32
    std::string held = std::string(std::getenv("ZEB_TEST_DIR")) + "\\held-port";
    std::ofstream(held) << "x";
    HANDLE other = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    SerialOverridePort(L"COM2:", held.c_str());
    std::wcscpy(appSettings.comPort, L"COM2:");
    EXPECT_FALSE(ConnectLogger(nullptr, 1));
    EXPECT_EQ(statusText, L"ComPort-Open Fehler! (belegt)");
    EXPECT_EQ(LastLinkFailure(), LinkPortBusy);
    CloseHandle(other);
    DeleteFileA(held.c_str());
#else
    ASSERT_TRUE(StartSim(sim));
    const struct {
        const char* name;
        bool (*hold)(int fd);
    } cases[] = {
        {"opened for itself", [](int fd) { return geteuid() != 0 && ioctl(fd, TIOCEXCL) == 0; }},
        {"its lock", [](int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int other = open(sim.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(other, 0);
        if (!c.hold(other)) {
            close(other);
            continue;  // as root nothing keeps the port from us
        }
        statusText.clear();
        EXPECT_FALSE(ConnectLogger(nullptr, 1));
        EXPECT_EQ(statusText, L"ComPort-Open Fehler! (belegt)");
        EXPECT_EQ(LastLinkFailure(), LinkPortBusy);
        ioctl(other, TIOCNXCL);
        close(other);
        EXPECT_TRUE(ConnectLogger(nullptr, 1));  // free again
        ClosePort();
    }
#endif
}

// The line settings as a second opener of the device sees them through
// termios; on Windows nobody else may open the port.
#ifndef _WIN32
TEST_F(Link, CloseRestoresTheLineSettingsFoundAtOpen) {
    ASSERT_TRUE(StartSim(sim));
    int other = open(sim.device.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    termios cooked;
    ASSERT_EQ(tcgetattr(other, &cooked), 0);
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= ICRNL | IXON;
    cfsetospeed(&cooked, B9600);
    cfsetispeed(&cooked, B9600);
    ASSERT_EQ(tcsetattr(other, TCSANOW, &cooked), 0);

    HSerial port = SerialOpen(L"COM1:", nullptr);
    ASSERT_TRUE(port != nullptr);
    ASSERT_TRUE(SerialSetLine115200_8N1(port));
    termios raw;
    tcgetattr(other, &raw);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_cflag & CSIZE, (tcflag_t)CS8);
    EXPECT_EQ(cfgetospeed(&raw), (speed_t)B115200);
    SerialClose(port);

    termios restored;
    tcgetattr(other, &restored);
    EXPECT_EQ(restored.c_lflag & (ICANON | ECHO), (tcflag_t)(ICANON | ECHO));
    EXPECT_EQ(restored.c_iflag & (ICRNL | IXON), (tcflag_t)(ICRNL | IXON));
    EXPECT_EQ(cfgetospeed(&restored), (speed_t)B9600);
    close(other);
}
#endif

#ifndef _WIN32
TEST(SerialPort, PortNamesMapToDevices) {
    char path[256];
    EXPECT_TRUE(SerialDevicePath(L"/dev/pts/42", path, sizeof path));
    EXPECT_STREQ(path, "/dev/pts/42");

    SerialOverridePort(L"COM4:", "/dev/pts/77");
    EXPECT_TRUE(SerialDevicePath(L"COM4:", path, sizeof path));
    EXPECT_STREQ(path, "/dev/pts/77");

    ASSERT_TRUE(StoreWriteText(L"Ports", L"COM3:", L"/dev/ttyAMA0"));
    EXPECT_TRUE(SerialDevicePath(L"COM3:", path, sizeof path));
    EXPECT_STREQ(path, "/dev/ttyAMA0");

    // Without an entry: the USB adapter, the CDC device or the built-in
    // port of the same number.
    EXPECT_TRUE(SerialDevicePath(L"COM8:", path, sizeof path));
    const std::string mapped = path;
    EXPECT_TRUE(mapped == "/dev/ttyUSB7" || mapped == "/dev/ttyACM7" || mapped == "/dev/ttyS7") << mapped;
    struct stat st;
    if (stat("/dev/ttyUSB7", &st) != 0 && stat("/dev/ttyACM7", &st) != 0) {
        EXPECT_EQ(mapped, "/dev/ttyS7");
    }

    for (const wchar_t* bad : {L"", L"COM", L"COM0:", L"COMx:", L"LPT1:", L"COM1:x"}) {
        EXPECT_FALSE(SerialDevicePath(bad, path, sizeof path)) << (int)std::wcslen(bad);
    }
    EXPECT_FALSE(SerialDevicePath(L"/dev/pts/42", path, 5)) << "a path that does not fit";
}
#else
TEST(SerialPort, PortNamesMapToWindowsDevices) {
    char path[256];
    // \\.\COMn is the one name that reaches ports above COM9.
    const struct {
        const wchar_t* name;
        const char* device;
    } cases[] = {{L"COM9:", "\\\\.\\COM9"}, {L"com12", "\\\\.\\COM12"}, {L"\\\\.\\COM3", "\\\\.\\COM3"},
                 {L"\\\\?\\Z:\\dev\\pts\\4", "\\\\?\\Z:\\dev\\pts\\4"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(SerialDevicePath(c.name, path, sizeof path)) << c.device;
        EXPECT_STREQ(path, c.device);
    }
    SerialOverridePort(L"COM4:", "COM7");
    EXPECT_TRUE(SerialDevicePath(L"COM4:", path, sizeof path));
    EXPECT_STREQ(path, "\\\\.\\COM7");
    for (const wchar_t* bad : {L"", L"COM", L"COM0:", L"COMx:", L"LPT1:", L"COM1:x"}) {
        EXPECT_FALSE(SerialDevicePath(bad, path, sizeof path)) << (int)std::wcslen(bad);
    }
    EXPECT_FALSE(SerialDevicePath(L"\\\\.\\COM3", path, 5)) << "a path that does not fit";
}
#endif

}  // namespace

TEST(PortOption, OneReadingForZebAndZebCli) {
    const struct {
        const char* text;
        PortOptionKind kind;
        const wchar_t* name;
        const char* device;
    } cases[] = {
        {"COM1:", PortOptionName, L"COM1:", nullptr},
        {"com3", PortOptionName, L"com3:", nullptr},
        {"COM10:=/dev/pts/7", PortOptionOverride, L"COM10:", "/dev/pts/7"},
        {"COM9999:=x", PortOptionOverride, L"COM9999:", "x"},
        {"/dev/ttyUSB0", PortOptionDevice, L"", "/dev/ttyUSB0"},
        {"", PortOptionInvalid, L"", nullptr},
        {"COM0", PortOptionInvalid, L"", nullptr},
        {"LPT1:", PortOptionInvalid, L"", nullptr},
        {"COM1:=", PortOptionInvalid, L"", nullptr},
        {"COM1=/dev/pts/7", PortOptionInvalid, L"", nullptr},
        {"COM:=/dev/pts/7", PortOptionInvalid, L"", nullptr},
        {"COM10000:=/dev/pts/7", PortOptionInvalid, L"", nullptr},
        {"COM1::=/dev/pts/7", PortOptionInvalid, L"", nullptr},
    };
    for (const auto& c : cases) {
        PortOption o = ParsePortOption(c.text);
        EXPECT_EQ(o.kind, c.kind) << c.text;
        if (o.kind == PortOptionInvalid) continue;
        EXPECT_STREQ(o.name, c.name) << c.text;
        if (c.device) EXPECT_STREQ(o.device, c.device) << c.text;
        else EXPECT_EQ(o.device, nullptr) << c.text;
    }
}

// --port as zeb and zeb-cli apply it: a name the settings hold becomes the
// port; any COMn beyond them and a device path stay under the settings'
// name (a .lov header records it), pointed at the device for this run.
TEST(PortOption, PortOfThisRunKeepsTheSettingsNameForWhatItCannotHold) {
#ifdef _WIN32
    const char* const com12 = "\\\\.\\COM12";
    const char* const path = "\\\\.\\COM3";
#else
    ASSERT_TRUE(StoreWriteText(L"Ports", L"COM12:", L"/dev/ttyUSB11"));
    const char* const com12 = "/dev/ttyUSB11";
    const char* const path = "/dev/ttyACM0";
#endif
    const struct {
        std::string text;
        const wchar_t* port;  // appSettings.comPort afterwards
        const char* device;   // what that name opens
    } cases[] = {
        {"COM3", L"COM3:", nullptr},
        {"com7:", L"com7:", nullptr},
        {"COM12", L"COM6:", com12},
        {"COM12:", L"COM6:", com12},
        {path, L"COM6:", path},
    };
    wchar_t saved[6];
    std::wcscpy(saved, appSettings.comPort);
    for (const auto& c : cases) {
        std::wcscpy(appSettings.comPort, L"COM6:");
        EXPECT_TRUE(UsePortOfThisRun(ParsePortOption(c.text.c_str()))) << c.text;
        EXPECT_STREQ(appSettings.comPort, c.port) << c.text;
        char device[256];
        if (c.device) {
            EXPECT_TRUE(SerialDevicePath(appSettings.comPort, device, sizeof device)) << c.text;
            EXPECT_STREQ(device, c.device) << c.text;
        }
    }
    // A settings name that no port reads as is replaced, not kept.
    std::wcscpy(appSettings.comPort, L"LPT1:");
    EXPECT_TRUE(UsePortOfThisRun(ParsePortOption("COM99")));
    EXPECT_STREQ(appSettings.comPort, L"COM1:");
    std::wcscpy(appSettings.comPort, L"COM6:");
    for (const char* bad : {"COM1:=/dev/pts/7", "LPT1", ""}) {
        EXPECT_FALSE(UsePortOfThisRun(ParsePortOption(bad))) << bad;
        EXPECT_STREQ(appSettings.comPort, L"COM6:") << bad;
    }
    std::wcscpy(appSettings.comPort, saved);
}
