// The fuzz targets' headless platform and their consistency checks.
#include "fuzz/support/fuzz_support.h"

#include "link/serial_link.h"
#include "platform/platform.h"
#include "platform/testing.h"

#include <QCoreApplication>
#include <QEvent>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// The temporary folder made by StartFuzzPlatform; it stays empty until mkdtemp succeeds, so
// RemoveFolder does nothing before that.
std::string folder;

void RemoveFolder() {
    if (folder.empty()) return;
    // RemoveFolder runs through atexit, and a failed removal only prints a note. It leaves the
    // exit status as it is.
    std::string command = "rm -rf '" + folder + "'";
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "fuzz: cannot remove %s\n", folder.c_str());
}

}  // namespace

void StartFuzzPlatform() {
    // QApplication keeps a reference to argc, so both live as long as the process.
    static int argc = 1;
    static char name[] = "zeb-fuzz";
    static char* argv[] = {name, nullptr};
    // This is set before PlatformInit so that Qt starts with the offscreen platform and needs no
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // mkdtemp rewrites the X's in place, so the template has to be a writable array and not a
    // string literal.
    char dir[] = "/tmp/zeb-fuzz-XXXXXX";
    FuzzCheck(mkdtemp(dir) != nullptr, "cannot make a temporary folder");
    folder = dir;
    // This is registered only after the folder name is known, so the exit handler always has a
    // real path to remove.
    std::atexit(RemoveFolder);
    // The settings file sits inside the fresh folder and is named before the platform starts, so
    // no run reads or writes settings left by another.
    setenv("ZEB_SETTINGS", (folder + "/settings.ini").c_str(), 1);
    FuzzCheck(PlatformInit(argc, argv), "the platform does not start");
    ScriptMessageBoxes(true);
    ScriptFileDialogs(true);
    FuzzCheck(CreateStore(3), "the store cannot be created");
}

void DeliverPostedEvents() {
    QCoreApplication::processEvents();
    // processEvents alone leaves objects passed to deleteLater alive outside an event loop.
    // Sending the DeferredDelete events explicitly frees them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

const std::string& FuzzFolder() { return folder; }

void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    FuzzCheck(f != nullptr, "cannot create the input file");
    // With size 0 nothing is written and fwrite would return 0, so an empty input counts as
    // written and data may be null.
    bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    // fclose runs even after a short write, so the file is never left open.
    FuzzCheck(std::fclose(f) == 0 && ok, "cannot write the input file");
}

// Each byte becomes one wide character without any multibyte decoding.
std::wstring WidePath(const std::string& path) { return std::wstring(path.begin(), path.end()); }

void FuzzCheck(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what);
    std::abort();
}

bool SamplesEqual(const Sample& a, const Sample& b) {
    return std::memcmp(a.raw, b.raw, RecordSize) == 0 && a.rxVoltage == b.rxVoltage && a.current == b.current &&
           a.rpm == b.rpm && a.altitude == b.altitude;
}

void CheckStoreConsistent() {
    const uint16_t count = sampleStore.sampleCount;
    const uint8_t recordings = recordingIndex.recordingCount;
    FuzzCheck(sampleStore.samples != nullptr, "the store has no array");
    // The spare slot sits at index count, so 10 samples need a capacity of at least 11.
    FuzzCheck(sampleStore.capacity >= (uint32_t)count + 1, "no room for the spare slot");
    FuzzCheck(recordings <= MaxRecordings, "more than 249 recordings");
    // The table holds recordings+1 entries. For recordings of 3 and 4 samples it reads {0, 3, 7},
    // with the end entry 7 equal to the sample count.
    FuzzCheck(recordingIndex.firstSample[recordings] == count, "end entry differs from the sample count");
    FuzzCheck(recordings > 0 || count == 0, "samples outside every recording");
    if (recordings > 0) FuzzCheck(recordingIndex.firstSample[0] == 0, "first recording does not start at 0");
    for (unsigned r = 0; r < recordings; r++) {
        // Entries that rise strictly mean that no recording is empty.
        FuzzCheck(recordingIndex.firstSample[r] < recordingIndex.firstSample[r + 1], "an empty or falling recording");
    }
    for (unsigned i = 0; i < count; i++) {
        Sample decoded;
        DecodeRecord(sampleStore.samples[i].raw, decoded);
        FuzzCheck(SamplesEqual(decoded, sampleStore.samples[i]), "derived values differ from the record bytes");
    }
}

StoreSnapshot TakeStoreSnapshot() {
    StoreSnapshot s;
    // This copies sampleCount+1 samples, the spare slot included.
    s.samples.assign(sampleStore.samples, sampleStore.samples + sampleStore.sampleCount + 1);
    s.sampleCount = sampleStore.sampleCount;
    s.recordingCount = recordingIndex.recordingCount;
    std::memcpy(s.firstSample, recordingIndex.firstSample, sizeof s.firstSample);
    return s;
}

bool StoreEquals(const StoreSnapshot& s) {
    if (s.sampleCount != sampleStore.sampleCount || s.recordingCount != recordingIndex.recordingCount) return false;
    // Only the recordingCount+1 entries in use are compared; entries past the end entry may
    // differ.
    if (std::memcmp(s.firstSample, recordingIndex.firstSample, ((size_t)s.recordingCount + 1) * sizeof s.firstSample[0]) != 0) {
        return false;
    }
    for (unsigned i = 0; i <= s.sampleCount; i++) {
        if (!SamplesEqual(s.samples[i], sampleStore.samples[i])) return false;
    }
    return true;
}

void FillStore(unsigned count, unsigned perRecording) {
    FuzzCheck(ResetStore(), "the store cannot be reset");
    for (unsigned i = 0; i < count; i++) {
        std::memset(frameBuffer, 0, FrameSize);
        // perRecording must be non-zero. The time steps by 125 per sample within a recording and
        // is truncated to a byte, so position 2 gives 250.
        frameBuffer[RecTimeMs] = (uint8_t)(i % perRecording * 125);
        // The tag changes every perRecording samples; with perRecording 4, samples 0–3 get tag 0
        // and samples 4–7 get tag 8.
        frameBuffer[RecTag] = (uint8_t)((i / perRecording) << 3);
        frameBuffer[RecVoltage] = (uint8_t)(100 + i);
        frameBuffer[RecChecksum + 1] = (uint8_t)i;
        FuzzCheck(AppendSample(frameBuffer) == (i % perRecording == 0 ? AppendNewRecording : AppendSameRecording),
                  "the known store cannot be filled");
    }
    CloseRecordings();
    // A live value in the spare slot, which a file read must carry along.
    std::memset(frameBuffer, 0x5A, FrameSize);
    // The 0x5A frame is decoded into the slot after the last sample, which leaves the sample count
    // unchanged.
    DecodeRecord(frameBuffer, sampleStore.samples[sampleStore.sampleCount]);
}

// Fontconfig keeps its caches until the process ends and libFuzzer ends
// without unloading Qt's fonts; those blocks are no finding of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
