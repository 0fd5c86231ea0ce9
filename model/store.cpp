// The sample store grows by exactly one slot per appended sample and always
// keeps one spare slot past the last sample for the live view.
#include "model/store.h"

#include "model/byte_order.h"

#include <cstdlib>
#include <cstring>

SampleStore sampleStore;
RecordingIndex recordingIndex;

namespace {

int resizeFailAt = 0;     // test seam: countdown to a failing resize
uint8_t previousTag = 0xFF;  // recordTag of the sample appended last; 0xFF: none

}  // namespace

uint32_t SampleTimeMs(const Sample& s) { return GetLe32(s.raw + RecTimeMs); }
uint8_t SampleSensorFlags(const Sample& s) { return s.raw[RecSensorFlags]; }
uint8_t SampleRecordTag(const Sample& s) { return s.raw[RecTag]; }
int16_t SampleVoltage(const Sample& s) { return (int16_t)GetLe16(s.raw + RecVoltage); }
int16_t SampleAnalog(const Sample& s, int which) {
    return (int16_t)GetLe16(s.raw + RecAnalog1 + 2 * (which - 1));
}
void SetSampleVoltage(Sample& s, int16_t v) { PutLe16(s.raw + RecVoltage, (uint16_t)v); }
void SetSampleAnalog(Sample& s, int which, int16_t v) {
    PutLe16(s.raw + RecAnalog1 + 2 * (which - 1), (uint16_t)v);
}
bool IsServoInput(uint8_t sensorFlags) { return (sensorFlags & 0x30) != 0; }
bool IsInternalTemperature(uint8_t sensorFlags) { return (sensorFlags & 0xC0) != 0; }

// The record layout carries no field for the logger's A1 mode: byte 4's low
// bits are not interpreted and rxWord's bits 12-15 are not documented as the
// mode. Until a logger shows where it sends it, every sample means mode 0.
uint8_t SampleAnalog1Mode(const Sample&) { return 0; }

void DecodeRecord(const uint8_t* record, Sample& out) {
    std::memcpy(out.raw, record, RecordSize);
    out.rxVoltage = (uint16_t)(GetLe16(record + RecRxWord) & 0x0FFF);
    uint16_t currentRaw = GetLe16(record + RecCurrentRaw);
    out.current = currentRaw > 55536 ? (int32_t)currentRaw - 65536 : (int32_t)currentRaw;
    uint16_t rpmRaw = GetLe16(record + RecRpmRaw);
    out.rpm = rpmRaw <= 50000 ? rpmRaw : (uint32_t)rpmRaw * 10u - 450000u;
    out.altitude = (int16_t)(uint16_t)((GetLe16(record + RecAltitudeRaw) + 20000u) & 0xFFFFu);
}

bool CreateStore(uint32_t slots) {
    sampleStore.samples = nullptr;
    sampleStore.capacity = 0;
    sampleStore.sampleCount = 0;
    recordingIndex.recordingCount = 0;
    recordingIndex.firstSample[0] = 0;
    previousTag = 0xFF;
    return ResizeStore(slots);
}

void FailStoreResizeAt(int n) { resizeFailAt = n; }

bool ResizeStore(uint32_t slots) {
    if (resizeFailAt > 0 && --resizeFailAt == 0) return false;
    if (slots == 0) slots = 1;
    void* grown = std::realloc(sampleStore.samples, (size_t)slots * sizeof(Sample));
    if (!grown) return false;
    Sample* samples = static_cast<Sample*>(grown);
    if (slots > sampleStore.capacity) {
        std::memset(samples + sampleStore.capacity, 0, (size_t)(slots - sampleStore.capacity) * sizeof(Sample));
    }
    sampleStore.samples = samples;
    sampleStore.capacity = slots;
    return true;
}

bool ResetStore() {
    sampleStore.sampleCount = 0;
    recordingIndex.recordingCount = 0;
    recordingIndex.firstSample[0] = 0;
    previousTag = 0xFF;
    if (!ResizeStore(1)) {
        // A store that cannot even shrink keeps its old, larger array: still room
        // for the spare slot, so the invariant holds.
        return false;
    }
    return true;
}

AppendResult AppendSample(const uint8_t* record) {
    if (sampleStore.sampleCount >= MaxSamples) return AppendFull;
    uint8_t tag = record[RecTag];
    bool newRecording = tag != previousTag;
    if (newRecording && recordingIndex.recordingCount >= MaxRecordings) return AppendFull;
    if (sampleStore.capacity < (uint32_t)sampleStore.sampleCount + 2 &&
        !ResizeStore((uint32_t)sampleStore.sampleCount + 2)) {
        return AppendFailed;
    }
    DecodeRecord(record, sampleStore.samples[sampleStore.sampleCount]);
    if (newRecording) {
        recordingIndex.firstSample[recordingIndex.recordingCount] = sampleStore.sampleCount;
        recordingIndex.recordingCount++;
        previousTag = tag;
    }
    sampleStore.sampleCount++;
    return newRecording ? AppendNewRecording : AppendSameRecording;
}

void CloseRecordings() {
    recordingIndex.firstSample[recordingIndex.recordingCount] = sampleStore.sampleCount;
}

uint16_t RecordingSampleCount(uint8_t r) {
    return (uint16_t)(recordingIndex.firstSample[r + 1] - recordingIndex.firstSample[r]);
}

unsigned RecordingNumber(uint8_t r) {
    return (unsigned)(SampleRecordTag(sampleStore.samples[recordingIndex.firstSample[r]]) >> 3) + 1;
}

void ReportOutOfMemory(HWindow owner) {
    ErrorBeep();
    ShowMessageBox(owner, L"Nicht genügend Speicher !", L"Fehler", BoxOk | BoxIconStop);
}
