// zeb-sim: a UniLog on a pseudo-terminal. Prints the device path of its
// terminal, then answers handshake, status, settings, clear, start/stop,
// live and readout requests the way the logger does, with faults on demand,
// and logs every request it receives so tests can check what ZEB sent.
#include "tools/sim/line_pace.h"
#include "tools/sim/sim.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// This text is printed by --help. Its ranges and defaults match the tables in ParseOptions and
// SetDefaults.
const char* const Usage =
    "Usage: zeb-sim [OPTION]...\n"
    "A simulated UniLog on a pseudo-terminal. The first line on standard output\n"
    "is the device path to give ZEB, e.g. zeb --port COM1:=/dev/pts/7.\n"
    "It runs until SIGTERM/SIGINT, until its standard input (a pipe) closes, or\n"
    "with --once until the program on the terminal has closed it.\n"
    "\n"
    "Memory image:\n"
    "  --records N            data records of the generated demo flights (default 2400, max 65535)\n"
    "  --recordings R         recordings they are split into (default 4, max 255)\n"
    "  --sensor-flags F       byte 4 of every generated record (default 0xC0: analog 3\n"
    "                         is the internal temperature; 0x30 makes analog 2 a servo input)\n"
    "  --lov FILE             serve the records of a .lov file instead (checksums are recomputed)\n"
    "  --non-data-at I        insert a non-data record (kind 1) before data record I;\n"
    "                         may be given more than once\n"
    "\n"
    "Logger state (status reply):\n"
    "  --settings A,B,C,D,E,F,G  the seven setting bytes: storage rate, blades, autostart\n"
    "                         current, rx start, autostart time, current sensor, A1 mode\n"
    "                         (default 2,2,0,0,0,0,0; decimal or 0x hex). The storage rate\n"
    "                         also sets the time step of the generated flights.\n"
    "  --firmware V           firmware byte (default 105 = v1.05)\n"
    "  --serial N             serial number (default 4711)\n"
    "  --status-total N       record count reported in bytes 6-7 instead of the real one\n"
    "  --status-byte9         set byte 9 (the memory figure then reads 0 %)\n"
    "  --ack-byte B           answer to write settings and clear (default 0x6A)\n"
    "\n"
    "Timing:\n"
    "  --delay-ms MS          wait MS before every answer\n"
    "  --paced                send and receive at the real line rate (10 bits per byte at\n"
    "                         115200 baud: a byte is there once its bits have passed),\n"
    "                         before the machine's other work where allowed (root)\n"
    "  --usb-latency MS       answer through a USB-serial adapter whose latency timer is MS\n"
    "                         (1 to 255; 16 is the usual default): the adapter passes on\n"
    "                         what it has received at each tick of that timer only\n"
    "  --byte-gap-ms MS       pause MS between the bytes of an answer\n"
    "  --live-by-poll         the n-th live record is the flight n x 200 ms after its\n"
    "                         start, whatever the clock says: runs that poll alike\n"
    "                         get the same values\n"
    "  --timing               at the end, print on standard error how long the last\n"
    "                         readout kept the line busy (from 'r' to the last byte of\n"
    "                         the last record sent) and how much of that time passed\n"
    "                         between the end of an answer and the next request\n"
    "\n"
    "Faults (WHAT is handshake, status, ack, live, records or a memory position I,\n"
    "which strikes only the first answer for that position; may be repeated):\n"
    "  --answer-w             answer 'W' (not ready) to every 'T'\n"
    "  --answer-w-first N     answer 'W' to the first N 'T' only, then 'F'\n"
    "  --silent               answer nothing at all\n"
    "  --extra-byte WHAT      one byte (0x55) too many\n"
    "  --missing-byte WHAT    the last byte left out\n"
    "  --bad-checksum WHAT    a 24-byte answer with its checksum off by one\n"
    "  --non-data WHAT        a 24-byte answer sent as a non-data record (kind 1)\n"
    "  --bad-checksum-every K every K-th answer to 'l'/'w' has a wrong checksum\n"
    "  --bad-checksum-run N   the first N answers for the record at --bad-checksum-at\n"
    "                         (default position 0) have a wrong checksum\n"
    "  --bad-checksum-at I    position for --bad-checksum-run\n"
    "  --zero-frames          every answer to 'l'/'w' is 24 zero bytes\n"
    "  --silent-after N       no answer to 'l'/'w' once N memory positions have been served\n"
    "  --zero-frame WHAT      a 24-byte answer sent as 24 zero bytes\n"
    "  --no-answer WHAT       the answer left out (a burst of silence)\n"
    "  --pause-in WHAT        the answer sent in two halves with a pause between them\n"
    "  --pause-ms MS          length of that pause (default 50)\n"
    "  --hang-up-at I         when position I is asked for, close the terminal and exit,\n"
    "                         as a logger whose adapter is pulled out\n"
    "\n"
    "Memory positions count the records as served by 'l', from 0, non-data records\n"
    "included. 'r' starts the readout at position 0, 'l' sends the next record, 'w'\n"
    "the last one again; past the end 'l' gets no answer.\n"
    "\n"
    "Other:\n"
    "  --log FILE             append every received request to FILE as one line of hex\n"
    "                         bytes (\"54\", \"C0 03 01 00 ... 04\"), flushed at once\n"
    "  --once                 exit when the terminal has been opened and closed again\n"
    "  --help                 this text\n";

// The signal handler sets this flag, and so do a hang-up position and a closed standard input;
// every waiting loop below checks it.
volatile sig_atomic_t stopRequested = 0;

// As a namespace-scope object the state starts zeroed, so counters, timestamps and pendingCount
// begin at 0; main sets `last` and the clock epochs before serving.
struct SimState {
    SimOptions options;
    int master;                         // pseudo-terminal master
    FILE* log;                          // request log, or null
    std::vector<SimRecord> memory;      // the readout stream, non-data records included
    int cursor;                         // next position 'l' sends
    int last;                           // position 'l' sent last (-1: none)
    long recordAnswers;                 // answers to 'l'/'w' so far
    int handshakes;                     // 'T' received so far
    std::map<int, int> answersAt;       // answers sent per memory position
    // A frame starts with 0xC0 and is always 15 bytes long; HandleByte fills this array and hands
    // it on once it is complete.
    uint8_t pending[15];                // command frame being received
    int pendingCount;
    // This holds the arrival time of the latest byte, which Serve uses to give up a frame that
    // stops arriving for more than 250 ms.
    int64_t lastByteMs;
    // Live records take their flight time from this point unless --live-by-poll is set.
    int64_t startMs;
    long liveAnswers;                   // answers to 'v' so far
    int64_t readoutStartUs;             // when the last 'r' came (0: none yet)
    int64_t readoutEndUs;               // when the record answer in flight ended (0: a request came since)
    int64_t readoutLastUs;              // when the last record answer's last byte went
    long readoutRecords;                // record answers since that 'r'
    int64_t readoutWaitUs;              // since that 'r': from each record answer's end to the next request
    timespec lineFree;                  // --paced: when the last byte received was wholly there
    timespec usbEpoch;                  // --usb-latency: the adapter's timer ticks from here
    bool watchStdin;                    // it ends when its standard input (a pipe) closes
};
SimState sim;

// The monotonic clock is used here, so the values are only good for differences, such as the
// readout timing.
int64_t NowUs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000;
}

int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// After an interruption the sleep resumes with the remaining time, unless a stop has been asked
// for.
void SleepUs(int64_t us) {
    if (us <= 0) return;
    timespec ts = {(time_t)(us / 1000000), (long)(us % 1000000) * 1000};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR && !stopRequested) {
    }
}

void OnSignal(int) { stopRequested = 1; }

// ---------------------------------------------------------------------------
// Options

bool ParseNumber(const char* text, long min, long max, long* value) {
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text, &end, 0);
    if (errno || end == text || *end || v < min || v > max) return false;
    *value = v;
    return true;
}

// A kind name ORs its bit into the target; anything else must be a position from 0 to 70000.
// Repeated options accumulate, so "--extra-byte status --extra-byte 5" strikes both.
bool ParseTarget(const char* text, FaultTarget* target) {
    static const struct { const char* name; unsigned kind; } kinds[] = {
        {"handshake", KindHandshake}, {"status", KindStatus}, {"ack", KindAck},
        {"live", KindLive}, {"records", KindRecords}};
    for (const auto& k : kinds) {
        if (std::strcmp(text, k.name) == 0) {
            target->kinds |= k.kind;
            return true;
        }
    }
    long position;
    if (!ParseNumber(text, 0, 70000, &position)) return false;
    target->positions.push_back((int)position);
    return true;
}

// Exactly seven comma-separated values are accepted: a comma must follow each of the first six and
// must not follow the seventh. For example, "2,2,0,0,0,0" fails at the sixth value, and a trailing
// comma fails at the seventh.
bool ParseSettings(const char* text, uint8_t* settings) {
    std::string list = text;
    size_t start = 0;
    for (int i = 0; i < 7; i++) {
        size_t comma = list.find(',', start);
        if ((comma == std::string::npos) != (i == 6)) return false;
        long v;
        if (!ParseNumber(list.substr(start, comma - start).c_str(), 0, 255, &v)) return false;
        settings[i] = (uint8_t)v;
        start = comma + 1;
    }
    return true;
}

// The values -1 for silentAfter, hangUpAt and statusTotal mean "off", because valid settings of
// these options start at 0.
void SetDefaults(SimOptions& o) {
    o = SimOptions();
    o.records = 2400;
    o.recordings = 4;
    o.sensorFlags = 0xC0;
    o.silentAfter = -1;
    o.pauseMs = 50;
    o.hangUpAt = -1;
    o.statusTotal = -1;
    o.firmware = 105;
    o.serialNumber = 4711;
    o.badChecksumAt = 0;
    o.ackByte = 0x6A;
    const uint8_t settings[7] = {2, 2, 0, 0, 0, 0, 0};
    std::memcpy(o.settings, settings, 7);
}

// Options that take a number: name, range, destination.
struct NumberOption {
    const char* name;
    long min, max;
    int* value;
};

// The fault options that take a WHAT, or null.
FaultTarget* TargetOption(const std::string& name, SimOptions& o) {
    const struct { const char* name; FaultTarget* target; } targets[] = {
        {"--extra-byte", &o.extraByte}, {"--missing-byte", &o.missingByte}, {"--bad-checksum", &o.badChecksum},
        {"--non-data", &o.nonData},     {"--zero-frame", &o.zeroFrame},     {"--no-answer", &o.noAnswer},
        {"--pause-in", &o.pauseIn}};
    for (const auto& t : targets)
        if (name == t.name) return t.target;
    return nullptr;
}

// Each argument is matched in turn; an option that takes a value consumes the next argument, and a
// missing value counts as an error.
bool ParseOptions(int argc, char** argv, SimOptions& o) {
    SetDefaults(o);
    const NumberOption numbers[] = {
        {"--records", 0, 65535, &o.records},          {"--recordings", 1, 255, &o.recordings},
        {"--sensor-flags", 0, 255, &o.sensorFlags},   {"--answer-w-first", 0, 1000000, &o.answerWFirst},
        {"--delay-ms", 0, 600000, &o.delayMs},        {"--byte-gap-ms", 0, 60000, &o.byteGapMs},
        {"--bad-checksum-every", 1, 1000000, &o.badChecksumEvery},
        {"--bad-checksum-run", 0, 1000000, &o.badChecksumRun},
        {"--bad-checksum-at", 0, 70000, &o.badChecksumAt}, {"--silent-after", 0, 70000, &o.silentAfter},
        {"--status-total", 0, 65535, &o.statusTotal}, {"--firmware", 0, 255, &o.firmware},
        {"--pause-ms", 0, 60000, &o.pauseMs},         {"--hang-up-at", 0, 70000, &o.hangUpAt},
        {"--serial", 0, 65535, &o.serialNumber},      {"--ack-byte", 0, 255, &o.ackByte},
        {"--usb-latency", 1, 255, &o.usbLatencyMs},
    };
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Only boolean flags leave `used` false, so only they do not skip the next argument, and
        // the error message shows a value only when one was consumed.
        bool used = true;  // the value was consumed
        bool ok = true;
        const NumberOption* number = nullptr;
        for (const NumberOption& n : numbers)
            if (a == n.name) number = &n;
        if (a == "--help") {
            std::fputs(Usage, stdout);
            // Exiting here ends the program before any terminal or log is opened.
            std::exit(0);
        } else if (number) {
            long v;
            ok = value && ParseNumber(value, number->min, number->max, &v);
            if (ok) *number->value = (int)v;
        } else if (a == "--lov" || a == "--log") {
            ok = value != nullptr;
            if (ok) (a == "--lov" ? o.lovPath : o.logPath) = value;
        } else if (a == "--settings") {
            ok = value && ParseSettings(value, o.settings);
        } else if (a == "--non-data-at") {
            long v;
            ok = value && ParseNumber(value, 0, 65535, &v);
            if (ok) o.nonDataAt.push_back((int)v);
        } else if (FaultTarget* t = TargetOption(a, o)) {
            ok = value && ParseTarget(value, t);
        } else {
            used = false;
            // An unknown name finds no flag and is reported as a bad option.
            bool* flag = a == "--once" ? &o.once : a == "--answer-w" ? &o.answerW : a == "--silent" ? &o.silent
                       : a == "--paced" ? &o.paced : a == "--zero-frames" ? &o.zeroFrames
                       : a == "--live-by-poll" ? &o.liveByPoll : a == "--timing" ? &o.timing
                       : a == "--status-byte9" ? &o.statusByte9 : nullptr;
            ok = flag != nullptr;
            if (flag) *flag = true;
        }
        if (!ok) {
            std::fprintf(stderr, "zeb-sim: bad option or value: %s%s%s\n", a.c_str(), used && value ? " " : "", used && value ? value : "");
            std::fprintf(stderr, "Try zeb-sim --help.\n");
            return false;
        }
        if (used) i++;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Memory

bool BuildMemory() {
    std::vector<SimRecord> data;
    if (!sim.options.lovPath.empty()) {
        std::string error;
        if (!LoadLovRecords(sim.options.lovPath, &data, &error)) {
            std::fprintf(stderr, "zeb-sim: %s\n", error.c_str());
            return false;
        }
    } else {
        data = MakeDemoFlights(sim.options.records, sim.options.recordings, sim.options.settings[0], sim.options.sensorFlags);
    }
    sim.memory.clear();
    for (size_t i = 0; i <= data.size(); i++) {
        for (int at : sim.options.nonDataAt) {
            if ((size_t)at != i) continue;
            // A marker copies the record it precedes, or the previous one at the end, or is all
            // zero when there is no data; setting kind bits 0-2 of byte 5 to 1 and resealing keeps
            // its checksum valid.
            SimRecord marker = i < data.size() ? data[i] : i > 0 ? data[i - 1] : SimRecord{};
            marker.bytes[5] = (uint8_t)((marker.bytes[5] & 0xF8) | 1);
            SealRecord(marker.bytes);
            sim.memory.push_back(marker);
        }
        if (i < data.size()) sim.memory.push_back(data[i]);
    }
    return true;
}

// Only kind-0 records are counted, so inserted markers do not change the total in the status
// reply.
int DataRecordCount() {
    int n = 0;
    for (const SimRecord& r : sim.memory) n += (r.bytes[5] & 7) == 0;
    return n;
}

// ---------------------------------------------------------------------------
// Answers

bool Targets(const FaultTarget& t, unsigned kind, int position) {
    if (t.kinds & kind) return true;
    if (position < 0 || sim.answersAt[position] != 1) return false;
    for (int p : t.positions)
        if (p == position) return true;
    return false;
}

// Short writes are continued and EINTR is retried. On an error or a zero-byte write the rest of
// the data is dropped without any report.
void WriteAll(const uint8_t* data, size_t count) {
    while (count > 0) {
        ssize_t n = write(sim.master, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nobody on the line any more
        data += n;
        count -= (size_t)n;
    }
}

// A long wait (the gaps of a slow answer) still notices that the standard
// input has closed, so that the simulator ends then as promised.
void WaitUntil(const timespec& t) {
    const long long SliceNs = 50000000LL;
    while (!stopRequested) {
        timespec now = LineNow();
        long long leftNs = (long long)(t.tv_sec - now.tv_sec) * 1000000000LL + (t.tv_nsec - now.tv_nsec);
        if (leftNs <= 0) return;
        if (!sim.watchStdin || leftNs <= SliceNs) {
            if (LineSleepUntil(t)) return;
            continue;
        }
        pollfd p = {0, POLLIN, 0};
        char scratch[256];
        if (poll(&p, 1, (int)(SliceNs / 1000000)) > 0 && read(0, scratch, sizeof scratch) <= 0) stopRequested = 1;
    }
}

// The adapter's latency timer runs all the time: at each tick it sends the
// computer what it has received (or, with nothing, only its status), so a
// byte that reaches it goes on at the next tick.
timespec NextUsbTick(const timespec& t) {
    const long long period = sim.options.usbLatencyMs * 1000000LL;
    long long since = (long long)(t.tv_sec - sim.usbEpoch.tv_sec) * 1000000000LL + (t.tv_nsec - sim.usbEpoch.tv_nsec);
    timespec tick = sim.usbEpoch;
    LineAddNs(tick, (since / period + 1) * period);
    return tick;
}

// Each byte leaves once its bits have passed (paced) and after the gap
// before it; through an adapter, what has come by a tick goes on then.
void Transmit(const uint8_t* data, size_t count) {
    const SimOptions& o = sim.options;
    if (!o.paced && o.byteGapMs == 0 && o.usbLatencyMs == 0) {
        WriteAll(data, count);
        return;
    }
    // `due` is when each byte has wholly reached the far end. Each byte after the first adds the
    // gap, and with --paced every byte adds 86806 ns.
    timespec due = LineNow();
    timespec tick = due;
    size_t held = 0;  // bytes in the adapter, the last of them data[i - 1]
    for (size_t i = 0; i < count && !stopRequested; i++) {
        if (i > 0) LineAddNs(due, o.byteGapMs * 1000000LL);
        if (o.paced) LineAddNs(due, LineByteNs);
        if (o.usbLatencyMs == 0) {
            WaitUntil(due);
            WriteAll(data + i, 1);
            continue;
        }
        // A byte that arrives before the pending tick joins the batch the adapter holds.
        if (held > 0 && LineBefore(due, tick)) {
            held++;
            continue;
        }
        // Otherwise the held batch goes out at its tick, and this byte starts a new batch due at
        // the first tick after its own arrival. A paced 24-byte record takes about 2.1 ms, so at
        // 16 ms it usually leaves in one write, or in two when a tick falls inside it.
        if (held > 0) {
            WaitUntil(tick);
            WriteAll(data + i - held, held);
        }
        tick = NextUsbTick(due);
        held = 1;
    }
    // The last batch still held is sent at its tick unless a stop came first.
    if (held > 0 && !stopRequested) {
        WaitUntil(tick);
        WriteAll(data + count - held, held);
    }
}

// Sends an answer of `kind`, for memory `position` (or -1), with the faults
// aimed at it.
void Answer(unsigned kind, int position, const uint8_t* data, size_t count) {
    const SimOptions& o = sim.options;
    if (o.silent) return;
    // The count rises before any Targets call, so the first answer for a position sees 1.
    if (position >= 0) sim.answersAt[position]++;
    if (Targets(o.noAnswer, kind, position)) return;
    uint8_t out[SimRecordSize + 1];
    std::memcpy(out, data, count);
    if (count == SimRecordSize && Targets(o.zeroFrame, kind, position)) std::memset(out, 0, count);
    if (count == SimRecordSize && Targets(o.nonData, kind, position)) {
        out[5] = (uint8_t)((out[5] & 0xF8) | 1);
        SealRecord(out);
    }
    // The checksum is changed after the non-data reseal, so a record that is both non-data and
    // damaged still has a wrong checksum.
    if (count == SimRecordSize && Targets(o.badChecksum, kind, position)) out[23]++;
    if (Targets(o.missingByte, kind, position) && count > 0) count--;
    // `out` has one byte beyond a record for this extra byte.
    if (Targets(o.extraByte, kind, position)) out[count++] = 0x55;
    SleepUs((int64_t)o.delayMs * 1000);
    // A 24-byte answer splits into 12 + 12; a one-byte answer splits into 0 bytes, the pause, then
    // 1 byte.
    size_t half = Targets(o.pauseIn, kind, position) ? count / 2 : count;
    Transmit(out, half);
    if (half < count) {
        SleepUs((int64_t)o.pauseMs * 1000);
        Transmit(out + half, count - half);
    }
}

void AnswerByte(unsigned kind, uint8_t byte) { Answer(kind, -1, &byte, 1); }

// With --answer-w-first 2, the first two 'T' get 'W' and the third gets 'F'; --answer-w overrides
// the count.
void AnswerHandshake() {
    sim.handshakes++;
    bool notReady = sim.options.answerW || sim.handshakes <= sim.options.answerWFirst;
    AnswerByte(KindHandshake, notReady ? 'W' : 'F');
}

// Bytes 6-7 (total, high byte first), 8 (firmware), 9, 10-15 (settings 0-5), 16-17 (serial, high
// byte first) and 18 (setting 6) are filled; the rest stay 0 before the seal. A total of 2400 is
// sent as 0x09 0x60.
void AnswerStatus() {
    const SimOptions& o = sim.options;
    uint8_t r[SimRecordSize] = {};
    int total = o.statusTotal >= 0 ? o.statusTotal : DataRecordCount();
    r[6] = (uint8_t)(total >> 8);
    r[7] = (uint8_t)total;
    r[8] = (uint8_t)o.firmware;
    r[9] = o.statusByte9 ? 1 : 0;
    std::memcpy(r + 10, o.settings, 6);
    r[16] = (uint8_t)(o.serialNumber >> 8);
    r[17] = (uint8_t)o.serialNumber;
    r[18] = o.settings[6];
    SealRecord(r);
    Answer(KindStatus, -1, r, SimRecordSize);
}

// A record of the memory stream, as asked for by 'l' or 'w'.
void AnswerRecord(int position) {
    const SimOptions& o = sim.options;
    if (position < 0 || position >= (int)sim.memory.size()) return;
    if (o.silentAfter >= 0 && position >= o.silentAfter) return;
    if (position == o.hangUpAt) {
        // The terminal goes with the process, as a device whose adapter is pulled out.
        stopRequested = 1;
        return;
    }
    sim.recordAnswers++;
    SimRecord r = sim.memory[position];
    // recordAnswers rises first, so with K = 3 the 3rd, 6th and later answers are damaged, counted
    // across all readouts. answersAt has not yet counted this answer, so a run of 2 damages the
    // first two answers for that position and leaves the third intact.
    bool damaged = (o.badChecksumEvery > 0 && sim.recordAnswers % o.badChecksumEvery == 0) ||
                   (position == o.badChecksumAt && sim.answersAt[position] < o.badChecksumRun);
    if (o.zeroFrames) std::memset(r.bytes, 0, sizeof r.bytes);
    else if (damaged) r.bytes[23]++;
    Answer(KindRecords, position, r.bytes, SimRecordSize);
    // The answer has been written when Transmit returns, so this marks its last byte for the wait
    // measured in HandleByte.
    sim.readoutEndUs = NowUs();
    sim.readoutLastUs = sim.readoutEndUs;
    sim.readoutRecords++;
}

void AnswerLive() {
    // Polled mode gives 0, 200, 400 ms and so on for successive polls; otherwise the time is the
    // elapsed milliseconds since the start.
    int64_t ms = sim.options.liveByPoll ? sim.liveAnswers * 200 : NowMs() - sim.startMs;
    sim.liveAnswers++;
    SimRecord r = MakeLiveRecord((uint32_t)ms, sim.options.sensorFlags);
    Answer(KindLive, -1, r.bytes, SimRecordSize);
}

// ---------------------------------------------------------------------------
// Requests

void LogRequest(const uint8_t* data, int count) {
    if (!sim.log) return;
    for (int i = 0; i < count; i++) std::fprintf(sim.log, i ? " %02X" : "%02X", data[i]);
    std::fputc('\n', sim.log);
    std::fflush(sim.log);
}

// In a frame, byte 1 must be 0x03, byte 2 is the command, and byte 14 is the sum modulo 256 of
// bytes 1 to 13. Unknown commands are logged but get no answer.
void HandleFrame(const uint8_t* f) {
    uint8_t sum = 0;
    for (int i = 1; i <= 13; i++) sum = (uint8_t)(sum + f[i]);
    if (f[1] != 0x03 || sum != f[14]) return;  // the logger ignores damaged frames
    switch (f[2]) {
    case 1:
        AnswerStatus();
        break;
    case 2:
        // Frame bytes 3-9 become the seven settings, so later status replies report them.
        std::memcpy(sim.options.settings, f + 3, 7);
        AnswerByte(KindAck, (uint8_t)sim.options.ackByte);
        break;
    case 3:
        // The logger marks its memory as free: a readout finds nothing.
        sim.memory.clear();
        sim.cursor = 0;
        sim.last = -1;
        AnswerByte(KindAck, (uint8_t)sim.options.ackByte);
        break;
    default:
        break;
    }
}

// Every byte outside a frame lands here; letters other than those listed are logged and otherwise
// ignored.
void HandleLetter(uint8_t letter) {
    switch (letter) {
    case 'T':
        AnswerHandshake();
        break;
    case 'v':
        AnswerLive();
        break;
    // Restarts the readout at position 0 and resets the timing of the --timing report; 'r' itself
    // gets no answer.
    case 'r':
        sim.cursor = 0;
        sim.last = -1;
        sim.readoutStartUs = NowUs();
        sim.readoutEndUs = 0;
        sim.readoutLastUs = sim.readoutStartUs;
        sim.readoutRecords = 0;
        sim.readoutWaitUs = 0;
        break;
    case 'l':
        // Past the end, the cursor stays put and 'l' gets no answer.
        if (sim.cursor < (int)sim.memory.size()) {
            sim.last = sim.cursor++;
            AnswerRecord(sim.last);
        }
        break;
    case 'w':
        AnswerRecord(sim.last);
        break;
    default:  // 'S' and 's' start and stop logging and get no answer.
        break;
    }
}

// An incomplete frame is logged as it stands and then dropped, so the next byte is read as a new
// request.
void FlushPartialFrame() {
    if (sim.pendingCount == 0) return;
    LogRequest(sim.pending, sim.pendingCount);
    sim.pendingCount = 0;
}

// The wait before the next 'l' or 'w' is added once per record answer, because readoutEndUs is
// reset until the next answer ends. After 0xC0, the next 14 bytes join the frame whatever their
// values, letters included, and the frame is logged before it is handled.
void HandleByte(uint8_t b) {
    sim.lastByteMs = NowMs();
    if (sim.readoutRecords > 0 && sim.readoutEndUs > 0 && (b == 'l' || b == 'w')) {
        sim.readoutWaitUs += NowUs() - sim.readoutEndUs;
        sim.readoutEndUs = 0;  // until the next answer ends
    }
    if (sim.pendingCount > 0 || b == 0xC0) {
        sim.pending[sim.pendingCount++] = b;
        if (sim.pendingCount == 15) {
            LogRequest(sim.pending, 15);
            sim.pendingCount = 0;
            HandleFrame(sim.pending);
        }
        return;
    }
    LogRequest(&b, 1);
    HandleLetter(b);
}

// ---------------------------------------------------------------------------
// The terminal

bool OpenTerminal() {
    sim.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (sim.master < 0 || grantpt(sim.master) != 0 || unlockpt(sim.master) != 0) {
        std::perror("zeb-sim: pseudo-terminal");
        return false;
    }
    termios t;
    if (tcgetattr(sim.master, &t) == 0) {
        cfmakeraw(&t);
        cfsetispeed(&t, B115200);
        cfsetospeed(&t, B115200);
        tcsetattr(sim.master, TCSANOW, &t);
    }
    fcntl(sim.master, F_SETFD, FD_CLOEXEC);
    const char* name = ptsname(sim.master);
    if (!name) {
        std::perror("zeb-sim: ptsname");
        return false;
    }
    std::printf("%s\n", name);
    std::fflush(stdout);
    return true;
}

// Only a pipe on standard input is watched: a terminal would stop a
// background simulator, and /dev/null would end it at once.
bool StdinIsPipe() {
    struct stat st;
    return fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// SIGPIPE is ignored, so a write to a closed line returns an error instead of ending the process.
void InstallSignals() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

// Serves the terminal until a reason to stop. While nobody has the slave
// open the master reports a hang-up at once, so that state is polled slowly.
void Serve() {
    bool watchStdin = sim.watchStdin;
    bool clientSeen = false;
    while (!stopRequested) {
        pollfd fds[2] = {{sim.master, POLLIN, 0}, {watchStdin ? 0 : -1, POLLIN, 0}};
        int r = poll(fds, 2, sim.pendingCount ? 50 : 500);
        if (r < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) {
            char scratch[256];
            // End of file or an error on standard input ends serving; anything that is read is
            // discarded.
            if (read(0, scratch, sizeof scratch) <= 0) return;
        }
        if (fds[0].revents & POLLIN) {
            uint8_t buffer[256];
            ssize_t n = read(sim.master, buffer, sizeof buffer);
            // All bytes of one read share this time; with --paced each byte is handled only when
            // it would have arrived on a real line, one after the other.
            timespec readAt = LineNow();
            for (ssize_t i = 0; i < n && !stopRequested; i++) {
                if (sim.options.paced) WaitUntil(LineReceiveDue(sim.lineFree, readAt));
                HandleByte(buffer[i]);
            }
            clientSeen = true;
        } else if (fds[0].revents & (POLLHUP | POLLERR)) {
            if (clientSeen && sim.options.once) return;
            FlushPartialFrame();
            SleepUs(5000);
        } else {
            clientSeen = true;  // no hang-up reported: the slave is open
        }
        // A frame cut short is given up after a quarter of a second.
        if (sim.pendingCount && NowMs() - sim.lastByteMs > 250) FlushPartialFrame();
    }
}

}  // namespace

// Options and memory are ready before the terminal is opened, so its path is printed only when the
// simulator can answer.
int main(int argc, char** argv) {
    if (!ParseOptions(argc, argv, sim.options)) return 2;
    if (!BuildMemory()) return 1;
    // -1 means no record has been sent yet, so a 'w' before any 'l' gets no answer.
    sim.last = -1;
    sim.startMs = NowMs();
    // The adapter's ticks are counted from here for the whole run.
    sim.usbEpoch = LineNow();
    if (!sim.options.logPath.empty()) {
        sim.log = std::fopen(sim.options.logPath.c_str(), "a");
        if (!sim.log) {
            std::perror(("zeb-sim: " + sim.options.logPath).c_str());
            return 1;
        }
    }
    InstallSignals();
    sim.watchStdin = StdinIsPipe();
    if (sim.options.paced || sim.options.usbLatencyMs) KeepLinePace();
    if (!OpenTerminal()) return 1;
    Serve();
    // A frame that was cut off at exit is still written to the log.
    FlushPartialFrame();
    // The report appears only when an 'r' was received; the line time runs from that 'r' to the
    // last byte of the last record answer.
    if (sim.options.timing && sim.readoutStartUs != 0) {
        std::fprintf(stderr, "zeb-sim: readout: %ld records in %.4f s on the line, %.4f s of it waiting for requests\n",
                     sim.readoutRecords, (double)(sim.readoutLastUs - sim.readoutStartUs) / 1e6,
                     (double)sim.readoutWaitUs / 1e6);
    }
    if (sim.log) std::fclose(sim.log);
    close(sim.master);
    return 0;
}
