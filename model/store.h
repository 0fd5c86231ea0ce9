// Samples as the logger sends them, the one store that holds them and the
// index that divides the store into recordings.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// A record, 24 bytes, the logger's answer to 'v', 'l' and 'w'. Its fields are
// little-endian but the checksum, which is big-endian; offsets and sizes:
//   offset size  meaning
//        0    4  u32 ms since the start of the recording
//        4    1  sensor flags
//        5    1  tag: record kind in bits 0-2 (0: a data record), recording number - 1 in bits 3-7
//        6    2  u16, bits 0-11 receiver voltage in 10 mV
//        8    2  s16 voltage, 10 mV
//       10    2  u16 current, raw
//       12    2  u16 rpm, raw
//       14    2  u16 altitude, raw
//       16    6  s16 analog 1, 2, 3, tenths; -1000 = no value
//       22    2  u16 big-endian checksum: 1 + the sum of bytes 0..21
enum RecordOffset {
    RecTimeMs = 0,       // u32 ms since the start of the recording
    RecSensorFlags = 4,  // u8
    RecTag = 5,          // u8: kind in bits 0-2, recording number - 1 in bits 3-7
    RecRxWord = 6,       // u16, bits 0-11 receiver voltage in 10 mV
    RecVoltage = 8,      // s16, 10 mV
    RecCurrentRaw = 10,  // u16
    RecRpmRaw = 12,      // u16
    RecAltitudeRaw = 14, // u16
    RecAnalog1 = 16,     // s16, tenths; -1000 = no value
    RecAnalog2 = 18,     // s16
    RecAnalog3 = 20,     // s16
    RecChecksum = 22,    // u16 big-endian
    RecordSize = 24
};
// The kind bits of the tag: only a record whose kind is 0 holds a sample.
enum : uint8_t { RecordKindMask = 0x07 };

struct Sample {
    uint8_t raw[RecordSize];  // the record bytes exactly as received
    uint16_t rxVoltage;       // receiver voltage, 10 mV
    int32_t current;          // current, 10 mA; may be negative
    uint32_t rpm;             // revolutions per minute
    int16_t altitude;         // altitude, 0.1 m; may be negative
};

// Field readers on the raw part.
uint32_t SampleTimeMs(const Sample& s);
uint8_t SampleSensorFlags(const Sample& s);
uint8_t SampleRecordTag(const Sample& s);
int16_t SampleVoltage(const Sample& s);
int16_t SampleAnalog(const Sample& s, int which);  // which = 1, 2, 3
// Field writers on the raw part (statistics blocks, tests, the simulator).
void SetSampleVoltage(Sample& s, int16_t v);
void SetSampleAnalog(Sample& s, int which, int16_t v);
// (sensorFlags & 0x30) != 0 and (sensorFlags & 0xC0) != 0.
bool IsServoInput(uint8_t sensorFlags);
bool IsInternalTemperature(uint8_t sensorFlags);

enum : int { MaxRecordings = 249, RecordingTableSize = 250, MaxSamples = 65535 };

struct SampleStore {
    Sample* samples;       // room for at least sampleCount + 1 (the spare slot)
    uint32_t capacity;     // slots allocated
    uint16_t sampleCount;  // samples held
};

struct RecordingIndex {
    uint16_t firstSample[RecordingTableSize];  // first sample of recording r; [recordingCount] = sampleCount
    uint8_t recordingCount;                    // recordings held
};

extern SampleStore sampleStore;
extern RecordingIndex recordingIndex;

// Creates the store empty with room for `slots` samples (start-up: 3).
bool CreateStore(uint32_t slots);
// Resizes the store to exactly `slots`; false (store unchanged) on failure.
bool ResizeStore(uint32_t slots);
// Test seam: the n-th resize from now on fails (0 = never).
void FailStoreResizeAt(int n);

// Decodes 24 record bytes into a sample: the bytes as they are and the four values.
void DecodeRecord(const uint8_t* record, Sample& out);
// Empties store and index; false when the resize fails (the caller reports it).
bool ResetStore();

enum AppendResult {
    AppendFailed,         // the store could not grow (the caller reports it)
    AppendSameRecording,  // appended to the running recording
    AppendNewRecording,   // appended as the first sample of a new recording
    AppendFull            // not appended: store or recording table is full
};
// Appends the 24 bytes of one data record.
AppendResult AppendSample(const uint8_t* record);
// Writes the end entry of the index.
void CloseRecordings();
// Samples of recording r.
uint16_t RecordingSampleCount(uint8_t r);
// The logger's recording number of recording r, (recordTag >> 3) + 1.
unsigned RecordingNumber(uint8_t r);
// The analog-1 mode a sample carries (0 temperature, 1 millivolt, 2+ speed).
// The record has no field for it yet, so it is 0 for every sample; the views
// still take it per sample, so that the labels and units of the other modes
// follow once a logger shows where it sends the mode.
uint8_t SampleAnalog1Mode(const Sample& s);

// The beep and the box "Nicht genügend Speicher !" over `owner`, for a
// caller whose store could not grow.
void ReportOutOfMemory(HWindow owner);
