// Any bytes as a .lov file: "Öffnen" either replaces store and index by a
// consistent pair that a LogView file really holds, or refuses the file and
// leaves the store of recordings as it was, the live value in the spare slot
// included.
#include "files/files.h"
#include "fuzz/support/fuzz_support.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/testing.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// What the file adds per sample record beyond the headers: a refused file
// could otherwise hide a reader that invents samples.
enum : size_t { LovRecordBytes = 32 };

std::string path;
std::wstring widePath;

// Every LogView file begins with the counted stream name "LogView-Stream..."
// after three numbers; anything else (zeros, another program's file) must be
// refused, whatever counts it happens to hold.
bool BeginsAsLogView(const uint8_t* data, size_t size) {
    static const char kind[] = "LogView-Stream";
    const size_t at = 16, length = sizeof kind - 1;
    if (size < at + length) return false;
    uint32_t counted = (uint32_t)data[12] | (uint32_t)data[13] << 8 | (uint32_t)data[14] << 16 | (uint32_t)data[15] << 24;
    return counted >= length && std::memcmp(data + at, kind, length) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzPlatform();
    path = FuzzFolder() + "/input.lov";
    widePath = WidePath(path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FillStore(5, 3);
    StoreSnapshot before = TakeStoreSnapshot();
    WriteFuzzFile(path, data, size);
    bool taken = ReadLovFileNamed(widePath.c_str(), nullptr);
    CheckStoreConsistent();
    if (taken) {
        // A file that was read shows no box but the note on records whose
        // logger checksum is wrong, and that only when there are such.
        bool damaged = false;
        for (unsigned j = 0; j < sampleStore.sampleCount && !damaged; j++) damaged = !FrameChecksumRight(sampleStore.samples[j].raw);
        FuzzCheck(RecordedMessageBoxes().size() == (damaged ? 1u : 0u), "a file that was read showed the wrong boxes");
        FuzzCheck(!damaged || RecordedMessageBoxes()[0].caption == L"Hinweis", "a file that was read showed an error box");
        FuzzCheck(BeginsAsLogView(data, size), "a file that is no LogView file replaced the store");
        FuzzCheck((size_t)sampleStore.sampleCount * LovRecordBytes <= size, "more samples than the file has records");
        FuzzCheck(SamplesEqual(sampleStore.samples[sampleStore.sampleCount], before.samples[before.sampleCount]),
                  "the live value in the spare slot was lost");
    } else {
        FuzzCheck(StoreEquals(before), "a refused file changed store or index");
        FuzzCheck(RecordedMessageBoxes().size() == 1, "a refused file did not show exactly one error box");
    }
    ClearRecordedMessageBoxes();
    return 0;
}
