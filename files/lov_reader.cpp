// The .lov reader behind "Öffnen". The whole file is read and checked before
// the store is touched: a damaged or foreign file is refused and the
// recordings on screen stay as they were.
#include "files/files.h"

#include "files/lov_format.h"
#include "files/out_file.h"
#include "link/serial_link.h"
#include "model/store.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

const FileFilter openFilters[1] = {{L"LogView (*.lov)", L"*.lov"}};
const FileDialogSpec openDialog = {openFilters, 1, L"LOV Datei lesen", L"lov", nullptr, 0, 0};

// Our own files are at most 2.3 MB; the cap leaves room for the longer texts
// of other writers and keeps a wrong choice of file from filling the memory.
const long MaxLovFileSize = 16L * 1024 * 1024;

// Where a parse stands in the file image; any step past the end sets `ok` to
// false and every later step does nothing.
struct LovCursor {
    const uint8_t* data;  // the whole file
    size_t size;          // its length
    size_t pos;           // next byte to read
    bool ok;              // no step has run past the end
};

// What a parse found; it becomes the store's index only when complete.
struct LovContents {
    uint8_t recordingCount;                     // recordings in the file
    uint16_t firstSample[RecordingTableSize];   // as in RecordingIndex
    uint32_t sampleCount;                       // sum of the recordings' n
    size_t recordsAt;                           // offset of the first sample record
};

void Skip(LovCursor& c, size_t count) {
    if (!c.ok || count > c.size - c.pos) {
        c.ok = false;
        return;
    }
    c.pos += count;
}

uint32_t ReadU32(LovCursor& c) {
    size_t at = c.pos;
    Skip(c, 4);
    return c.ok ? GetLe32(c.data + at) : 0;
}

void SkipTexts(LovCursor& c, uint32_t count) {
    for (uint32_t i = 0; i < count && c.ok; i++) Skip(c, ReadU32(c));
}

bool TakeRecordingCount(LovContents& contents, uint32_t count) {
    if (count > MaxRecordings) return false;
    contents.recordingCount = (uint8_t)count;
    contents.firstSample[0] = 0;
    contents.sampleCount = 0;
    return true;
}

// An empty recording would break the views' rule that every recording has a
// last sample; a total past 65535 does not fit the store.
bool AddRecording(LovContents& contents, uint8_t r, uint32_t n) {
    if (n == 0 || n > MaxSamples - contents.sampleCount) return false;
    contents.sampleCount += n;
    contents.firstSample[r + 1] = (uint16_t)contents.sampleCount;
    return true;
}

// A file of no recordings holds nothing after its header but the end mark:
// one that holds more is no file of ours that lost its recordings, and
// taking it would empty the store for nothing.
bool RecordsFit(const LovCursor& c, const LovContents& contents) {
    if (!c.ok || contents.recordsAt > c.size) return false;
    if (contents.recordingCount == 0) return c.size - contents.recordsAt <= LovEndSize;
    return (uint64_t)contents.sampleCount * LovRecordSize <= c.size - contents.recordsAt;
}

// A LogView file begins with the stream name; zeros or another program's
// file do not, whatever counts they happen to hold.
bool BeginsAsLogView(LovCursor c) {
    Skip(c, LovFileLead);
    uint32_t length = ReadU32(c);
    size_t at = c.pos;
    Skip(c, LovStreamKindLength);
    return c.ok && length >= LovStreamKindLength && std::memcmp(c.data + at, lovStreamName, LovStreamKindLength) == 0;
}

// Our own layout: every header has its fixed length.
bool ParseFixed(LovCursor c, LovContents& contents) {
    Skip(c, LovRecordingCountOffset);
    if (!TakeRecordingCount(contents, ReadU32(c)) || !c.ok) return false;
    for (uint8_t r = 0; r < contents.recordingCount; r++) {
        c.pos = 0;
        Skip(c, LovHeaderSize + (size_t)r * LovRecordingHeaderSize + LovSampleCountOffset);
        uint32_t n = ReadU32(c);
        if (!c.ok || !AddRecording(contents, r, n)) return false;
    }
    contents.recordsAt = LovHeaderSize + (size_t)contents.recordingCount * LovRecordingHeaderSize;
    return RecordsFit(c, contents);
}

void SkipFileHeaderFields(LovCursor& c) {
    Skip(c, LovFileLead);
    SkipTexts(c, 4);   // stream name, version, save time twice
    Skip(c, LovFileBeforeChannel);
    SkipTexts(c, 2);   // channel, port
    Skip(c, LovFileBeforeLogger);
    SkipTexts(c, 1);   // logger name
    Skip(c, LovFileBeforeCount);
}

// Follows the counted texts, so that headers whose texts have other lengths
// (files of other writers) are found as well.
bool ParseWalking(LovCursor c, LovContents& contents) {
    SkipFileHeaderFields(c);
    if (!TakeRecordingCount(contents, ReadU32(c)) || !c.ok) return false;
    Skip(c, LovFileTail);
    for (uint8_t r = 0; r < contents.recordingCount; r++) {
        Skip(c, LovRecordingLead);
        SkipTexts(c, 1);             // title
        SkipTexts(c, ReadU32(c));    // save time, description and notice lines
        Skip(c, LovRecordingBeforeCount);
        uint32_t n = ReadU32(c);
        if (!c.ok || !AddRecording(contents, r, n)) return false;
        Skip(c, 4 + LovRecordingZeros);  // n again
        SkipTexts(c, ReadU32(c));    // channel texts
        Skip(c, LovRecordingTailZeros + 4);  // and the end offset
    }
    contents.recordsAt = c.pos;
    return RecordsFit(c, contents);
}

// Reads the whole file into memory; nullptr when it cannot be opened, is too
// large or cannot be read to its end.
uint8_t* ReadFileImage(const wchar_t* fileName, size_t* size) {
    PlatformFile* f = FileOpen(fileName, "rb");
    if (!f) return nullptr;
    long length = -1;
    if (FileSeek(f, 0, 2) == 0) length = FileTell(f);
    uint8_t* image = nullptr;
    if (length >= 0 && length <= MaxLovFileSize && FileSeek(f, 0, 0) == 0) {
        image = static_cast<uint8_t*>(std::malloc(length > 0 ? (size_t)length : 1));
        if (image && FileRead(f, image, 1, (size_t)length) != (size_t)length) {
            std::free(image);
            image = nullptr;
        }
    }
    FileClose(f);
    *size = (size_t)(length > 0 ? length : 0);
    return image;
}

// Replaces store and index by the checked contents; the live value in the
// spare slot moves along to the new spare slot.
bool TakeOver(const uint8_t* image, const LovContents& contents, HWindow owner) {
    Sample spare = sampleStore.samples[sampleStore.sampleCount];
    if (!ResizeStore(contents.sampleCount + 1)) {
        ReportOutOfMemory(owner);
        return false;
    }
    const uint8_t* record = image + contents.recordsAt + LovRecordDataOffset;
    for (uint32_t j = 0; j < contents.sampleCount; j++, record += LovRecordSize) {
        DecodeRecord(record, sampleStore.samples[j]);
    }
    sampleStore.samples[contents.sampleCount] = spare;
    sampleStore.sampleCount = (uint16_t)contents.sampleCount;
    recordingIndex.recordingCount = contents.recordingCount;
    std::memcpy(recordingIndex.firstSample, contents.firstSample,
                ((size_t)contents.recordingCount + 1) * sizeof contents.firstSample[0]);
    return true;
}

// The file keeps each record with the checksum the logger gave it; one
// whose bytes were damaged since is read all the same, as designed, but the
// user is told how many there are, as their values are not to be trusted.
void TellDamagedRecords(HWindow owner) {
    unsigned damaged = 0;
    for (unsigned j = 0; j < sampleStore.sampleCount; j++) damaged += !FrameChecksumRight(sampleStore.samples[j].raw);
    if (damaged == 0) return;
    wchar_t text[96];
    std::swprintf(text, 96, L"%u %ls mit falscher\nPrüfsumme: die Werte sind\nnicht verlässlich!", damaged,
                  damaged == 1 ? L"Datensatz" : L"Datensätze");
    ShowMessageBox(owner, text, L"Hinweis", BoxOk | BoxIconExclamation);
}

}  // namespace

bool ReadLovFileNamed(const wchar_t* fileName, HWindow owner) {
    size_t size = 0;
    uint8_t* image = ReadFileImage(fileName, &size);
    if (!image) {
        ShowReadError(owner);
        return false;
    }
    LovCursor start = {image, size, 0, true};
    LovContents contents;
    if (!BeginsAsLogView(start) || (!ParseWalking(start, contents) && !ParseFixed(start, contents))) {
        std::free(image);
        ShowReadError(owner);
        return false;
    }
    bool taken = TakeOver(image, contents, owner);
    std::free(image);
    if (taken) TellDamagedRecords(owner);
    return taken;
}

void ReadLovFile(HWindow owner) {
    std::vector<wchar_t> fileName(FileNameCapacity, L'\0');
    if (!AskFileToOpen(owner, &openDialog, fileName.data(), FileNameCapacity)) return;
    ReadLovFileNamed(fileName.data(), owner);
}
