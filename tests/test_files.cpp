// Recording files: the .lov layout byte by byte, the save command's choice of
// type, the round trip through the reader, damaged files that must change
// nothing, the CSV lines and their number texts, and failing writes.
#include "files/files.h"
#include "files/lov_format.h"
#include "files/out_file.h"
#include "link/serial_link.h"
#include "model/store.h"
#include "platform/testing.h"
#include "settings/settings.h"
#include "support/file_limit.h"
#include "support/views_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

typedef std::vector<uint8_t> Bytes;

uint32_t U32At(const Bytes& b, size_t at) {
    return (uint32_t)b[at] | ((uint32_t)b[at + 1] << 8) | ((uint32_t)b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

void SetU32At(Bytes& b, size_t at, uint32_t v) {
    if (at + 4 > b.size()) {
        ADD_FAILURE() << "no u32 at " << at;
        return;
    }
    for (int i = 0; i < 4; i++) b[at + i] = (uint8_t)(v >> (8 * i));
}

// The counted text at an offset: its length must be `length`.
std::string CountedTextAt(const Bytes& b, size_t at) {
    uint32_t length = U32At(b, at);
    return std::string(b.begin() + (long)at + 4, b.begin() + (long)at + 4 + (long)length);
}

// ASSERT_NE inside this void helper returns only from the helper on failure, so the calling test
// carries on; the failure is still recorded. It checks that AppendSample did not report
// AppendFailed for the current frameBuffer.
void Append() { ASSERT_NE(AppendSample(frameBuffer), AppendFailed); }

// Recordings of the given sizes, each with its own recording number and
// random record bytes, checksum included.
void FillStore(const std::vector<int>& sizes, uint32_t seed = 1) {
    // Starts from an empty store and fills it from a fixed seed, so one seed always gives the same
    // bytes and a later snapshot can be compared byte for byte.
    ASSERT_TRUE(ResetStore());
    std::mt19937 random(seed);
    for (size_t r = 0; r < sizes.size(); r++) {
        for (int i = 0; i < sizes[r]; i++) {
            for (uint8_t& byte : frameBuffer) byte = (uint8_t)random();
            // The tag byte is set after the random fill and before the checksum, so every frame's
            // checksum stays valid; r % 32 shifted left by three means recordings 0 and 32 would
            // carry the same tag.
            frameBuffer[RecTag] = (uint8_t)((r % 32) << 3);
            PutBe16(frameBuffer + RecChecksum, FrameChecksum(frameBuffer));
            Append();
        }
    }
    // CloseRecordings runs after the last append so the index holds every recording before any
    // writer or snapshot reads it.
    CloseRecordings();
}

// Every file of these tests goes into the folder named by ZEB_TEST_DIR, or into /tmp when that
// variable is unset.
std::string TestDir() {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    return dir ? dir : "/tmp";
}

// Each byte of the narrow path becomes one wide character, so this gives the intended wide path
// only for ASCII names; the non-UTF-8 folder further down goes through WideOf instead.
std::wstring WidePath(const std::string& name) {
    std::string path = TestDir() + "/" + name;
    return std::wstring(path.begin(), path.end());
}

// Reads the whole file as raw bytes; a missing file gives an empty vector, which the callers' size
// assertions then catch.
Bytes ReadBytes(const std::string& name) {
    std::ifstream in(TestDir() + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates any earlier file of that name, so a case can reuse a name without bytes from a longer
// earlier image remaining.
void WriteBytes(const std::string& name, const Bytes& bytes) {
    std::ofstream out(TestDir() + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// Compares the raw logger bytes and four decoded fields, reporting the sample index on each
// mismatch.
void ExpectSameSample(const Sample& a, const Sample& b, size_t j) {
    EXPECT_EQ(0, std::memcmp(a.raw, b.raw, RecordSize)) << "sample " << j;
    EXPECT_EQ(a.rxVoltage, b.rxVoltage) << "sample " << j;
    EXPECT_EQ(a.current, b.current) << "sample " << j;
    EXPECT_EQ(a.rpm, b.rpm) << "sample " << j;
    EXPECT_EQ(a.altitude, b.altitude) << "sample " << j;
}

// What a reader must leave alone when it refuses a file.
struct StoreSnapshot {
    // Copied before a read so that a refused file can be shown to have left the count, the index
    // and every sample as they were.
    uint16_t sampleCount;
    uint8_t recordingCount;
    // Holds recordingCount + 1 entries: the last one is the end entry, which equals the sample
    // count in a consistent store.
    std::vector<uint16_t> firstSample;
    std::vector<Sample> samples;  // including the spare slot

    // Copies sampleCount + 1 samples so that the spare slot after the last sample, where the live
    // value sits, is guarded as well.
    static StoreSnapshot Take() {
        StoreSnapshot s;
        s.sampleCount = sampleStore.sampleCount;
        s.recordingCount = recordingIndex.recordingCount;
        s.firstSample.assign(recordingIndex.firstSample, recordingIndex.firstSample + s.recordingCount + 1);
        s.samples.assign(sampleStore.samples, sampleStore.samples + s.sampleCount + 1);
        return s;
    }
    // Checks capacity before reading slot sampleCount, so the comparison never reads past the
    // store if a read shrank it.
    void ExpectUnchanged() const {
        ASSERT_EQ(sampleCount, sampleStore.sampleCount);
        ASSERT_EQ(recordingCount, recordingIndex.recordingCount);
        ASSERT_GE(sampleStore.capacity, (uint32_t)sampleCount + 1);
        for (size_t r = 0; r <= recordingCount; r++) EXPECT_EQ(firstSample[r], recordingIndex.firstSample[r]);
        for (size_t j = 0; j <= sampleCount; j++) ExpectSameSample(samples[j], sampleStore.samples[j], j);
    }
};

// A refusal must show exactly one box, with the "Fehler" caption and the OK-plus-stop style; a
// second box, or a missing one, fails the check.
void ExpectOneBox(const wchar_t* text) {
    ASSERT_EQ(1u, RecordedMessageBoxes().size());
    EXPECT_EQ(std::wstring(text), RecordedMessageBoxes()[0].text);
    EXPECT_EQ(std::wstring(L"Fehler"), RecordedMessageBoxes()[0].caption);
    EXPECT_EQ((uint32_t)(BoxOk | BoxIconStop), RecordedMessageBoxes()[0].style);
}

// The exact texts the read and write paths show, compared in full by ExpectOneBox.
const wchar_t* const ReadError = L"Daten konnte nicht\ngelesen werden !";
const wchar_t* const WriteError = L"Daten konnte nicht\ngeschrieben werden !";

class FilesTest : public ::testing::Test {
protected:
    // One store is created for the whole suite; each test refills it with FillStore or StartStore,
    // so tests do not depend on one another's samples.
    static void SetUpTestSuite() { ASSERT_TRUE(CreateStore(3)); }
    // Puts back the settings the expected bytes and CSV texts rely on, because tests change the
    // port, the decimal setting and the analog names.
    void SetUp() override {
        std::wcscpy(appSettings.comPort, L"COM1:");
        appSettings.germanCsv = false;
        std::wcscpy(appSettings.analogName[0], L"Analog 1 (V)");
        std::wcscpy(appSettings.analogName[1], L"Analog 2 (V)");
        std::wcscpy(appSettings.analogName[2], L"Analog 3 (V)");
        ClearRecordedMessageBoxes();
        FileFailWritesFrom(0);
    }
    // Disarms injected write failures even when an assertion ended a test early, so no later test
    // inherits a failing write.
    void TearDown() override { FileFailWritesFrom(0); }
};

// ---------------------------------------------------------------------------
// The .lov layout

enum : size_t { HeaderSize = 150, RecHeader = 736, RecordStride = 32 };

// The expected size traces as 150 header + 736 recording header + 3 × 32 records + 4 trailing
// count = 986.
TEST_F(FilesTest, OneRecordingOfThreeSamplesHasTheDesignedBytes) {
    std::wcscpy(appSettings.comPort, L"COM3:");
    FillStore({3});
    ASSERT_TRUE(WriteLovFile(WidePath("one.lov").c_str(), nullptr));
    Bytes b = ReadBytes("one.lov");
    ASSERT_EQ(986u, b.size());

    EXPECT_EQ(134u, U32At(b, 0));
    EXPECT_EQ(2u, U32At(b, 8));
    // Counted texts follow one another: 12 + 4 + 17 puts the next one at 33, 33 + 4 + 8 puts the
    // save time at 45, and 45 + 4 + 20 puts its repeat at 69.
    EXPECT_EQ("LogView-Stream:V2", CountedTextAt(b, 12));
    EXPECT_EQ("V 1.14.2", CountedTextAt(b, 33));
    std::string saveTime = CountedTextAt(b, 45);
    ASSERT_EQ(20u, saveTime.size());
    unsigned day, month, year, hour, minute, second;
    // The 20 characters split as dd.mm.yyyy, hh:mm:ss, so all six fields must parse.
    EXPECT_EQ(6, std::sscanf(saveTime.c_str(), "%2u.%2u.%4u, %2u:%2u:%2u", &day, &month, &year, &hour, &minute, &second));
    EXPECT_EQ(saveTime, CountedTextAt(b, 69));
    // After the repeated time ends at 93, two 4-byte values fill 93 to 101, then "Kanal=1" runs to
    // 112.
    EXPECT_EQ("Kanal=1", CountedTextAt(b, 101));
    // The port setting "COM3:" is written without its colon.
    EXPECT_EQ("COM3", CountedTextAt(b, 112));
    EXPECT_EQ(781u, U32At(b, 120));
    EXPECT_EQ("UniLog", CountedTextAt(b, 124));
    EXPECT_EQ(1000u, U32At(b, 138));
    // Byte 142 is the low byte of the little-endian recording count, and the following u32 check
    // proves that the three higher bytes are zero.
    EXPECT_EQ(1, b[142]);
    EXPECT_EQ(1u, U32At(b, 142));

    // Inside the recording header the 28-character title ends at 36; the 39-character "Gespeichert
    // am …" text is 15 + 20 + 4 characters and ends at 83; the next texts start at 83, 148 and
    // 210.
    EXPECT_EQ("001) UniLog Aufzeichnung 001", CountedTextAt(b, HeaderSize + 4));
    EXPECT_EQ(4u, U32At(b, HeaderSize + 36));
    EXPECT_EQ("Gespeichert am " + saveTime + " Uhr", CountedTextAt(b, HeaderSize + 40));
    EXPECT_EQ(61u, U32At(b, HeaderSize + 83));
    EXPECT_EQ("Konfigurieren des UniLog und visualisieren geloggter Daten", CountedTextAt(b, HeaderSize + 148));
    std::string notice = CountedTextAt(b, HeaderSize + 210);
    EXPECT_EQ(54u, notice.size());
    // Offsets 422 and 426 are HeaderSize + 272 and + 276, the two copies of the recording's sample
    // count.
    EXPECT_EQ(3u, U32At(b, 422));
    EXPECT_EQ(3u, U32At(b, 426));
    EXPECT_EQ(26u, U32At(b, HeaderSize + 296));
    EXPECT_EQ("n100W=0", CountedTextAt(b, HeaderSize + 300));
    // The last counted text ends at 724; eight further bytes then lead to the end offset at 732,
    // and the header closes at 736.
    EXPECT_EQ("A3Einheit=V", CountedTextAt(b, HeaderSize + 724 - 15));
    // The end offset is the recording's last record position counted in bytes: 3 samples × 32 =
    // 96.
    EXPECT_EQ(96u, U32At(b, HeaderSize + 732));

    for (size_t j = 0; j < 3; j++) {
        // Each 32-byte slot holds a 4-byte running index, RecordSize logger bytes from offset 4
        // and four zero bytes at 28 to 31.
        size_t at = HeaderSize + RecHeader + j * RecordStride;
        EXPECT_EQ(j, U32At(b, at));
        EXPECT_EQ(0, std::memcmp(&b[at + 4], sampleStore.samples[j].raw, RecordSize));
        EXPECT_EQ(0u, U32At(b, at + 28));
    }
    // 982 = 986 − 4, the trailing total of records in the file.
    EXPECT_EQ(3u, U32At(b, 982));
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(FilesTest, TwoRecordingsNumberTheirRecordsAcrossBoth) {
    FillStore({2, 5});
    ASSERT_TRUE(WriteLovFile(WidePath("two.lov").c_str(), nullptr));
    Bytes b = ReadBytes("two.lov");
    // Two recordings of 2 and 5 samples: 150 + 2 × 736 + 7 × 32 + 4 bytes.
    ASSERT_EQ(HeaderSize + 2 * RecHeader + 7 * RecordStride + 4, b.size());
    EXPECT_EQ(2, b[142]);
    // The first recording ends after 2 × 32 = 64 bytes of records, and the second at 7 × 32 = 224,
    // so end offsets run across recordings rather than restarting.
    EXPECT_EQ(64u, U32At(b, HeaderSize + 732));
    size_t second = HeaderSize + RecHeader;
    EXPECT_EQ("002) UniLog Aufzeichnung 002", CountedTextAt(b, second + 4));
    EXPECT_EQ(5u, U32At(b, second + 272));
    EXPECT_EQ(5u, U32At(b, second + 276));
    EXPECT_EQ(224u, U32At(b, second + 732));
    // Both headers are alike but for title, n and end offset.
    EXPECT_EQ(0, std::memcmp(&b[HeaderSize + 36], &b[second + 36], 272 - 36));
    EXPECT_EQ(0, std::memcmp(&b[HeaderSize + 280], &b[second + 280], 732 - 280));
    for (size_t j = 0; j < 7; j++) {
        size_t at = HeaderSize + 2 * RecHeader + j * RecordStride;
        // Record indexes continue from 0 to 6 across both recordings, since all records follow
        // both headers.
        EXPECT_EQ(j, U32At(b, at));
        EXPECT_EQ(0, std::memcmp(&b[at + 4], sampleStore.samples[j].raw, RecordSize));
    }
    EXPECT_EQ(7u, U32At(b, b.size() - 4));
}

TEST_F(FilesTest, NameDecidesTheType) {
    struct Case {
        const wchar_t* name;
        bool lov;
    };
    const Case cases[] = {{L"a.lov", true}, {L"b.LOV", true}, {L"c.csv", false}, {L"d.txt", false},
                          {L"/x/Flug.Lov", true}, {L"lo", false}, {L"", false}};
    // The extension check ignores letter case and works on full paths; a name too short to hold
    // the extension, or an empty one, selects CSV.
    for (const Case& c : cases) EXPECT_EQ(c.lov, NameSelectsLov(c.name)) << std::string(c.name, c.name + std::wcslen(c.name));
}

TEST_F(FilesTest, SaveCommandWritesTheTypeTheNameChooses) {
    FillStore({2});
    struct Case {
        std::string typed;   // the answer of the save dialog
        std::string written; // the file that must appear
        bool lov;
    };
    // A typed name with any extension is written as typed, and only a name without one gets ".lov"
    // added and is saved as LOV.
    const Case cases[] = {{"save1.LOV", "save1.LOV", true},
                          {"save2.csv", "save2.csv", false},
                          {"save3.txt", "save3.txt", false},
                          {"save4", "save4.lov", true}};
    for (const Case& c : cases) {
        QueueFileDialogAnswer(WidePath(c.typed));
        SaveRecordings(nullptr);
        EXPECT_EQ(std::wstring(L"LOV / CSV Datei schreiben"), LastFileDialogTitle());
        Bytes b = ReadBytes(c.written);
        ASSERT_GE(b.size(), 4u) << c.written;
        if (c.lov) {
            EXPECT_EQ(134u, U32At(b, 0)) << c.written;
        } else {
            // A CSV file starts with the UTF-8 byte order mark, which no LOV file can begin with.
            EXPECT_EQ(0xEF, b[0]) << c.written;
            EXPECT_EQ(0xBB, b[1]) << c.written;
            EXPECT_EQ(0xBF, b[2]) << c.written;
        }
    }
    EXPECT_TRUE(RecordedMessageBoxes().empty());

    // An empty dialog answer stands for a cancel: nothing is written and no box appears.
    QueueFileDialogAnswer(L"");  // cancelled
    SaveRecordings(nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// "Speichern" and "Öffnen" take a path as long as the system takes; a name
// that cannot be used says so with the error box instead of doing nothing.
TEST_F(FilesTest, LongPathsWorkAndUnusableNamesSaySo) {
#ifndef _WIN32
    // Windows takes such a path only where long paths are switched on.
    std::string folder = "lang-" + std::string(120, 'o') + "/" + std::string(120, 'p');
    // Two folder levels of 125 and 120 characters plus a 64-character file name push the full path
    // past 300 characters.
    std::filesystem::create_directories(TestDir() + "/" + folder);
    std::wstring longPath = WidePath(folder + "/" + std::string(60, 'f') + ".lov");
    ASSERT_GE(longPath.size(), 300u);
    FillStore({3, 2});
    StoreSnapshot saved = StoreSnapshot::Take();
    QueueFileDialogAnswer(longPath);
    SaveRecordings(nullptr);
    // The refill changes the store, so the snapshot comparison after the read proves the long path
    // was both written and read back.
    FillStore({7});
    QueueFileDialogAnswer(longPath);
    ReadLovFile(nullptr);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    saved.ExpectUnchanged();
#endif

    // Longer than any name the system takes.
    std::wstring tooLong = WidePath(std::string(FileNameCapacity, 'x') + ".lov");
    StoreSnapshot before = StoreSnapshot::Take();
    QueueFileDialogAnswer(tooLong);
    SaveRecordings(nullptr);
    ExpectOneBox(WriteError);
    ClearRecordedMessageBoxes();
    QueueFileDialogAnswer(tooLong);
    ReadLovFile(nullptr);
    ExpectOneBox(ReadError);
    before.ExpectUnchanged();
}

// The dialogs start in the folder of the last file opened or saved, also in
// the next run; a save that fails leaves that folder where it was.
TEST_F(FilesTest, DialogsStartWhereTheLastFileWasOpenedOrWritten) {
    FillStore({2});
    // "wo/neu/belegt.lov" is made as a folder, so a later save to that name fails because the name
    // is taken by a folder.
    for (const char* folder : {"wo", "wo/alt", "wo/neu", "wo/neu/belegt.lov", "wo/fest"}) {
        std::filesystem::create_directories(TestDir() + "/" + folder);
    }
    std::wstring old = WidePath("wo/alt"), fresh = WidePath("wo/neu");
    // Reads the remembered folder straight from the settings store, giving an empty string when
    // nothing is stored.
    auto stored = [] {
        wchar_t text[1024] = L"";
        StoreReadText(L"Paths", L"LastFolder", text, 1024, nullptr);
        return std::wstring(text);
    };
    // A cancelled save opens the dialog without writing, which exposes the folder it would start
    // in.
    auto nextDialogFolder = [] {
        QueueFileDialogAnswer(L"");
        SaveRecordings(nullptr);
        return LastFileDialogFolder();
    };
    // Clears the folder held for the run, so the next dialog has to start from what the settings
    // hold.
    ForgetRememberedFolder();
    QueueFileDialogAnswer(old + L"/flug.lov");
    SaveRecordings(nullptr);
    EXPECT_EQ(stored(), old);
    EXPECT_EQ(nextDialogFolder(), old);  // a cancelled dialog moves nothing

    // Saves that fail in another folder: the settings and the next dialog
    // keep the folder of the last file written.
    struct Failure { const char* what; std::wstring name; int failingWrite; };
    // The first failure is an injected refusal of the first write block; the second uses no
    // injection and fails because the target is a folder.
    const Failure failures[] = {{"the disk refuses the bytes", fresh + L"/voll.lov", 1},
                                {"the name is a folder's", fresh + L"/belegt.lov", 0}};
    for (const Failure& f : failures) {
        ClearRecordedMessageBoxes();
        FileFailWritesFrom(f.failingWrite);
        QueueFileDialogAnswer(f.name);
        SaveRecordings(nullptr);
        // Disarmed straight after the save, so the cancelled dialog in nextDialogFolder cannot
        // meet an armed failure.
        FileFailWritesFrom(0);
        EXPECT_EQ(RecordedMessageBoxes().size(), 1u) << f.what;
        EXPECT_EQ(stored(), old) << f.what;
        EXPECT_EQ(nextDialogFolder(), old) << f.what;
    }
#ifndef _WIN32
    // A folder the user may not write to (root may write anywhere).
    std::string locked = TestDir() + "/wo/fest";
    // The case runs only when chmod succeeded and the process is not root; the mode goes back to
    // 0755 right after the save, so the folder stays usable for later runs.
    if (geteuid() != 0 && chmod(locked.c_str(), 0555) == 0) {
        QueueFileDialogAnswer(WidePath("wo/fest/flug.csv"));
        SaveRecordings(nullptr);
        chmod(locked.c_str(), 0755);
        EXPECT_EQ(stored(), old);
        EXPECT_EQ(nextDialogFolder(), old);
    }
#endif

    // A file chosen for opening moves the folder at once, even one that
    // turns out not to be a recording.
    QueueFileDialogAnswer(fresh + L"/fremd.lov");
    // A file that does not exist is opened here, and the folder still changes, because it moves
    // when the dialog answers, before the read fails.
    ReadLovFile(nullptr);
    EXPECT_EQ(stored(), fresh);
    EXPECT_EQ(nextDialogFolder(), fresh);

    // The next run reads it from the settings; a folder that has gone is not
    // offered.
    ASSERT_TRUE(StoreWriteText(L"Paths", L"LastFolder", old.c_str()));
    ForgetRememberedFolder();
    EXPECT_EQ(nextDialogFolder(), old);
    // A remembered folder that does not exist must not be offered, so the next dialog starts
    // somewhere else.
    ASSERT_TRUE(StoreWriteText(L"Paths", L"LastFolder", (old + L"/weg").c_str()));
    ForgetRememberedFolder();
    EXPECT_NE(nextDialogFolder(), old + L"/weg");

    // A scripted run keeps the folder for itself.
    KeepFileFolderInMemory(true);
    QueueFileDialogAnswer(fresh + L"/skript.lov");
    SaveRecordings(nullptr);
    KeepFileFolderInMemory(false);
    EXPECT_EQ(nextDialogFolder(), fresh);
    EXPECT_EQ(stored(), old + L"/weg");

#ifndef _WIN32
    // A folder whose name is not UTF-8 is kept for the run, not in the
    // settings file, which holds text only.
    std::string latin1 = TestDir() + "/wo/Fl\xfcge";
    std::filesystem::create_directories(latin1);
    // The folder name holds a byte that is not valid UTF-8, so WideOf and Utf8Of carry it
    // unchanged and the settings keep their earlier text.
    QueueFileDialogAnswer(WideOf(latin1 + "/flug.lov"));
    SaveRecordings(nullptr);
    EXPECT_EQ(Utf8Of(nextDialogFolder()), latin1);
    EXPECT_EQ(stored(), old + L"/weg");
#endif
}

// A dialog opens at the size the user last left one at, also in the next
// run; a size nobody changed is not written.
TEST_F(FilesTest, DialogsOpenAtTheSizeTheUserLastGaveThem) {
    FillStore({2});
    // Starts at −1 so that a dialog that never reported a size stands out from a reported size of
    // 0.
    auto askedSize = [] {
        int width = -1, height = -1;
        LastFileDialogSize(&width, &height);
        return std::make_pair(width, height);
    };
    auto stored = [](const wchar_t* name) {
        wchar_t text[32] = L"";
        return StoreReadText(L"Paths", name, text, 32, nullptr) ? std::wstring(text) : std::wstring(L"<none>");
    };
    ASSERT_TRUE(StoreWriteText(L"Paths", L"FileDialogWidth", L"700"));
    ASSERT_TRUE(StoreWriteText(L"Paths", L"FileDialogHeight", L"500"));
    ForgetRememberedFolder();
    QueueFileDialogAnswer(L"");
    ReadLovFile(nullptr);
    EXPECT_EQ(askedSize(), std::make_pair(700, 500));

    // The size counts even though the dialog is cancelled: both values are written straight away.
    QueueFileDialogSize(820, 560);  // the user drags it larger, then cancels
    QueueFileDialogAnswer(L"");
    SaveRecordings(nullptr);
    EXPECT_EQ(stored(L"FileDialogWidth"), L"820");
    EXPECT_EQ(stored(L"FileDialogHeight"), L"560");
    QueueFileDialogAnswer(L"");
    ReadLovFile(nullptr);
    EXPECT_EQ(askedSize(), std::make_pair(820, 560));

    // Garbage or nothing in the settings: the backend's own size.
    for (const wchar_t* width : {L"breit", L"-5", L""}) {
        ASSERT_TRUE(StoreWriteText(L"Paths", L"FileDialogWidth", width));
        ForgetRememberedFolder();
        QueueFileDialogAnswer(L"");
        ReadLovFile(nullptr);
        EXPECT_EQ(askedSize().first, 0) << std::string(width, width + std::wcslen(width));
    }

    // In the scripted run the dragged 640 × 400 is not stored, so the height written before stays
    // at 560.
    KeepFileFolderInMemory(true);
    QueueFileDialogSize(640, 400);
    QueueFileDialogAnswer(L"");
    ReadLovFile(nullptr);
    KeepFileFolderInMemory(false);
    EXPECT_EQ(stored(L"FileDialogHeight"), L"560");
}

// ---------------------------------------------------------------------------
// The reader

TEST_F(FilesTest, SavedFileReadsBackEqual) {
    // 1944 samples over five recordings, including one-sample ones and recordings above a thousand
    // samples.
    FillStore({40, 1, 700, 3, 1200}, 7);
    StoreSnapshot saved = StoreSnapshot::Take();
    ASSERT_TRUE(WriteLovFile(WidePath("round.lov").c_str(), nullptr));

    // A smaller store with another seed takes its place, so every sample that matches afterwards
    // must have come from the file.
    FillStore({5, 5}, 8);
    Sample live = sampleStore.samples[sampleStore.sampleCount];
    live.raw[0] = 0x5A;
    live.current = 4242;
    // Marks the spare slot with values no file holds, so the read can be shown to keep the live
    // value rather than overwrite it.
    sampleStore.samples[sampleStore.sampleCount] = live;

    QueueFileDialogAnswer(WidePath("round.lov"));
    ReadLovFile(nullptr);
    EXPECT_EQ(std::wstring(L"LOV Datei lesen"), LastFileDialogTitle());
    EXPECT_TRUE(RecordedMessageBoxes().empty());
    ASSERT_EQ(saved.sampleCount, sampleStore.sampleCount);
    ASSERT_EQ(saved.recordingCount, recordingIndex.recordingCount);
    for (size_t r = 0; r <= saved.recordingCount; r++) EXPECT_EQ(saved.firstSample[r], recordingIndex.firstSample[r]);
    // Only the file's samples are compared with the snapshot; the spare slot is checked apart,
    // against the marked live value.
    for (size_t j = 0; j < saved.sampleCount; j++) ExpectSameSample(saved.samples[j], sampleStore.samples[j], j);
    // The live value in the spare slot stays where the live view finds it.
    ASSERT_GE(sampleStore.capacity, (uint32_t)sampleStore.sampleCount + 1);
    ExpectSameSample(live, sampleStore.samples[sampleStore.sampleCount], sampleStore.sampleCount);
}

TEST_F(FilesTest, ReadsTheThreeSampleFileAndAnEmptyOne) {
    FillStore({3});
    ASSERT_TRUE(WriteLovFile(WidePath("three.lov").c_str(), nullptr));
    ASSERT_TRUE(ResetStore());
    CloseRecordings();
    ASSERT_TRUE(WriteLovFile(WidePath("empty.lov").c_str(), nullptr));
    // A file without recordings is the 150-byte header plus the 4-byte trailing count of zero
    // records.
    EXPECT_EQ(154u, ReadBytes("empty.lov").size());

    // A larger store shrinks to the file; its live value moves along.
    FillStore({50});
    // Marks the live value in slot 50, which the read of a 3-sample file must move to slot 3.
    sampleStore.samples[50].raw[9] = 0x99;
    Sample live = sampleStore.samples[50];
    ASSERT_TRUE(ReadLovFileNamed(WidePath("three.lov").c_str(), nullptr));
    ExpectSameSample(live, sampleStore.samples[3], 3);
    // The index of a one-recording file holds 0 and then 3, its end entry.
    EXPECT_EQ(1, recordingIndex.recordingCount);
    EXPECT_EQ(0, recordingIndex.firstSample[0]);
    EXPECT_EQ(3, recordingIndex.firstSample[1]);
    EXPECT_EQ(3, sampleStore.sampleCount);

    ASSERT_TRUE(ReadLovFileNamed(WidePath("empty.lov").c_str(), nullptr));
    EXPECT_EQ(0, recordingIndex.recordingCount);
    EXPECT_EQ(0, sampleStore.sampleCount);
    EXPECT_EQ(0, recordingIndex.firstSample[0]);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

// A record whose logger bytes were damaged after the readout is read as it
// stands, and one box says how many such records the file holds; damage
// outside the logger's bytes, or none, opens without a word.
TEST_F(FilesTest, RecordsWithAWrongChecksumAreCountedInOneBox) {
    // 200 samples in two recordings with seed 3; the same file is damaged by each case.
    FillStore({120, 80}, 3);
    ASSERT_TRUE(WriteLovFile(WidePath("intact.lov").c_str(), nullptr));
    const Bytes good = ReadBytes("intact.lov");
    const size_t recordsAt = LovHeaderSize + 2 * LovRecordingHeaderSize;
    struct Case {
        const char* what;
        std::vector<size_t> flipped;  // (record, byte within its 32) pairs, flattened
        const wchar_t* text;          // the box, nullptr for none
    };
    std::vector<size_t> many;
    // Each of the 200 pairs adds one to a byte from 4 to 25 of a record, inside the logger bytes;
    // records 0 to 149 are all hit, and records 0 to 49 are hit twice.
    for (size_t k = 0; k < 200; k++) many.insert(many.end(), {k % 150, 4 + (k * 7) % 22});  // 150 records hit
    const Case cases[] = {
        {"undamaged", {}, nullptr},
        {"index and padding only", {0, 0, 7, 29, 199, 31}, nullptr},
        {"one record, its checksum", {5, 4 + 23}, L"1 Datensatz mit falscher\nPrüfsumme: die Werte sind\nnicht verlässlich!"},
        {"200 bytes in 150 records", many, L"150 Datensätze mit falscher\nPrüfsumme: die Werte sind\nnicht verlässlich!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        // Each byte one up: two in a record cannot cancel in its sum.
        for (size_t i = 0; i < c.flipped.size(); i += 2) damaged[recordsAt + c.flipped[i] * LovRecordSize + c.flipped[i + 1]]++;
        WriteBytes("checked.lov", damaged);
        // A different store before each read shows that the read replaces it even when a box warns
        // about the checksums.
        FillStore({2, 2});
        ClearRecordedMessageBoxes();
        QueueFileDialogAnswer(WidePath("checked.lov"));
        ReadLovFile(nullptr);
        ASSERT_EQ(sampleStore.sampleCount, 200);
        ASSERT_EQ(recordingIndex.recordingCount, 2);
        for (size_t j = 0; j < 200; j++) {
            // The damaged bytes are loaded exactly as in the file and are not dropped or repaired.
            ASSERT_EQ(std::memcmp(sampleStore.samples[j].raw, &damaged[recordsAt + j * LovRecordSize + 4], RecordSize), 0)
                << "record " << j << " read as it stands";
        }
        if (!c.text) {
            EXPECT_TRUE(RecordedMessageBoxes().empty());
            continue;
        }
        ASSERT_EQ(RecordedMessageBoxes().size(), 1u);
        EXPECT_EQ(RecordedMessageBoxes()[0].caption, L"Hinweis");
        EXPECT_EQ(RecordedMessageBoxes()[0].text, c.text);
        // The warning uses the caption "Hinweis" and the exclamation style, unlike the "Fehler"
        // boxes of a refused read.
        EXPECT_EQ(RecordedMessageBoxes()[0].style, (uint32_t)(BoxOk | BoxIconExclamation));
    }
}

// A .lov image of recordings of the given sizes with every counted text of
// the given extra length, as another writer might make it.
Bytes BuildLov(const std::vector<uint32_t>& sizes, size_t extra) {
    // Builds the file with the same field order as the writer, but every counted text is `extra`
    // bytes longer and the 26 texts of each recording header are 10 characters each, so the reader
    // must follow the counts.
    Bytes b;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) b.push_back((uint8_t)(v >> (8 * i))); };
    auto text = [&](size_t length) { u32((uint32_t)(length + extra)); b.insert(b.end(), length + extra, 'x'); };
    // With extra 0 the main header still adds up to 150 bytes, while each recording header comes
    // to 676 bytes instead of the writer's 736.
    u32(134); u32(0); u32(2);
    // The stream name, as every LogView writer begins its file, longer by `extra`.
    u32((uint32_t)(17 + extra));
    for (char c : std::string("LogView-Stream:V2") + std::string(extra, 'x')) b.push_back((uint8_t)c);
    text(8); text(20); text(20);
    u32(0); u32(1);
    text(7); text(4);
    u32(781);
    text(6);
    // Byte 142 of the image receives the recording count as a full little-endian u32.
    u32(24); u32(1000); u32((uint32_t)sizes.size()); u32(0);
    uint32_t total = 0;
    for (uint32_t n : sizes) {
        total += n;
        u32(0); text(28); u32(4); text(39); text(61); text(58); text(54);
        u32(0); u32(n); u32(n);
        b.insert(b.end(), 16, 0);
        u32(26);
        for (int i = 0; i < 26; i++) text(10);
        b.insert(b.end(), 8, 0);
        // End offsets accumulate like the writer's, total samples so far × 32.
        u32(total * 32);
    }
    for (uint32_t j = 0; j < total; j++) {
        u32(j);
        uint8_t record[RecordSize];
        // Record j holds j × 7 + i in byte i, truncated to a byte, so a test can predict any byte;
        // for example record 4 byte 3 is 31.
        for (int i = 0; i < RecordSize; i++) record[i] = (uint8_t)(j * 7 + i);
        // The checksum is filled in, so these records raise no checksum box.
        PutBe16(record + RecChecksum, FrameChecksum(record));  // the logger's bytes, as the logger sent them
        b.insert(b.end(), record, record + RecordSize);
        u32(0);
    }
    u32(total);
    return b;
}

TEST_F(FilesTest, HeadersWithOtherTextLengthsOpenToo) {
    // Every text is nine bytes longer, so none of the writer's fixed offsets hold, and only
    // reading the counts finds the records.
    WriteBytes("long.lov", BuildLov({2, 3}, 9));
    ASSERT_TRUE(ReadLovFileNamed(WidePath("long.lov").c_str(), nullptr));
    EXPECT_EQ(2, recordingIndex.recordingCount);
    EXPECT_EQ(2, recordingIndex.firstSample[1]);
    EXPECT_EQ(5, sampleStore.sampleCount);
    // Sample 4 is the third sample of the second recording, and its byte 3 is 4 × 7 + 3 = 31 by
    // BuildLov's pattern.
    EXPECT_EQ(4 * 7 + 3, sampleStore.samples[4].raw[3]);

    // Our own layout opens by its fixed lengths even when a text count inside
    // a recording header is damaged.
    FillStore({4});
    ASSERT_TRUE(WriteLovFile(WidePath("count.lov").c_str(), nullptr));
    Bytes b = ReadBytes("count.lov");
    // Offset 36 of the first recording header held 4; 0x7FFFFFFF there would make any count-driven
    // read run far past the file.
    SetU32At(b, HeaderSize + 36, 0x7FFFFFFF);
    WriteBytes("count.lov", b);
    ASSERT_TRUE(ResetStore());
    ASSERT_TRUE(ReadLovFileNamed(WidePath("count.lov").c_str(), nullptr));
    EXPECT_EQ(4, sampleStore.sampleCount);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(FilesTest, DamagedFilesAreRefusedAndChangeNothing) {
    FillStore({3, 4});
    ASSERT_TRUE(WriteLovFile(WidePath("good.lov").c_str(), nullptr));
    const Bytes good = ReadBytes("good.lov");
    const size_t records = HeaderSize + 2 * RecHeader;

    // The cut falls 10 bytes into the fourth of seven records.
    Bytes cutInRecords(good.begin(), good.begin() + (long)records + 3 * 32 + 10);
    Bytes cutInHeader(good.begin(), good.begin() + (long)HeaderSize + 300);
    // One byte short of the seventh record, with the trailing count missing as well.
    Bytes lastRecordShort(good.begin(), good.begin() + (long)records + 7 * 32 - 1);
    Bytes tooManyRecordings = good;
    tooManyRecordings[142] = 250;
    Bytes countInHighByte = good;
    // Byte 143 is the second byte of the recording count, so the count goes up by 256.
    countInHighByte[143] = 1;
    Bytes nPastFile = good;
    // The second recording claims 5 samples while the file holds 4 for it, so the total of 8 runs
    // past the 7 records present.
    SetU32At(nPastFile, HeaderSize + RecHeader + 272, 5);
    Bytes emptyRecording = good;
    // A recording of zero samples is refused as a whole file, not skipped.
    SetU32At(emptyRecording, HeaderSize + 272, 0);
    Bytes garbage(5000);
    std::mt19937 random(3);
    for (uint8_t& byte : garbage) byte = (uint8_t)random();
    // Two recordings of 40000 samples, with room for all of them in the file:
    // only the limit of 65535 samples refuses it.
    Bytes tooManySamples = BuildLov({40000, 25536}, 0);
    // No LogView file, whatever its counts say: zeros, another stream name,
    // and no recordings but records after the header.
    Bytes zeros(18362, 0);
    Bytes otherStream = good;
    // Replaces one letter of the stream name, so the name check alone must refuse an otherwise
    // intact file.
    otherStream[12 + 4 + 13] = 'n';
    Bytes noneButRecords = good;
    // A count of zero recordings while records still follow the header.
    noneButRecords[142] = 0;

    struct Case {
        const char* name;
        const Bytes* bytes;
    };
    const Bytes none;
    const Case cases[] = {{"cut-records", &cutInRecords}, {"cut-header", &cutInHeader},
                          {"last-short", &lastRecordShort}, {"250-recordings", &tooManyRecordings},
                          {"count-256", &countInHighByte}, {"n-past-file", &nPastFile},
                          {"empty-recording", &emptyRecording}, {"garbage", &garbage},
                          {"zero-bytes", &none}, {"65536-samples", &tooManySamples},
                          {"18362-zeros", &zeros}, {"other-stream", &otherStream},
                          {"no-recordings-but-records", &noneButRecords}};

    FillStore({6, 2, 9}, 5);
    // Marks the spare slot so that the snapshot also proves a refused read leaves the live value
    // alone.
    sampleStore.samples[sampleStore.sampleCount].raw[7] = 0x77;
    StoreSnapshot before = StoreSnapshot::Take();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string name = std::string(c.name) + ".lov";
        WriteBytes(name, *c.bytes);
        ClearRecordedMessageBoxes();
        // Each refusal must sound exactly one error beep besides its one box.
        int beeps = ErrorBeepCount();
        EXPECT_FALSE(ReadLovFileNamed(WidePath(name).c_str(), nullptr));
        ExpectOneBox(ReadError);
        EXPECT_EQ(beeps + 1, ErrorBeepCount());
        before.ExpectUnchanged();
    }
    ClearRecordedMessageBoxes();
    // A path in a folder that does not exist is refused the same way as a damaged file.
    EXPECT_FALSE(ReadLovFileNamed(WidePath("missing/none.lov").c_str(), nullptr));
    ExpectOneBox(ReadError);
    before.ExpectUnchanged();
}

TEST_F(FilesTest, SixtyFiveThousandFiveHundredThirtyFiveSamplesStillOpen) {
    // 40000 + 25535 = 65535 samples, the largest total that opens; 65536 is refused above.
    WriteBytes("full.lov", BuildLov({40000, 25535}, 0));
    ASSERT_TRUE(ReadLovFileNamed(WidePath("full.lov").c_str(), nullptr));
    EXPECT_EQ(65535, sampleStore.sampleCount);
    EXPECT_EQ(40000, recordingIndex.firstSample[1]);
    EXPECT_EQ(65535, recordingIndex.firstSample[2]);
    // One more slot than the samples is needed for the spare slot after the last sample.
    EXPECT_GE(sampleStore.capacity, 65536u);
}

// Whatever a damaged file holds, a read either changes nothing or leaves a
// store and index that every view can rely on.
TEST_F(FilesTest, RandomDamageNeverBreaksTheStore) {
    FillStore({3, 1, 6});
    ASSERT_TRUE(WriteLovFile(WidePath("base.lov").c_str(), nullptr));
    const Bytes good = ReadBytes("base.lov");
    std::mt19937 random(21);
    for (int round = 0; round < 400; round++) {
        Bytes damaged = good;
        // One to four bytes get random values; every fifth round the file is also cut to a random
        // length, which may be zero.
        int changes = 1 + (int)(random() % 4);
        for (int k = 0; k < changes; k++) damaged[random() % damaged.size()] = (uint8_t)random();
        if (round % 5 == 0) damaged.resize(random() % damaged.size());
        std::string name = "damaged" + std::to_string(round) + ".lov";
        WriteBytes(name, damaged);
        // The seed differs per round, so the snapshot taken before each read holds other samples.
        FillStore({2, 2}, (uint32_t)round);
        StoreSnapshot before = StoreSnapshot::Take();
        ClearRecordedMessageBoxes();
        // A refused read must match the snapshot; an accepted one is checked only against the
        // rules below.
        if (!ReadLovFileNamed(WidePath(name).c_str(), nullptr)) {
            before.ExpectUnchanged();
            continue;
        }
        SCOPED_TRACE(round);
        // Damage that hit a record's bytes is told, and only that.
        for (const RecordedMessageBox& box : RecordedMessageBoxes()) ASSERT_EQ(box.caption, L"Hinweis") << box.text;
        ASSERT_LE(RecordedMessageBoxes().size(), 1u);
        ASSERT_LE(recordingIndex.recordingCount, MaxRecordings);
        // The end entry of the index must equal the sample count, and the entries must rise
        // strictly, so no recording is empty.
        ASSERT_EQ(sampleStore.sampleCount, recordingIndex.firstSample[recordingIndex.recordingCount]);
        ASSERT_GE(sampleStore.capacity, (uint32_t)sampleStore.sampleCount + 1);
        for (int r = 0; r < recordingIndex.recordingCount; r++) {
            ASSERT_LT(recordingIndex.firstSample[r], recordingIndex.firstSample[r + 1]);
        }
    }
}

TEST_F(FilesTest, StoreThatCannotGrowKeepsItsRecordings) {
    FillStore({300});
    ASSERT_TRUE(WriteLovFile(WidePath("big.lov").c_str(), nullptr));
    FillStore({4, 4});
    StoreSnapshot before = StoreSnapshot::Take();
    // Arms a failing store resize for the read of the 300-sample file, and it is disarmed with 0
    // right after.
    FailStoreResizeAt(1);
    EXPECT_FALSE(ReadLovFileNamed(WidePath("big.lov").c_str(), nullptr));
    FailStoreResizeAt(0);
    // A store that cannot grow gives the out-of-memory box instead of the read error box, and
    // keeps its recordings.
    ExpectOneBox(L"Nicht genügend Speicher !");
    before.ExpectUnchanged();
}

// ---------------------------------------------------------------------------
// Failing writes

TEST_F(FilesTest, FailedWritesAreReported) {
    // 2510 samples produce enough output for the second and third block failures below to be
    // reached.
    FillStore({2500, 10});  // more than one block of output
    struct Case {
        const char* what;
        bool (*write)(const wchar_t*, HWindow);
        std::string name;
        int failingWrite;
    };
    // The failing write numbers count output blocks from 1, while 0 means no injected failure, so
    // those cases fail only because the folder is missing.
    const Case cases[] = {{"lov first block", WriteLovFile, "fail.lov", 1},
                          {"lov second block", WriteLovFile, "fail.lov", 2},
                          {"csv first block", WriteCsvFile, "fail.csv", 1},
                          {"csv third block", WriteCsvFile, "fail.csv", 3},
                          {"lov no folder", WriteLovFile, "missing/x.lov", 0},
                          {"csv no folder", WriteCsvFile, "missing/x.csv", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecordedMessageBoxes();
        int beeps = ErrorBeepCount();
        FileFailWritesFrom(c.failingWrite);
        EXPECT_FALSE(c.write(WidePath(c.name).c_str(), nullptr));
        FileFailWritesFrom(0);
        ExpectOneBox(WriteError);
        EXPECT_EQ(beeps + 1, ErrorBeepCount());
    }
#ifndef _WIN32
    // A full disk shows itself only when the data reaches it (/dev/full).
    for (auto write : {WriteLovFile, WriteCsvFile}) {
        ClearRecordedMessageBoxes();
        // Opening /dev/full succeeds, so the failure has to be noticed when the bytes are written.
        EXPECT_FALSE(write(L"/dev/full", nullptr));
        ExpectOneBox(WriteError);
    }
#endif
}

TEST_F(FilesTest, AFailedSaveKeepsTheFileThatWasThere) {
    // On POSIX the limit also comes as the shell's ulimit -f, whose signal
    // would end the program with the recordings in memory.
    for (bool keepSignal : {false, true})
    for (auto write : {WriteLovFile, WriteCsvFile}) {
        SCOPED_TRACE(keepSignal ? "the limit's signal as the shell leaves it" : "the limit's signal ignored");
        FillStore({20});
        // A small file of 20 samples is written first, and its bytes must survive the failed
        // larger save.
        ASSERT_TRUE(write(WidePath("kept").c_str(), nullptr));
        Bytes before = ReadBytes("kept");
        // The new file would be far larger than the limit the system sets.
        FillStore({2500, 10});
        StoreSnapshot memory = StoreSnapshot::Take();
        ClearRecordedMessageBoxes();
#ifdef _WIN32
        {
            // Windows sets no file size limit; another program holding the
            // file open makes the save fail the same way.
            std::wstring name = WidePath("kept");
            // Holds the target open with read and write sharing while the writer tries to replace
            // it.
            HANDLE other = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(other, INVALID_HANDLE_VALUE);
            EXPECT_FALSE(write(name.c_str(), nullptr));
            CloseHandle(other);
        }
#else
        {
            // Allows the old file's size plus 4096 bytes, far below what 2510 samples need; with
            // keepSignal the default action of the size-limit signal stays in place, and the limit
            // ends with this block.
            FileSizeLimit limit(before.size() + 4096, keepSignal);
            EXPECT_FALSE(write(WidePath("kept").c_str(), nullptr));
        }
#endif
        ExpectOneBox(WriteError);
        // Both checks must hold after every failure: the earlier bytes are unchanged and no
        // temporary file is left in the test folder.
        EXPECT_TRUE(before == ReadBytes("kept"));
        EXPECT_TRUE(TemporaryFilesIn(TestDir()).empty());
        memory.ExpectUnchanged();
    }
}

// ---------------------------------------------------------------------------
// CSV

std::vector<std::string> CsvLines(const std::string& name) {
    // Splits only at CR LF, so a lone LF would stay inside a line; bytes after the last CR LF fail
    // the check instead of forming a line.
    Bytes b = ReadBytes(name);
    std::string text(b.begin(), b.end());
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "the file ends with CR LF";
    return lines;
}

// Fixed values whose CSV texts can be traced, for example 1234 as 12.34 V, 500 as 5.00 A and 495
// as 4.95 V.
RecordValues ServoSample(uint32_t timeMs) {
    RecordValues v;
    v.timeMs = timeMs;
    v.voltage = 1234;
    v.current = 500;
    v.rpm = 12000;
    v.rxVoltage = 495;
    v.sensorFlags = 0x10;
    v.analog[0] = 235;
    v.analog[1] = 1500;
    // The value −1000 leaves its CSV cell empty, as the expected lines show.
    v.analog[2] = -1000;
    return v;
}

TEST_F(FilesTest, CsvLinesInBothSettings) {
    StartStore();
    PutRecord(1, ServoSample(1500));
    Append();
    PutRecord(1, ServoSample(2500));
    Append();
    RecordValues next = ServoSample(200);  // the next recording starts again near 0
    next.current = -250;
    next.analog[0] = -1000;
    next.sensorFlags = 0xC0;
    next.analog[2] = 215;
    PutRecord(2, next);
    Append();
    RecordValues late = ServoSample(90061500);
    late.sensorFlags = 0;
    late.analog[1] = -1000;
    late.analog[2] = -37;
    PutRecord(2, late);
    Append();
    CloseRecordings();

    ASSERT_TRUE(WriteCsvFile(WidePath("en.csv").c_str(), nullptr));
    std::vector<std::string> en = CsvLines("en.csv");
    ASSERT_EQ(5u, en.size());
    // Power is 12.34 × 5.00 = 61.70, and capacity is 0.00 on a recording's first sample.
    EXPECT_EQ("1.500;00:00:01;1;12.34;5.00;61.70;12000;0.00;4.95;0.0;23.5;;1.500;;", en[1]);
    // One second at 5 A adds 5000 mA × 1/3600 h ≈ 1.389 mAh, shown as 1.39.
    EXPECT_EQ("2.500;00:00:02;1;12.34;5.00;61.70;12000;1.39;4.95;0.0;23.5;;1.500;;", en[2]);
    // The time restarts at 0.200 for recording 2; −2.50 A gives 12.34 × −2.50 = −30.85 W, and with
    // these flags analog[1] = 1500 shows as 150.0 in column 12 and analog[2] = 215 as 21.5 in the
    // last column.
    EXPECT_EQ("0.200;00:00:00;2;12.34;-2.50;-30.85;12000;0.00;4.95;0.0;;150.0;;;21.5", en[3]);
    // 90061 s is 25 × 3600 + 61, so hours run past 24; with flags 0, analog[2] = −37 shows as −3.7
    // in column 14.
    EXPECT_EQ("90061.508;25:01:01;2;12.34;5.00;61.70;12000;125085.15;4.95;0.0;23.5;;;-3.7;", en[4]);
    for (size_t i = 1; i < en.size(); i++) {
        // 14 separators give the same 15 columns as the header.
        EXPECT_EQ(14, std::count(en[i].begin(), en[i].end(), ';')) << "line " << i;
    }

    appSettings.germanCsv = true;
    ASSERT_TRUE(WriteCsvFile(WidePath("de.csv").c_str(), nullptr));
    std::vector<std::string> de = CsvLines("de.csv");
    ASSERT_EQ(5u, de.size());
    // Only the decimal sign changes; the separators and the time column stay as they were.
    EXPECT_EQ("1,500;00:00:01;1;12,34;5,00;61,70;12000;0,00;4,95;0,0;23,5;;1,500;;", de[1]);
    EXPECT_EQ("2,500;00:00:02;1;12,34;5,00;61,70;12000;1,39;4,95;0,0;23,5;;1,500;;", de[2]);
    EXPECT_TRUE(RecordedMessageBoxes().empty());
}

TEST_F(FilesTest, CsvHeaderIsUtf8WithByteOrderMark) {
    // The first analog name, which is not ASCII, must appear UTF-8 encoded in the eleventh header
    // column.
    std::wcscpy(appSettings.analogName[0], L"Temp (°C)");
    FillStore({1});
    ASSERT_TRUE(WriteCsvFile(WidePath("head.csv").c_str(), nullptr));
    Bytes b = ReadBytes("head.csv");
    ASSERT_GE(b.size(), 3u);
    EXPECT_EQ(Bytes({0xEF, 0xBB, 0xBF}), Bytes(b.begin(), b.begin() + 3));
    std::vector<std::string> lines = CsvLines("head.csv");
    ASSERT_EQ(2u, lines.size());
    // CsvLines keeps the byte order mark at the start of the first line, so the expected header
    // begins with it.
    EXPECT_EQ("\xEF\xBB\xBF"
              "Zeit (s);Zeit (h);Nr.;Spannung (V);Strom (A);Leistung (W);Drehzahl (rpm);"
              "Kapazit\xC3\xA4t (mAh);Empfspg (V);H\xC3\xB6he (m);Temp (\xC2\xB0"
              "C);Analog 2 (V);Servoimpuls (ms);Analog 3 (V);Temp intern (\xC2\xB0"
              "C)",
              lines[0]);
}

// The number text as printf makes it, for comparison with the writer's own,
// but a value that rounds to zero keeps no minus.
std::string ReferenceNumber(float value, int decimals, bool german) {
    char text[64];
    // Pads to width 8, then keeps only non-space characters from the first ten, so 1234567.891f,
    // held as 1234567.875, gives "1234567.87" with 3 decimals.
    std::snprintf(text, sizeof text, "%8.*f", decimals, (double)value);
    std::string out;
    for (int i = 0; i < 10 && text[i]; i++) {
        if (text[i] == ' ') continue;
        out += text[i] == '.' && german ? ',' : text[i];
    }
    // After a minus, only zeros and decimal signs may remain for it to be dropped: −0.004 at 2
    // decimals gives "−0.00" and then "0.00".
    if (out[0] == '-' && out.find_first_not_of("0.,", 1) == std::string::npos) out.erase(0, 1);
    return out;
}

TEST_F(FilesTest, NumbersRoundingToZeroHaveNoMinus) {
    struct Case { float value; int decimals; const char* text; };
    const Case cases[] = {
        {-0.004f, 2, "0,00"}, {-0.0f, 1, "0,0"}, {-0.04f, 1, "0,0"}, {-0.0004f, 3, "0,000"},
        {-0.006f, 2, "-0,01"}, {-0.05f, 1, "-0,1"},
    };
    for (const Case& c : cases) {
        char text[32];
        int length = CsvNumberText(text, c.value, c.decimals, true);
        EXPECT_EQ(std::string(text, (size_t)length), c.text) << c.value;
    }
}

TEST_F(FilesTest, NumberTextsMatchPrintf) {
    // Fixed values cover exact halves, negative zero, tiny and huge magnitudes, and numbers whose
    // text is longer than ten characters.
    std::vector<float> values = {0.0f, -0.0f, 0.125f, 0.375f, 2.5f, 0.05f, -0.004f, 1.005f, 655.35f,
                                 -327.68f, 99999.995f, 1234567.891f, 123456.789f, -98765.4321f,
                                 1e9f, -1e12f, 3e20f, 1e-30f};
    std::mt19937 random(11);
    for (int i = 0; i < 20000; i++) {
        // Values up to ±19999.99 in hundredths, values up to ±32.768 in thousandths, and random
        // bit patterns that are finite floats.
        values.push_back((float)((int32_t)random() % 2000000) / 100.0f);
        values.push_back((float)((int16_t)random()) / 1000.0f);
        float scaled;
        uint32_t bits = random();
        std::memcpy(&scaled, &bits, sizeof scaled);
        if (std::isfinite(scaled)) values.push_back(scaled);
    }
    for (float v : values) {
        for (int decimals = 1; decimals <= 3; decimals++) {
            for (bool german : {false, true}) {
                char text[32];
                int length = CsvNumberText(text, v, decimals, german);
                // Each value is checked at 1 to 3 decimals in both decimal styles against the
                // printf-based text.
                ASSERT_EQ(ReferenceNumber(v, decimals, german), std::string(text, (size_t)length))
                    << v << " with " << decimals << " decimals";
            }
        }
    }
}

// The writer's number columns take their decimal sign from the setting as it
// stands when the file is written.
TEST_F(FilesTest, CsvNumberColumnsFollowTheSetting) {
    StartStore();
    RecordValues v;
    // −1234 is written as −12.34 V in column 4; altitude 70 becomes 7.0 in column 10, which shows
    // altitude is held in tenths.
    v.voltage = -1234;
    v.altitude = 70;
    PutRecord(1, v);
    Append();
    CloseRecordings();
    for (bool german : {true, false}) {
        // The same store is written twice, and only the setting changes between the two writes.
        appSettings.germanCsv = german;
        ASSERT_TRUE(WriteCsvFile(WidePath("number.csv").c_str(), nullptr));
        std::vector<std::string> lines = CsvLines("number.csv");
        ASSERT_EQ(2u, lines.size());
        std::vector<std::string> cells;
        std::stringstream line(lines[1]);
        // Splits at each semicolon; empty cells keep their place, so the column numbers hold.
        for (std::string cell; std::getline(line, cell, ';');) cells.push_back(cell);
        ASSERT_GE(cells.size(), 10u);
        EXPECT_EQ(cells[3], german ? "-12,34" : "-12.34") << "voltage";
        EXPECT_EQ(cells[9], german ? "7,0" : "7.0") << "altitude";
    }
}

}  // namespace
