// Shared by the fuzz targets: a headless platform with a settings file and a
// folder of their own, and the checks that store and index are consistent.
// A failed check prints what broke and aborts, which libFuzzer reports as a
// crash with the input that caused it.
#pragma once

#include "model/store.h"

#include <string>
#include <vector>

// Starts the platform offscreen with scripted message boxes and a fresh
// temporary folder (removed at exit); creates the store as start-up does.
void StartFuzzPlatform();
// Delivers the events the platform has posted, as the application's event
// loop would between two user actions; without it they pile up run by run.
void DeliverPostedEvents();
// The temporary folder, without a trailing slash.
const std::string& FuzzFolder();
// Writes `size` bytes to `path`, replacing it; aborts when that fails.
void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size);
std::wstring WidePath(const std::string& path);

// Aborts with `what` when `condition` is false.
void FuzzCheck(bool condition, const char* what);
// The rules every reader of store and index relies on: room for the spare
// slot, at most 249 recordings, none of them empty, the end entry equal to
// the sample count, and every sample's derived values decoded from its bytes.
void CheckStoreConsistent();

// A copy of store and index, to prove that a refused input changed nothing.
struct StoreSnapshot {
    std::vector<Sample> samples;  // samples[0..sampleCount], spare slot included
    uint16_t sampleCount;
    uint8_t recordingCount;
    uint16_t firstSample[RecordingTableSize];
};
StoreSnapshot TakeStoreSnapshot();
bool StoreEquals(const StoreSnapshot& snapshot);
// The record bytes and the four derived values (padding plays no part).
bool SamplesEqual(const Sample& a, const Sample& b);
// Fills the store with `count` samples in recordings of `perRecording`
// samples and puts a live value into the spare slot.
void FillStore(unsigned count, unsigned perRecording);
