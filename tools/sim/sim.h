// zeb-sim, the UniLog simulator: its options, its memory image and the
// checksum shared by the parts of the program. Plain POSIX and the C++
// standard library; it shares no code with ZEB itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : int { SimRecordSize = 24 };

struct SimRecord {
    uint8_t bytes[SimRecordSize];  // one record exactly as it goes on the line
};

// The kinds of answer a fault can be aimed at (bit masks).
enum AnswerKind : unsigned {
    KindHandshake = 1, KindStatus = 2, KindAck = 4, KindLive = 8, KindRecords = 16
};

// Where a fault strikes: some kinds of answer, and/or the first answer for
// some positions of the memory stream.
struct FaultTarget {
    unsigned kinds;                 // AnswerKind bits
    std::vector<int> positions;     // memory positions (first answer only)
};

struct SimOptions {
    int records;                    // data records of the generated memory
    int recordings;                 // recordings they are split into
    int sensorFlags;                // byte 4 of generated records
    std::string lovPath;            // memory image from a .lov file instead
    std::string logPath;            // every received request, as hex lines
    bool once;                      // exit when the client has hung up
    bool answerW;                   // 'W' to every 'T'
    int answerWFirst;               // 'W' to the first n 'T' only
    bool silent;                    // no answer at all
    int delayMs;                    // before every answer
    bool paced;                     // 10 bits per byte at 115200 baud
    int byteGapMs;                  // pause between the bytes of an answer
    int usbLatencyMs;               // latency timer of a USB-serial adapter in between (0: none)
    bool liveByPoll;                // live records follow the polls, not the clock
    bool timing;                    // report the readout's time on the line at the end
    FaultTarget extraByte;          // one byte too many
    FaultTarget missingByte;        // the last byte left out
    FaultTarget badChecksum;        // checksum off by one
    FaultTarget nonData;            // a 24-byte answer turned into a non-data record (kind 1)
    int badChecksumEvery;           // every k-th record answer damaged
    int badChecksumRun;             // the first n answers for one position damaged
    int badChecksumAt;              // ... at this position
    std::vector<int> nonDataAt;     // non-data records inserted before these data records
    bool zeroFrames;                // every record answer is 24 zero bytes
    FaultTarget zeroFrame;          // a 24-byte answer sent as 24 zero bytes
    FaultTarget noAnswer;           // the answer left out
    FaultTarget pauseIn;            // the answer sent in two halves with a pause between
    int pauseMs;                    // ... of this length
    int hangUpAt;                   // close the terminal and exit when this position is asked for (-1: never)
    int silentAfter;                // record requests beyond this position get no answer (-1: never)
    int statusTotal;                // record count reported by the status reply (-1: the real one)
    bool statusByte9;               // status reply byte 9 set
    int firmware;                   // status reply byte 8
    int serialNumber;               // status reply bytes 16-17
    uint8_t settings[7];            // storage rate, blades, autostart current, rx start,
                                    // autostart time, current sensor, A1 mode
    int ackByte;                    // answer to write settings and clear
};

// 1 + bytes 0..21 as unsigned 16-bit, written big-endian into bytes 22-23.
void SealRecord(uint8_t* bytes);

// Generated demo flights: `records` data records in `recordings` recordings
// at the storage rate `rate` (0 = 1/16 s ... 7 = 10 s).
std::vector<SimRecord> MakeDemoFlights(int records, int recordings, int rate, int sensorFlags);
// The records of a .lov file; false with a message in `error` when it is unusable.
bool LoadLovRecords(const std::string& path, std::vector<SimRecord>* records, std::string* error);
// A live record of the flight model `ms` milliseconds after the start.
SimRecord MakeLiveRecord(uint32_t ms, int sensorFlags);
