// The save command and the .lov writer: every recording and every sample of
// the store go to one file in the layout of files/lov_format.h, so that the
// PC program and our own reader can open it.
#include "files/files.h"

#include "files/lov_format.h"
#include "files/out_file.h"
#include "model/store.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

const char lovStreamName[] = "LogView-Stream:V2";

const char* const lovChannelTexts[LovChannelTextCount] = {
    "n100W=0", "Stromoffset=0", "AnzahlMotoren=1", "AnzahlZellen=1", "DrehzahlFaktor=1",
    "StromInvertieren=0", "RpmChecked=0", "A1Checked=0", "A2Checked=0", "A3Checked=0",
    "RpmName=Impulse", "A1Name=Spannung1", "A2Name=Spannung2", "A3Name=Spannung3",
    "RpmOffset=0", "A1Offset=0", "A2Offset=0", "A3Offset=0",
    "RpmFaktor=1", "A1Faktor=1", "A2Faktor=1", "A3Faktor=1",
    "RpmEinheit=1/s", "A1Einheit=V", "A2Einheit=V", "A3Einheit=V"};
const char lovDescriptionLine[LovDescriptionLength + 1] = "Messwerte des UniLog Datenloggers, direkt ausgelesen mit ZEB.";
const char lovNoticeLine[LovNoticeLength + 1] = "Gespeichert mit ZEB: Rohdaten des UniLog unveraendert.";

// The reader skips fixed distances, so these lengths are part of the format.
static_assert(sizeof lovDescriptionLine == LovDescriptionLength + 1, "description line must keep its length");
static_assert(sizeof lovNoticeLine == LovNoticeLength + 1, "notice line must keep its length");

namespace {

const FileFilter saveFilters[2] = {{L"LogView (*.lov)", L"*.lov"}, {L"Excel (*.csv)", L"*.csv"}};
const FileDialogSpec saveDialog = {saveFilters, 2, L"LOV / CSV Datei schreiben", L"lov", nullptr, 0, 0};

// One header of the file, filled in place in the output buffer: the fields
// follow each other in order, and each figure a reader looks up is put at its
// offset of files/lov_format.h, so a text of the wrong length cannot shift it.
struct HeaderBlock {
    uint8_t* bytes;  // the header's bytes, reserved in the output buffer
    size_t size;     // the header's length from files/lov_format.h
    size_t pos;      // next byte to fill
};

HeaderBlock ReserveHeader(OutFile& out, size_t size) {
    HeaderBlock b = {OutReserve(out, size), size, 0};
    std::memset(b.bytes, 0, size);
    return b;
}

void PutBytes(HeaderBlock& b, const void* data, size_t count) {
    if (count > b.size - b.pos) count = b.size - b.pos;
    std::memcpy(b.bytes + b.pos, data, count);
    b.pos += count;
}

void PutWord(HeaderBlock& b, uint32_t value) {
    uint8_t word[4];
    PutLe32(word, value);
    PutBytes(b, word, 4);
}

// A figure at its own offset; what follows it goes on from there.
void PutWordAt(HeaderBlock& b, size_t offset, uint32_t value) {
    b.pos = offset;
    PutWord(b, value);
}

void PutText(HeaderBlock& b, const char* text, size_t length) {
    PutWord(b, (uint32_t)length);
    PutBytes(b, text, length);
}

void PutText(HeaderBlock& b, const char* text) { PutText(b, text, std::strlen(text)); }

void SkipZeros(HeaderBlock& b, size_t count) { b.pos += count < b.size - b.pos ? count : b.size - b.pos; }

// "DD.MM.YYYY, hh:mm:ss"; the fields are kept to their widths so that the
// text is always 20 characters, whatever the clock says.
void FormatSaveTime(char* text, size_t capacity) {
    LocalTime t = GetLocalTimeNow();
    std::snprintf(text, capacity, "%02u.%02u.%04u, %02u:%02u:%02u", t.day % 100u, t.month % 100u,
                  t.year % 10000u, t.hour % 100u, t.minute % 100u, t.second % 100u);
}

void WriteFileHeader(OutFile& out, const char* saveTime) {
    HeaderBlock b = ReserveHeader(out, LovHeaderSize);
    PutWord(b, 134);
    PutWord(b, 0);
    PutWord(b, 2);
    PutText(b, lovStreamName);
    PutText(b, "V 1.14.2");
    PutText(b, saveTime);
    PutText(b, saveTime);
    PutWord(b, 0);
    PutWord(b, 1);
    PutText(b, "Kanal=1");
    char port[4];
    for (int i = 0; i < 4; i++) port[i] = (char)(appSettings.comPort[i] & 0xFF);
    PutText(b, port, 4);
    PutWord(b, 781);
    PutText(b, "UniLog");
    PutWord(b, 24);
    PutWord(b, 1000);
    PutWordAt(b, LovRecordingCountOffset, recordingIndex.recordingCount);
    PutWord(b, 0);
}

void WriteRecordingHeader(OutFile& out, uint8_t r, const char* saveTime) {
    HeaderBlock b = ReserveHeader(out, LovRecordingHeaderSize);
    char text[64];
    PutWord(b, 0);
    std::snprintf(text, sizeof text, "%03u) UniLog Aufzeichnung %03u", r + 1u, r + 1u);
    PutText(b, text);
    PutWord(b, 4);
    std::snprintf(text, sizeof text, "Gespeichert am %s Uhr", saveTime);
    PutText(b, text);
    PutText(b, lovDescriptionLine);
    PutText(b, "Konfigurieren des UniLog und visualisieren geloggter Daten");
    PutText(b, lovNoticeLine);
    PutWord(b, 0);
    uint16_t n = RecordingSampleCount(r);
    PutWordAt(b, LovSampleCountOffset, n);
    PutWord(b, n);
    SkipZeros(b, LovRecordingZeros);
    PutWordAt(b, LovChannelCountOffset, LovChannelTextCount);
    for (const char* channelText : lovChannelTexts) PutText(b, channelText);
    SkipZeros(b, LovRecordingTailZeros);
    PutWordAt(b, LovEndOffsetOffset, (uint32_t)recordingIndex.firstSample[r + 1] * LovRecordSize);
}

void WriteSampleRecords(OutFile& out) {
    for (uint32_t j = 0; j < sampleStore.sampleCount; j++) {
        uint8_t* record = OutReserve(out, LovRecordSize);
        PutLe32(record, j);
        std::memcpy(record + LovRecordDataOffset, sampleStore.samples[j].raw, RecordSize);
        std::memset(record + LovRecordDataOffset + RecordSize, 0, LovRecordSize - LovRecordDataOffset - RecordSize);
    }
}

}  // namespace

bool NameSelectsLov(const wchar_t* fileName) {
    size_t length = fileName ? std::wcslen(fileName) : 0;
    if (length < 3) return false;
    wchar_t c = fileName[length - 3];
    return c == L'L' || c == L'l';
}

void SaveRecordings(HWindow owner) {
    std::vector<wchar_t> name(FileNameCapacity, L'\0');
    if (!AskFileToSave(owner, &saveDialog, name.data(), FileNameCapacity)) return;
    const wchar_t* fileName = name.data();
    bool written = NameSelectsLov(fileName) ? WriteLovFile(fileName, owner) : WriteCsvFile(fileName, owner);
    if (written) RememberFolderOf(fileName);
}

bool WriteLovFile(const wchar_t* fileName, HWindow owner) {
    static OutFile out;  // 64 KB: kept off the stack
    if (!OutOpen(out, fileName)) {
        ShowWriteError(owner);
        return false;
    }
    char saveTime[32];
    FormatSaveTime(saveTime, sizeof saveTime);
    WriteFileHeader(out, saveTime);
    for (uint8_t r = 0; r < recordingIndex.recordingCount; r++) WriteRecordingHeader(out, r, saveTime);
    WriteSampleRecords(out);
    OutU32(out, sampleStore.sampleCount);
    if (!OutClose(out)) {
        ShowWriteError(owner);
        return false;
    }
    return true;
}
