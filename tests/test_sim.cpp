// zeb-sim as the other tests rely on it: its memory of demo flights (record
// layout, recordings, time steps, plausible curves), a .lov file served
// record for record, and its ways of ending.
#include "link/commands.h"
#include "link/serial_link.h"
#include "tests/support/sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

typedef std::array<uint8_t, 24> Record;

unsigned U16(const Record& r, int i) { return r[i] | r[i + 1] << 8; }
uint32_t TimeMs(const Record& r) { return r[0] | r[1] << 8 | r[2] << 16 | (uint32_t)r[3] << 24; }
double Volts(const Record& r) { return (int16_t)U16(r, 8) / 100.0; }
double Amperes(const Record& r) { return U16(r, 10) > 55536 ? ((int)U16(r, 10) - 65536) / 100.0 : U16(r, 10) / 100.0; }
double Metres(const Record& r) { return (int16_t)(uint16_t)(U16(r, 14) + 20000) / 10.0; }

// Reads the whole memory the way a readout does; false on a damaged record.
bool ReadMemory(std::vector<Record>* records) {
    if (!ConnectLogger(nullptr, 0)) return false;
    frameBuffer[0] = LetterReadout;
    if (!SendBytes(nullptr, 0, 1)) return false;
    for (;;) {
        frameBuffer[0] = LetterNext;
        int received = 0;
        if (!SendBytes(nullptr, 0, 1) || !ReadReply(&received)) return false;
        if (received == 0) return true;
        if (received != 24 || FrameChecksum(frameBuffer) != ReadBigEndian16(22)) return false;
        Record r;
        std::memcpy(r.data(), frameBuffer, 24);
        records->push_back(r);
    }
}

bool WaitForExit(int pid, int* status) {
    for (int waited = 0; waited < 3000; waited += 10) {
        if (waitpid(pid, status, WNOHANG) == pid) return true;
        usleep(10000);
    }
    return false;
}

class Sim : public ::testing::Test {
protected:
    SimRun sim;
    void SetUp() override { UseLinkTiming(10, 2); }
    void TearDown() override { StopSim(sim); }
};

TEST_F(Sim, DemoFlightsAreRecordingsOfPlausibleFlights) {
    ASSERT_TRUE(StartSim(sim, {"--records", "600", "--recordings", "3", "--settings", "2,2,0,0,0,0,0"}));
    ASSERT_TRUE(QueryStatus(nullptr, 0));
    EXPECT_EQ(ReadBigEndian16(6), 600);
    std::vector<Record> memory;
    ASSERT_TRUE(ReadMemory(&memory));
    ASSERT_EQ(memory.size(), 600u);

    size_t start = 0;
    for (uint8_t tag = 0; tag < 3 * 8; tag += 8) {
        SCOPED_TRACE(tag);
        size_t end = start;
        while (end < memory.size() && memory[end][5] == tag) end++;
        ASSERT_GT(end - start, 50u) << "a recording of its own";
        size_t loudest = start;
        double highest = 0;
        for (size_t i = start; i < end; i++) {
            // Every 1/4 s from 0 in each recording.
            EXPECT_EQ(TimeMs(memory[i]), (uint32_t)((i - start) * 250));
            if (Metres(memory[i]) > highest) highest = Metres(memory[i]);
            if (Amperes(memory[i]) > Amperes(memory[loudest])) loudest = i;
        }
        const Record& idle = memory[start];
        const Record& full = memory[loudest];
        EXPECT_LT(Amperes(idle), 0.1);
        EXPECT_EQ(U16(idle, 12), 0u) << "motor at rest before take-off";
        EXPECT_EQ(Metres(idle), 0.0);
        EXPECT_GT(Amperes(full), 20.0);
        EXPECT_GT(U16(full, 12), 3000u) << "rpm under power";
        EXPECT_LT(Volts(full), Volts(idle) - 1.0) << "the battery sags under load";
        EXPECT_GT(highest, 30.0) << "the model climbs";
        EXPECT_NEAR((U16(full, 6) & 0x0FFF) / 100.0, 5.0, 0.3) << "receiver supply";
        start = end;
    }
    EXPECT_EQ(start, memory.size()) << "three recordings, one after the other";
}

void PutU32(std::vector<uint8_t>& file, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; i++) file[offset + i] = (uint8_t)(v >> (8 * i));
}

TEST_F(Sim, LovFileIsServedRecordForRecord) {
    // Two recordings of 2 and 1 records; only the fields the simulator reads
    // are filled in. The last record carries a wrong checksum.
    const uint32_t counts[2] = {2, 1};
    std::vector<uint8_t> file(150 + 2 * 736 + 3 * 32 + 4, 0);
    PutU32(file, 142, 2);
    PutU32(file, 150 + 272, counts[0]);
    PutU32(file, 150 + 736 + 272, counts[1]);
    std::vector<Record> written;
    for (uint32_t j = 0; j < 3; j++) {
        Record r;
        for (int i = 0; i < 24; i++) r[i] = (uint8_t)(j * 40 + i);
        r[5] = j < 2 ? 0x00 : 0x08;
        uint16_t sum = FrameChecksum(r.data());
        r[22] = (uint8_t)(sum >> 8);
        r[23] = (uint8_t)(j == 2 ? ~sum : sum);
        size_t at = 150 + 2 * 736 + j * 32;
        PutU32(file, at, j);
        std::memcpy(&file[at + 4], r.data(), 24);
        r[23] = (uint8_t)sum;
        written.push_back(r);
    }
    PutU32(file, file.size() - 4, 3);
    std::string path = std::string(std::getenv("ZEB_TEST_DIR")) + "/memory.lov";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);

    ASSERT_TRUE(StartSim(sim, {"--lov", path}));
    std::vector<Record> memory;
    ASSERT_TRUE(ReadMemory(&memory));
    EXPECT_EQ(memory, written) << "the same records, with a sound checksum";

    std::string cut = path + ".cut";
    f = std::fopen(cut.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(file.data(), 1, 150 + 2 * 736 + 32, f);
    std::fclose(f);
    std::string command = std::string(ZEB_SIM_PATH) + " --lov '" + cut + "' >/dev/null 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0) << "a file shorter than its headers say";
}

// Lower bounds only: a busy machine makes every exchange later, never sooner.
TEST_F(Sim, ThePacedLineAndAUsbAdapterTakeTheTimeARealOneTakes) {
    const double byteMs = 10.0 * 1000.0 / 115200.0;
    struct Case {
        const char* what;
        std::vector<std::string> options;
        bool frame;            // a status request of 15 bytes, else 'l' after 'r'
        double leastEachMs;    // the shortest exchange, from the request out to the answer's last byte in
        double leastAllMs;     // ten exchanges one after the other
    };
    const Case cases[] = {
        // The request too is on the line: its bytes one after the other, the
        // answer after the last of them.
        {"paced, status", {"--paced"}, true, (15 + 24) * byteMs, 10 * (15 + 24) * byteMs},
        {"paced, records", {"--paced"}, false, 25 * byteMs, 10 * 25 * byteMs},
        // The adapter passes an answer on at a tick of its timer: each
        // exchange after the first waits for a tick of its own.
        {"adapter, 16 ms", {"--usb-latency", "16"}, true, 0, 9 * 16},
        {"adapter, 1 ms, paced", {"--usb-latency", "1", "--paced"}, false, 25 * byteMs, 10 * 25 * byteMs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(StartSim(sim, c.options));
        UseLinkTiming(50, 2);
        ASSERT_TRUE(ConnectLogger(nullptr, 0));
        if (!c.frame) {
            frameBuffer[0] = LetterReadout;
            ASSERT_TRUE(SendBytes(nullptr, 0, 1));
        }
        double least = 1e9;
        auto first = std::chrono::steady_clock::now();
        for (int i = 0; i < 10; i++) {
            int count = 1;
            if (c.frame) {
                BuildCommandFrame(CmdStatus, nullptr);
                count = 15;
            } else {
                frameBuffer[0] = LetterNext;
            }
            auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(SendBytes(nullptr, 0, count));
            int received = 0;
            ASSERT_TRUE(ReadReply(&received));
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            ASSERT_EQ(JudgeReply(frameBuffer, true, received, 24, false), ReplyGood) << "exchange " << i;
            least = std::min(least, ms);
        }
        double all = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count();
        EXPECT_GE(least, c.leastEachMs);
        EXPECT_GE(all, c.leastAllMs);
        StopSim(sim);
    }
}

TEST_F(Sim, EndsWhenItsInputClosesOrWithOnceWhenTheLineIsClosed) {
    ASSERT_TRUE(StartSim(sim));
    int status = -1;
    close(sim.stdinFd);
    sim.stdinFd = -1;
    ASSERT_TRUE(WaitForExit(sim.pid, &status));
    sim.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(StartSim(sim, {"--once"}));
    usleep(100000);
    EXPECT_EQ(waitpid(sim.pid, &status, WNOHANG), 0) << "waits for its first client";
    ASSERT_TRUE(ConnectLogger(nullptr, 0));
    ClosePort();
    ASSERT_TRUE(WaitForExit(sim.pid, &status));
    sim.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    ASSERT_TRUE(StartSim(sim, {"--delay-ms", "5000"}));
    UseLinkTiming(10, 1);
    EXPECT_FALSE(ConnectLogger(nullptr, 0)) << "the answer is five seconds away";
    kill(sim.pid, SIGTERM);
    ASSERT_TRUE(WaitForExit(sim.pid, &status)) << "SIGTERM ends even a waiting answer";
    sim.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // Half a minute of answer ahead: the end of its input ends it all the same.
    ASSERT_TRUE(StartSim(sim, {"--byte-gap-ms", "1000"}));
    ASSERT_TRUE(ConnectLogger(nullptr, 0));
    BuildCommandFrame(CmdStatus, nullptr);
    ASSERT_TRUE(SendBytes(nullptr, 0, 15));
    int received = 0;
    ReadReply(&received);
    EXPECT_EQ(received, 1);
    close(sim.stdinFd);
    sim.stdinFd = -1;
    ASSERT_TRUE(WaitForExit(sim.pid, &status)) << "its input closed in the middle of a slow answer";
    sim.pid = 0;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
