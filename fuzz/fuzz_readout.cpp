// A logger that answers anything: "Daten einlesen" against a fuzzed byte
// stream on a real pseudo-terminal. Every readout must end, and what it keeps
// must be whole data records with their checksums, divided into recordings
// the way the index promises.
//
// The input is a list of answers, one per request the link sends (handshake,
// status frame, 'r', 'l', 'w'). Each answer is a header byte and up to 63
// bytes:
//   bits 0-5  length of the answer (0: no answer at all, the line is silent)
//   bit 6     seal: give bytes 22-23 the right checksum (when 24 or more)
//   bit 7     pause: send the answer in two halves with a pause between
//             them longer than the link's time-out
// When the list runs out, the logger hangs up: the device is gone.
#include "fuzz/support/fuzz_support.h"
#include "link/dialogs.h"
#include "link/readout.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/serial.h"
#include "platform/testing.h"
#include "resources/resources.h"
#include "settings/settings.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace {

enum : uint8_t { LengthMask = 0x3F, SealBit = 0x40, PauseBit = 0x80, FrameStart = 0xC0 };
enum : int { TimeOutMs = 1, PauseMs = 3, RequestFrameSize = 15 };

HWindow dialog = nullptr;

void SleepMs(int ms) {
    timespec ts = {0, (long)ms * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void WriteAll(int fd, const uint8_t* data, size_t count) {
    while (count > 0) {
        ssize_t n = write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        count -= (size_t)n;
    }
}

// The logger side: answers each complete request with the next answer of
// the input; hangs up when the input is used up or the reader has gone.
struct Logger {
    int master;
    const uint8_t* data;
    size_t size;
    size_t at;
};

// Sends the next answer; false when there is none left.
bool AnswerNext(Logger& logger) {
    if (logger.at >= logger.size) return false;
    uint8_t header = logger.data[logger.at++];
    size_t length = header & LengthMask;
    if (length > logger.size - logger.at) length = logger.size - logger.at;
    uint8_t answer[LengthMask + 1];
    std::memcpy(answer, logger.data + logger.at, length);
    logger.at += length;
    if ((header & SealBit) && length >= FrameSize) {
        uint16_t sum = FrameChecksum(answer);
        answer[22] = (uint8_t)(sum >> 8);
        answer[23] = (uint8_t)sum;
    }
    if ((header & PauseBit) && length >= 2) {
        WriteAll(logger.master, answer, length / 2);
        SleepMs(PauseMs);
        WriteAll(logger.master, answer + length / 2, length - length / 2);
    } else {
        WriteAll(logger.master, answer, length);
    }
    return true;
}

void Serve(Logger logger) {
    int frameBytes = 0;  // bytes of a command frame received so far
    for (;;) {
        pollfd p = {logger.master, POLLIN, 0};
        if (poll(&p, 1, 5000) <= 0) break;
        uint8_t requests[64];
        ssize_t n = read(logger.master, requests, sizeof requests);
        if (n <= 0) break;  // the reader has closed the port
        bool more = true;
        for (ssize_t i = 0; i < n && more; i++) {
            if (frameBytes > 0 || requests[i] == FrameStart) {
                if (++frameBytes < RequestFrameSize) continue;
                frameBytes = 0;
            }
            more = AnswerNext(logger);
        }
        if (!more) break;
    }
    close(logger.master);
}

// Opens a pseudo-terminal pair; the slave is held open by `keeper` until the
// readout is over, so the logger side never sees a hang-up before the link
// has opened its port.
bool OpenTerminal(int* master, int* keeper) {
    *master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (*master < 0) return false;
    const char* name = grantpt(*master) == 0 && unlockpt(*master) == 0 ? ptsname(*master) : nullptr;
    *keeper = name ? open(name, O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
    if (*keeper < 0) {
        close(*master);
        return false;
    }
    SerialOverridePort(L"COM1:", name);
    return true;
}

bool IsSealedDataRecord(const Sample& s) {
    return (s.raw[RecTag] & 7) == 0 && FrameChecksum(s.raw) == (uint16_t)(s.raw[22] * 256 + s.raw[23]);
}

// A recording is a run of samples of one recordTag; the next one differs.
void CheckRecordings() {
    for (unsigned r = 0; r < recordingIndex.recordingCount; r++) {
        uint16_t first = recordingIndex.firstSample[r], end = recordingIndex.firstSample[r + 1];
        uint8_t tag = SampleRecordTag(sampleStore.samples[first]);
        for (unsigned i = first; i < end; i++) {
            FuzzCheck(IsSealedDataRecord(sampleStore.samples[i]), "a stored sample is no good data record");
            FuzzCheck(SampleRecordTag(sampleStore.samples[i]) == tag, "a recording mixes recording numbers");
        }
        if (r > 0) {
            FuzzCheck(SampleRecordTag(sampleStore.samples[first - 1]) != tag, "a recording split within one number");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzPlatform();
    LoadSettings();
    std::wcscpy(appSettings.comPort, L"COM1:");
    appSettings.timeOutMs = TimeOutMs;
    appSettings.tryOuts = 2;
    dialog = OpenDialogForTest(&readoutDialogTemplate, nullptr, ReadoutDialogProc, 0);
    FuzzCheck(dialog != nullptr, "the readout dialog does not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int master = -1, keeper = -1;
    FuzzCheck(OpenTerminal(&master, &keeper), "no pseudo-terminal");
    ClosePort();
    std::thread logger(Serve, Logger{master, data, size, 0});
    TapControl(dialog, 4016);
    ClosePort();
    close(keeper);
    logger.join();
    CheckStoreConsistent();
    CheckRecordings();
    ClearRecordedMessageBoxes();
    DeliverPostedEvents();
    return 0;
}
