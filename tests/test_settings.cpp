// The settings store and the settings records: a settings file written by the
// test or by an earlier build, LoadSettings, then the fields; and what a save
// leaves in the file.
#include "platform/ini_store.h"
#include "platform/instance_system.h"
#include "platform/system.h"
#include "platform/testing.h"
#include "settings/settings.h"
#include "support/file_limit.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Each test gets a settings file of its own, so no cached copy of an
// earlier test's file can answer for it.
class SettingsFile : public ::testing::Test {
protected:
    // The current test's settings file; it stays empty until UseNewFile runs, so RemoveFile has
    // nothing to remove before then.
    std::string path;
    // The value ZEB_SETTINGS had before the test, which TearDown puts back; an unset variable is
    // kept as an empty string.
    std::string saved;

    void SetUp() override {
        // getenv is called once to test for null, because a std::string cannot be built from a
        // null pointer.
        saved = std::getenv("ZEB_SETTINGS") ? std::getenv("ZEB_SETTINGS") : "";
        UseNewFile();
    }
    void TearDown() override {
        RemoveFile();
        SetEnvironment("ZEB_SETTINGS", saved.c_str(), true);
    }
    // Removes the previous file and its copies, then takes a new name from a counter that every
    // test in the process shares and points ZEB_SETTINGS at it; the first call with ZEB_TEST_DIR
    // unset gives /tmp/settings-1.ini.
    void UseNewFile() {
        static int serial = 0;
        const char* dir = std::getenv("ZEB_TEST_DIR");
        RemoveFile();
        path = std::string(dir ? dir : "/tmp") + "/settings-" + std::to_string(++serial) + ".ini";
        SetEnvironment("ZEB_SETTINGS", path.c_str(), true);
    }
    // Removes the file, its .garbled copy and the numbered copies .garbled.1 to .garbled.3 that
    // repeated saves can leave; errors from remove are ignored, so names that never existed cost
    // nothing.
    void RemoveFile() {
        if (path.empty()) return;
        std::remove(path.c_str());
        std::remove((path + ".garbled").c_str());
        for (int n = 1; n <= 3; n++) std::remove((path + ".garbled." + std::to_string(n)).c_str());
    }
    // Truncates the file and writes the bytes unchanged in binary mode, so CR LF line ends and
    // zero bytes reach the file exactly as given.
    void Write(const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // Reads the file, or a copy named by the suffix, byte for byte; a file that cannot be opened
    // gives an empty string.
    std::string Contents(const std::string& suffix = "") {
        std::ifstream in(path + suffix, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Goes by KindOfPath, so a FIFO, a link or a folder in the file's place counts as existing.
    bool Exists(const std::string& suffix = "") { return KindOfPath(path + suffix) != PathMissing; }
    // Copies a fixture file byte for byte into this test's settings file; ZEB_SOURCE_DIR comes
    // from the build.
    void UseFixture(const char* name) {
        Write(ReadFileText(std::string(ZEB_SOURCE_DIR) + "/tests/fixtures/settings/" + name));
    }
};

// The stored text itself, without a field's capacity.
std::wstring Stored(const wchar_t* group, const wchar_t* name) {
    wchar_t text[1024];
    return StoreReadText(group, name, text, 1024, nullptr) ? std::wstring(text) : L"<none>";
}

// Compares the global appSettings with the expected record field by field; the index streamed
// after an analog name tells which one differs.
void ExpectAppSettings(const AppSettings& expected) {
    EXPECT_STREQ(appSettings.comPort, expected.comPort);
    EXPECT_EQ(appSettings.timeOutMs, expected.timeOutMs);
    EXPECT_EQ(appSettings.tryOuts, expected.tryOuts);
    EXPECT_EQ(appSettings.confirmCritical, expected.confirmCritical);
    EXPECT_EQ(appSettings.germanCsv, expected.germanCsv);
    for (int i = 0; i < 3; i++) EXPECT_STREQ(appSettings.analogName[i], expected.analogName[i]) << i;
}

// The defaults are COM1:, 200 ms, 10 tries, confirmCritical off and German CSV on; each of the 8
// channels shows value and curve, channel i has colour i, and the time is shown.
void ExpectDefaults() {
    ExpectAppSettings({L"COM1:", 200, 10, false, true, {L"A1 Temp", L"A2 Temp", L"A3 Temp"}});
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(viewSettings.valueShown[i], 1) << i;
        EXPECT_EQ(viewSettings.curveShown[i], 1) << i;
        EXPECT_EQ(viewSettings.colorIndex[i], i) << i;
    }
    EXPECT_EQ(viewSettings.timeShown, 1);
}

void Scramble() {
    // Garbage in the records, so a test sees that LoadSettings set each field.
    std::memset(&appSettings, 0x5A, sizeof appSettings);
    std::memset(&viewSettings, 0x5A, sizeof viewSettings);
}

// Without a file, a load fills every field with its default and creates no file.
TEST_F(SettingsFile, NoStoreGivesDefaultsAndWritesNothing) {
    Scramble();
    LoadSettings();
    ExpectDefaults();
    EXPECT_FALSE(Exists());
}

// Both files are damaged, but only the first is small enough to keep a copy of; a save replaces it
// and moves it to .garbled, while the oversized one is left alone and the save is refused.
TEST_F(SettingsFile, AFileThatIsNoTextGivesDefaultsAndASaveStartsAfresh) {
    const struct {
        const char* name;
        std::string content;
        bool rewritten;  // false: too large for the copy that a rewrite keeps
    } garbledFiles[] = {
        {"what a power cut can leave: the start of the file, then zero bytes",
         "[Defaults]\nTimeOut=300\n" + std::string(64, '\0'), true},
        {"far larger than any settings file", "[Defaults]\nTimeOut=300\n" + std::string(70000, 'x'), false},
    };
    for (const auto& garbled : garbledFiles) {
        SCOPED_TRACE(garbled.name);
        UseNewFile();
        Write(garbled.content);
        Scramble();
        LoadSettings();
        ExpectDefaults();

        // WriteSetting tells whether the save happened, and " 5" is written with its leading
        // blank.
        EXPECT_EQ(WriteSetting(L"Defaults", L"TryOuts", L" 5"), garbled.rewritten);
        LoadSettings();
        // After a rewrite the file holds only the new value, so TimeOut=300 from the damaged text
        // is not carried over and the time-out stays at 200.
        EXPECT_EQ(appSettings.tryOuts, garbled.rewritten ? 5 : 10);
        EXPECT_EQ(appSettings.timeOutMs, 200);
        if (garbled.rewritten) {
            // The damaged file is kept beside the new one.
            EXPECT_TRUE(Contents(".garbled") == garbled.content);
        } else {
            // The oversized file is still there byte for byte, and no copy was made.
            EXPECT_TRUE(Contents() == garbled.content);
            EXPECT_FALSE(Exists(".garbled"));
        }
    }
}

#ifndef _WIN32
// Bytes this process has read or written so far, as the kernel counts them.
long long ProcessIo(const char* field) {
    // Parses the "name: value" lines of /proc/self/io and returns -1 when the field is absent or
    // the file cannot be read; rchar and wchar count every byte moved through read and write
    // calls, whatever the file.
    std::ifstream in("/proc/self/io");
    std::string name;
    long long value = 0;
    while (in >> name >> value) {
        if (name == std::string(field) + ":") return value;
    }
    return -1;
}

// What a load and a save do to a settings file that is no file of the disk,
// in a child process that an alarm ends should they wait for ever.
TEST_F(SettingsFile, SpecialFilesAreNeitherReadNorCopiedNorReplaced) {
    // Each make function puts a special file at the test's path before the child process runs.
    const struct {
        const char* name;
        void (*make)(const std::string& path);
        bool isLink;
    } cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
        {"a link to /dev/zero", [](const std::string& path) { ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0); }, true},
        {"a folder", [](const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UseNewFile();
        c.make(path);
        // The block runs in a child; exit code 3, 4 or 5 names the check that failed, and if
        // alarm(10) ends a child blocked on the FIFO, the exit no longer matches
        // ExitedWithCode(0). Writing more than 64 KiB means a copy of /dev/zero had started.
        EXPECT_EXIT(
            {
                alarm(10);
                FileSizeLimit limit(1 << 20);  // a copy of /dev/zero ends here instead of at a full disk
                long long written = ProcessIo("wchar");
                Scramble();
                LoadSettings();
                if (appSettings.timeOutMs != 200 || appSettings.tryOuts != 10) std::_Exit(3);
                if (WriteSetting(L"Defaults", L"TryOuts", L" 5")) std::_Exit(4);
                if (ProcessIo("wchar") - written > 65536) std::_Exit(5);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        // In the parent: no copy was made, and lstat, which does not follow links, shows that the
        // path keeps its kind, so a link is still a link.
        EXPECT_FALSE(Exists(".garbled"));
        struct stat st;
        ASSERT_EQ(lstat(path.c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.isLink);
        // rm -rf removes the path whatever it has become, including a folder with contents, before
        // the next case.
        std::system(("rm -rf '" + path + "'").c_str());
    }
}

// A load reads the file once, not once for each of its values.
TEST_F(SettingsFile, ALoadReadsTheFileOnce) {
    // Each comment line has 73 bytes ("; ", 70 dashes, a newline), so the file grows past 60000
    // bytes with a single value in it.
    std::string file = "[Defaults]\nTimeOut=300\n";
    while (file.size() < 60000) file += "; " + std::string(70, '-') + "\n";
    Write(file);
    long long before = ProcessIo("rchar");
    LoadSettings();
    long long read = ProcessIo("rchar") - before;
    EXPECT_EQ(appSettings.timeOutMs, 300);
    // At least the whole file was read, but less than twice its size, so the load did not go back
    // to the file for each of the values it looks up.
    EXPECT_GE(read, (long long)file.size());
    EXPECT_LT(read, 2 * (long long)file.size());
}

#else
// Windows' devices in the settings file's place: NUL would take every save
// and give nothing back.
TEST_F(SettingsFile, DevicesAreNeitherReadNorWritten) {
    // The plain device name and the same device in the device namespace.
    for (const char* device : {"NUL", "\\\\.\\NUL"}) {
        SCOPED_TRACE(device);
        SetEnvironment("ZEB_SETTINGS", device, true);
        Scramble();
        LoadSettings();
        ExpectDefaults();
        // The save is refused, because its bytes would vanish.
        EXPECT_FALSE(WriteSetting(L"Defaults", L"TryOuts", L" 5"));
    }
}
#endif

#ifndef _WIN32
TEST_F(SettingsFile, TheCopyOfAGarbledFileKeepsItsPermissions) {
    // The three modes differ in their group and other bits, which a newly created file's default
    // mode and the umask would not reproduce.
    for (mode_t mode : {0600, 0640, 0664}) {
        SCOPED_TRACE(mode);
        UseNewFile();
        // A line that is no setting makes the save keep a copy of the old file.
        Write("[Defaults]\nnot a setting\n");
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteSetting(L"Defaults", L"TryOuts", L" 5"));
        struct stat st;
        ASSERT_EQ(stat((path + ".garbled").c_str(), &st), 0);
        // Masking with 07777 compares the special bits too, not just read and write.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(Contents(".garbled"), "[Defaults]\nnot a setting\n");
    }
}
#endif

// The file's text, whether a save must keep a .garbled copy of it, and a check that runs after the
// first load and again after a save.
struct PartlyReadableCase {
    const char* name;
    const char* file;
    bool lostSomething;  // a save keeps the file as it was beside it
    void (*check)();
};

const PartlyReadableCase partlyReadable[] = {
    {"HashComments", "# by hand\n[Defaults]\n#TimeOut=999\nTimeOut=300\n  # indented\n", false, [] {
         // Lines starting with '#' are comments, even when indented, so #TimeOut=999 does not
         // count and nothing is lost.
         EXPECT_EQ(appSettings.timeOutMs, 300);
     }},
    {"LineThatIsNoSetting", "[Defaults]\nTimeOut=300\nThe quick brown fox\nTryOuts=4\n", true, [] {
         EXPECT_EQ(appSettings.timeOutMs, 300);
         EXPECT_EQ(appSettings.tryOuts, 4);
     }},
    {"Latin1Value", "[Defaults]\nTimeOut=300\n[Sensor]\nAnalog1=Drehzahl \xfc\nAnalog2=Gas\n", true, [] {
         // \xfc is a Latin-1 byte that is not valid UTF-8: that value alone falls back to its
         // default, and the next line still reads.
         EXPECT_EQ(appSettings.timeOutMs, 300);
         EXPECT_STREQ(appSettings.analogName[0], L"A1 Temp");
         EXPECT_STREQ(appSettings.analogName[1], L"Gas");
     }},
    {"QuoteThatNeverCloses", "[Sensor]\nAnalog1=\"Motor\nAnalog2=Gas\n", true, [] {
         // A quote that is opened but never closed costs only its own line; Analog2 on the next
         // line is not swallowed into the value.
         EXPECT_STREQ(appSettings.analogName[0], L"A1 Temp");
         EXPECT_STREQ(appSettings.analogName[1], L"Gas");
     }},
    {"BrokenGroupHeader", "[Sensor]\nAnalog2=Gas\n[Defaults\nTimeOut=300\n[Color]\nIndex1=09\n", true, [] {
         // After the header that lacks its ']', lines belong to no known group until [Color];
         // Index1=09 reads as 9.
         EXPECT_STREQ(appSettings.analogName[1], L"Gas");
         EXPECT_EQ(appSettings.timeOutMs, 200);  // its group is unknown
         EXPECT_EQ(viewSettings.colorIndex[1], 9);
     }},
};

// Load and check, save an unrelated flag, then load and check again: every value read survives the
// rewrite.
TEST_F(SettingsFile, WhatCannotBeReadTakesItsDefaultAlone) {
    for (const PartlyReadableCase& c : partlyReadable) {
        SCOPED_TRACE(c.name);
        UseNewFile();
        Write(c.file);
        Scramble();
        LoadSettings();
        c.check();
        // A save keeps every value that was read and sets the new one.
        EXPECT_TRUE(WriteSetting(L"Views", L"Flag16", L"No"));
        Scramble();
        LoadSettings();
        c.check();
        // Flag16 is the time flag, so the saved "No" turns timeShown off.
        EXPECT_EQ(viewSettings.timeShown, 0);
        EXPECT_EQ(Exists(".garbled"), c.lostSomething);
        if (c.lostSomething) {
            EXPECT_EQ(Contents(".garbled"), c.file);
        }
    }
}

TEST_F(SettingsFile, NoEarlierCopyOfAGarbledFileIsLost) {
    const std::string versions[] = {"[Defaults]\nfirst\n", "[Defaults]\nsecond\n", "[Defaults]\nthird\n"};
    // Each damaged version is saved over in turn; the first copy is .garbled, the next ones take
    // .garbled.1 and .garbled.2, and no existing copy is overwritten.
    for (const std::string& v : versions) {
        Write(v);
        EXPECT_TRUE(WriteSetting(L"Defaults", L"TryOuts", L" 5"));
    }
    EXPECT_EQ(Contents(".garbled"), versions[0]);
    EXPECT_EQ(Contents(".garbled.1"), versions[1]);
    EXPECT_EQ(Contents(".garbled.2"), versions[2]);
    // A file that holds only what ZEB reads is rewritten without a copy.
    EXPECT_TRUE(WriteSetting(L"Defaults", L"TryOuts", L" 6"));
    EXPECT_FALSE(Exists(".garbled.3"));
}

TEST_F(SettingsFile, AFailedSaveKeepsTheSettingsFile) {
    Write("; by hand\n[Defaults]\nTimeOut=300\n");
    std::string before = Contents();
    // The folder of the settings file, where a save's temporary file would lie.
    std::string folder = path.substr(0, path.rfind('/'));
#ifndef _WIN32
    {
        // The new file, with 200 more characters, outgrows this limit, so the write fails partway.
        FileSizeLimit limit(before.size() + 100);  // a full quota
        EXPECT_FALSE(WriteSetting(L"Sensor", L"Analog1", std::wstring(200, L'x').c_str()));
    }
    EXPECT_EQ(Contents(), before);
    // The failed save leaves the old file as it was and no temporary file beside it.
    EXPECT_TRUE(TemporaryFilesIn(folder).empty());
#endif
    FileFailWritesFrom(1);  // a disk that refuses the bytes, on every system
    EXPECT_FALSE(WriteSetting(L"Sensor", L"Analog1", L"Motor"));
    FileFailWritesFrom(0);
    EXPECT_EQ(Contents(), before);
    EXPECT_TRUE(TemporaryFilesIn(folder).empty());
}

TEST_F(SettingsFile, RandomTextNeverCrashes) {
    // Twenty files of 3000 characters, each from a linear congruential generator whose arithmetic
    // wraps modulo 2^32.
    for (uint32_t seed = 1; seed <= 20; seed++) {
        UseNewFile();
        std::string junk;
        uint32_t x = seed;
        for (int i = 0; i < 3000; i++) {
            x = x * 1103515245u + 12345u;
            // The top 9 bits modulo 127, plus 1, give 1 to 127; for seed 1, x becomes 1103527590,
            // x >> 23 is 131, 131 % 127 is 4, and the character is 5.
            junk += (char)(1 + (x >> 23) % 127);  // ASCII without zero bytes: the parser has to cope
        }
        Write(junk);
        LoadSettings();
        // Whatever the parser made of it, every field holds a valid value.
        for (int i = 0; i < 8; i++) {
            EXPECT_GE(viewSettings.colorIndex[i], 0);
            // The colour indices run from 0 to 13.
            EXPECT_LE(viewSettings.colorIndex[i], 13);
        }
        // Even after junk, a save must succeed, and reading back gives 7 from " 7".
        EXPECT_TRUE(WriteSetting(L"Defaults", L"TryOuts", L" 7"));
        LoadSettings();
        EXPECT_EQ(appSettings.tryOuts, 7) << "seed " << seed;
    }
}

struct LoadCase {
    const char* name;
    const char* file;
    void (*check)();
};

// Numbers are cut to their fields: TimeOut reads at most three characters (1000 gives 100) and
// keeps the low 16 bits (-5 gives 65536 - 5 = 65531), TryOuts keeps the low 8 bits (300 - 256 =
// 44), and ComPort takes five characters.
const LoadCase loadCases[] = {
    {"CommentsAndBlankLines", "; written by hand\n\n[Defaults]\n  TimeOut = 300 \n", [] { EXPECT_EQ(appSettings.timeOutMs, 300); }},
    {"FourDigitTimeOutTakesThree", "[Defaults]\nTimeOut=1000\n", [] { EXPECT_EQ(appSettings.timeOutMs, 100); }},
    {"QuotedBlankPaddedTimeOut", "[Defaults]\nTimeOut=\" 50\"\n", [] { EXPECT_EQ(appSettings.timeOutMs, 50); }},
    {"NegativeTimeOutKeepsLow16Bits", "[Defaults]\nTimeOut=-5\n", [] { EXPECT_EQ(appSettings.timeOutMs, 65531); }},
    {"SixCharacterPortTakesFive", "[Defaults]\nComPort=COM10:\n", [] { EXPECT_STREQ(appSettings.comPort, L"COM10"); }},
    {"TryOutsKeepLow8Bits", "[Defaults]\nTryOuts=300\n", [] { EXPECT_EQ(appSettings.tryOuts, 44); }},
    {"LowerCaseNoIsOn", "[Defaults]\nCheck=no\nGerman=no\n", [] {
         // Only text starting with "No" in that case turns a switch off; "no" and an empty text
         // leave it on.
         EXPECT_TRUE(appSettings.confirmCritical);
         EXPECT_TRUE(appSettings.germanCsv);
     }},
    {"EmptyTextIsOn", "[Defaults]\nCheck=\n", [] { EXPECT_TRUE(appSettings.confirmCritical); }},
    {"AnythingStartingWithNoIsOff", "[Defaults]\nCheck=Nope\nGerman=No\n", [] {
         // "Nope" starts with "No" and so turns the switch off, just as "No" does.
         EXPECT_FALSE(appSettings.confirmCritical);
         EXPECT_FALSE(appSettings.germanCsv);
     }},
    {"ColourIndexClamped", "[Color]\nIndex0=-2\nIndex1=42\nIndex2=abc\nIndex3=13\nIndex4=\" 9\"\n", [] {
         // -2 clamps to 0, 42 to 13, "abc" gives 0, 13 stays, the quoted " 9" gives 9, and Index5,
         // absent from the file, keeps its default 5.
         EXPECT_EQ(viewSettings.colorIndex[0], 0);
         EXPECT_EQ(viewSettings.colorIndex[1], 13);
         EXPECT_EQ(viewSettings.colorIndex[2], 0);
         EXPECT_EQ(viewSettings.colorIndex[3], 13);
         EXPECT_EQ(viewSettings.colorIndex[4], 9);
         EXPECT_EQ(viewSettings.colorIndex[5], 5);
     }},
    {"LongAnalogNameTakesFourteen", "[Sensor]\nAnalog1=ABCDEFGHIJKLMNOPQRST\nAnalog3=Drehzahl \xc3\xbc\n", [] {
         // Twenty letters are cut to 14, Analog3's UTF-8 ü is decoded, and Analog2, not in the
         // file, keeps its default.
         EXPECT_STREQ(appSettings.analogName[0], L"ABCDEFGHIJKLMN");
         EXPECT_STREQ(appSettings.analogName[1], L"A2 Temp");
         EXPECT_STREQ(appSettings.analogName[2], L"Drehzahl \u00fc");
     }},
    {"UnquotedCommaKeepsTheText", "[Sensor]\nAnalog2=A,B\n", [] { EXPECT_STREQ(appSettings.analogName[1], L"A,B"); }},
    {"FlagsInTheirOrder", "[Views]\nFlag05=No\nFlag13=No\nFlag16=No\nFlag07=no\n", [] {
         // Flag05 sets valueShown[5], Flag13 sets curveShown[13 - 8], and Flag16 sets timeShown;
         // Flag07=no leaves its switch on, and Flag12 is absent, so curveShown[4] stays 1.
         EXPECT_EQ(viewSettings.valueShown[5], 0);
         EXPECT_EQ(viewSettings.valueShown[7], 1);
         EXPECT_EQ(viewSettings.curveShown[5], 0);
         EXPECT_EQ(viewSettings.curveShown[4], 1);
         EXPECT_EQ(viewSettings.timeShown, 0);
     }},
};

TEST_F(SettingsFile, StoredTextsAndTheirConversions) {
    // The first case uses SetUp's file; UseNewFile after each case gives the next one a file of
    // its own.
    for (const LoadCase& c : loadCases) {
        SCOPED_TRACE(c.name);
        Write(c.file);
        Scramble();
        LoadSettings();
        c.check();
        UseNewFile();
    }
}

TEST_F(SettingsFile, HandWrittenPortMapIsReadable) {
    // Blanks around '=' are trimmed.
    Write("[Ports]\nCOM1:=/dev/ttyUSB0\nCOM2:  =  /dev/ttyACM0\n");
    wchar_t device[64];
    int length = -1;
    ASSERT_TRUE(StoreReadText(L"Ports", L"COM1:", device, 64, &length));
    EXPECT_STREQ(device, L"/dev/ttyUSB0");
    // The length counts the characters copied, without the terminator.
    EXPECT_EQ(length, 12);
    ASSERT_TRUE(StoreReadText(L"Ports", L"COM2:", device, 64, &length));
    EXPECT_STREQ(device, L"/dev/ttyACM0");
    EXPECT_FALSE(StoreReadText(L"Ports", L"COM3:", device, 64, &length));
    // A short buffer takes what fits and stays terminated.
    ASSERT_TRUE(StoreReadText(L"Ports", L"COM1:", device, 5, &length));
    EXPECT_STREQ(device, L"/dev");
    EXPECT_EQ(length, 4);
}

TEST_F(SettingsFile, ReadSettingReportsWhereTheTextCameFrom) {
    Write("[Defaults]\nComPort=COM3:\n");
    wchar_t text[6];
    // True only when the text came from the store; six characters hold "COM3:" and its terminator
    // exactly.
    EXPECT_TRUE(ReadSetting(L"Defaults", L"ComPort", L"COM1:", text, 6));
    EXPECT_STREQ(text, L"COM3:");
    // A missing value or group copies the default in and returns false.
    EXPECT_FALSE(ReadSetting(L"Defaults", L"Missing", L"COM1:", text, 6));
    EXPECT_STREQ(text, L"COM1:");
    EXPECT_FALSE(ReadSetting(L"Nowhere", L"ComPort", L"ab", text, 6));
    EXPECT_STREQ(text, L"ab");
}

TEST_F(SettingsFile, WrittenTextsRoundTripExactly) {
    // Leading blanks, an empty text, separators, quotes, non-ASCII, a leading '@' and blanks
    // alone; each write replaces the same value, which must read back unchanged.
    const wchar_t* const texts[] = {L" 50", L" 5", L"07", L"Yes", L"No", L"", L"a,b;c=d", L"\"q\"", L"Drehzahl \u00fc", L"@at", L"  "};
    for (const wchar_t* t : texts) {
        ASSERT_TRUE(WriteSetting(L"Sensor", L"Analog1", t));
        wchar_t back[32];
        ASSERT_TRUE(ReadSetting(L"Sensor", L"Analog1", L"dflt", back, 32));
        EXPECT_STREQ(back, t);
    }
}

TEST_F(SettingsFile, WritingCreatesTheGroupAndKeepsTheRest) {
    Write("[Defaults]\nTimeOut=300\n");
    // The file has no [Views] group, so the save has to add it, and TimeOut=300 must stay.
    EXPECT_TRUE(WriteSetting(L"Views", L"Flag03", L"No"));
    LoadSettings();
    EXPECT_EQ(viewSettings.valueShown[3], 0);
    EXPECT_EQ(appSettings.timeOutMs, 300);
    std::string text = Contents();
    EXPECT_NE(text.find("[Views]"), std::string::npos) << text;
    EXPECT_NE(text.find("Flag03=No"), std::string::npos) << text;
    // Blank-padded numbers are quoted, so the blank survives in the file.
    EXPECT_TRUE(WriteSetting(L"Defaults", L"TimeOut", L" 50"));
    EXPECT_NE(Contents().find("TimeOut=\" 50\""), std::string::npos) << Contents();
}

TEST_F(SettingsFile, UnwritableStoreReportsFailure) {
    // The settings file's folder is a plain file: nothing can be written there.
    Write("x");
    // The test's file is a plain file, so no file can exist or be created below it.
    std::string inside = path + "/settings.ini";
    SetEnvironment("ZEB_SETTINGS", inside.c_str(), true);
    EXPECT_FALSE(WriteSetting(L"Defaults", L"TimeOut", L"100"));
    LoadSettings();
    // The load finds no file at that name and falls back to 200.
    EXPECT_EQ(appSettings.timeOutMs, 200);
}

// Files that the Qt build wrote through its QSettings store, the one before
// the plain INI store (tests/fixtures/settings/qt-*.ini). First a session's
// saves, with sorted groups, "COM2%3A" for "COM2:" and quotes around blanks.
TEST_F(SettingsFile, AFileOfTheQtBuildLoadsAsItWasSaved) {
    UseFixture("qt-session.ini");
    Scramble();
    LoadSettings();
    // COM2:, 50 ms, 5 tries, confirm on, German off, and analog names with a comma and a non-ASCII
    // letter.
    ExpectAppSettings({L"COM2:", 50, 5, true, false, {L"Motor", L"Servo, Gas", L"Drehzahl \u00fc"}});
    // Flags 0-7 are the values, 8-15 the curves and 16 the time; every third one, from 0 on, was
    // saved off.
    for (int i = 0; i < 17; i++) {
        uint8_t on = i < 8 ? viewSettings.valueShown[i] : i < 16 ? viewSettings.curveShown[i - 8] : viewSettings.timeShown;
        EXPECT_EQ(on, i % 3 ? 1 : 0) << i;
    }
    // The colour indices were saved in reverse, 13 down to 6.
    for (int i = 0; i < 8; i++) EXPECT_EQ(viewSettings.colorIndex[i], 13 - i) << i;
    EXPECT_EQ(Stored(L"Paths", L"LastFolder"), L"/home/pilot/Fl\u00fcge 2024");
    EXPECT_EQ(Stored(L"Ports", L"COM2:"), L"/dev/ttyACM0");
    EXPECT_EQ(Stored(L"Ports", L"COM3:"), L"/dev/serial/by-id/usb-FTDI_FT232R-if00");
    // The Qt spelling "COM2%3A" reads as "COM2:", so no value keeps the literal name.
    EXPECT_EQ(Stored(L"Ports", L"COM2%3A"), L"<none>");
}

// One stored value and the text the store must give for it.
struct StoredCase {
    const wchar_t* group;
    const wchar_t* name;
    const wchar_t* text;  // as the store gives it
};

// Texts that QSettings escaped or quoted, as the Qt build saved them.
const StoredCase qtTexts[] = {
    {L"Sensor", L"Analog1", L"C:\\temp"},          // C:\\temp
    {L"Sensor", L"Analog2", L"@at"},               // @@at
    {L"Sensor", L"Analog3", L" x "},               // " x "
    {L"Texts", L"Semicolon", L"a;b"},              // "a;b"
    {L"Texts", L"Equals", L"x=y"},                 // "x=y"
    {L"Texts", L"Quotes", L"\"q\""},               // \"q\"
    {L"Texts", L"Empty", L""},
    {L"Texts", L"Blanks", L"  "},
    {L"Texts", L"Backslashes", L"\\\\server\\share\\"},
    {L"Texts", L"QuoteAndComma", L"say \"hi\", then"},
    {L"Texts", L"Hash", L"#1"},
    {L"Texts", L"Invalid", L"@Invalid()"},         // @@Invalid()
    {L"Texts", L"Euro", L"5 \u20ac"},
    {L"Texts", L"Japanese", L"\u65e5\u672c"},
    {L"Texts", L"Emoji", L"\U0001F600"},
    {L"Ports", L"COM1:", L"\\\\.\\COM12"},
};

TEST_F(SettingsFile, TextsOfTheQtBuildReadTheSameAndSurviveASave) {
    // In both rounds every text reads as expected, then a save rewrites the file; the second round
    // checks the texts after that rewrite.
    UseFixture("qt-texts.ini");
    for (int round = 0; round < 2; round++) {
        for (const StoredCase& c : qtTexts) EXPECT_EQ(Stored(c.group, c.name), c.text) << c.name << " round " << round;
        // A save rewrites one line and leaves the others as they are.
        ASSERT_TRUE(WriteSetting(L"Defaults", L"TryOuts", L" 7"));
        // The Qt file holds nothing that a save would lose, so it keeps no copy.
        EXPECT_FALSE(Exists(".garbled"));
    }
}

// Values written by hand read as written; QSettings read the first three as
// "C:", a tab, "emp", as "A,B" and as nothing.
const char handWritten[] =
    "\xEF\xBB\xBF; by hand, in an editor that marks UTF-8 and ends lines with CR LF\r\n"
    "[Sensor]\r\n"
    "Analog2=C:\\temp\r\n"
    "Analog1=A, B\r\n"
    "Analog3=@Invalid()\r\n"
    "[Texts]\r\n"
    "Quoted=\"  Servo; Gas  \" ; the quotes keep the blanks and the ';'\r\n"
    "QuoteInside=Motor \"A\"\r\n"
    "Comment=Gas ; the throttle\r\n"
    "TrailingBackslash=D:\\Fl\xc3\xbcge\\\r\n"
    "Next=still read\r\n"
    "Doubled=\\\\server\\share\r\n"
    "Escaped=\"say \\\"hi\\\"\"\r\n"
    "Hash=#1\r\n"
    "Tab=a\tb\r\n"
    "Percent=100%\r\n"
    "Empty=\r\n"
    "[Ports]\r\n"
    "COM1: = COM12\r\n"
    "COM4%3A=/dev/ttyS3\r\n";

// The byte order mark and CR LF are dropped, a blank and ';' start a comment unless inside quotes,
// a trailing backslash does not join the next line, '#' and '%' inside a value stay, and COM4%3A
// reads as COM4:.
const StoredCase handWrittenTexts[] = {
    {L"Sensor", L"Analog2", L"C:\\temp"},
    {L"Sensor", L"Analog1", L"A, B"},
    {L"Sensor", L"Analog3", L"@Invalid()"},
    {L"Texts", L"Quoted", L"  Servo; Gas  "},
    {L"Texts", L"QuoteInside", L"Motor \"A\""},
    {L"Texts", L"Comment", L"Gas"},
    {L"Texts", L"TrailingBackslash", L"D:\\Fl\u00fcge\\"},
    {L"Texts", L"Next", L"still read"},
    // "\\" is one backslash wherever it stands, as QSettings wrote it.
    {L"Texts", L"Doubled", L"\\server\\share"},
    {L"Texts", L"Escaped", L"say \"hi\""},
    {L"Texts", L"Hash", L"#1"},
    {L"Texts", L"Tab", L"a\tb"},
    {L"Texts", L"Percent", L"100%"},
    {L"Texts", L"Empty", L""},
    {L"Ports", L"COM1:", L"COM12"},
    {L"Ports", L"COM4:", L"/dev/ttyS3"},
};

// The single-instance check keys a run on its settings file, whatever the
// spelling of its name.
TEST_F(SettingsFile, OneFileNamedTwoWaysIsOneKey) {
    // The folder of the test's file; sub is created so that sub/.. leads back to it.
    const std::string folder = path.substr(0, path.find_last_of("/\\"));
    std::filesystem::create_directories(folder + "/sub");
    std::vector<std::string> spellings = {folder + "/./settings.ini", folder + "/sub/../settings.ini"};
#ifdef _WIN32
    spellings.push_back(folder + "\\SETTINGS.INI");  // Windows' names do not tell the cases apart
#else
    // A link left from an earlier run is removed first, or symlink would fail because the name
    // exists.
    std::remove((folder + "/link.ini").c_str());
    // The link's target is relative, so it names settings.ini in the same folder.
    ASSERT_EQ(symlink("settings.ini", (folder + "/link.ini").c_str()), 0);
    spellings.push_back(folder + "/link.ini");
#endif
    SetEnvironment("ZEB_SETTINGS", (folder + "/settings.ini").c_str(), true);
    const std::string key = InstanceSettingsKey();
    // The key must be non-empty, or every file name would match it.
    EXPECT_FALSE(key.empty());
    for (const std::string& spelling : spellings) {
        SetEnvironment("ZEB_SETTINGS", spelling.c_str(), true);
        EXPECT_EQ(InstanceSettingsKey(), key) << spelling;
    }
    SetEnvironment("ZEB_SETTINGS", (folder + "/other.ini").c_str(), true);
    // A different file name must give a different key.
    EXPECT_NE(InstanceSettingsKey(), key);
}

TEST_F(SettingsFile, ValuesWrittenByHandReadAsWritten) {
    Write(handWritten);
    for (const StoredCase& c : handWrittenTexts) EXPECT_EQ(Stored(c.group, c.name), c.text) << c.name;
    LoadSettings();
    // The load takes "@Invalid()" into analogName[2] as written.
    EXPECT_STREQ(appSettings.analogName[2], L"@Invalid()");
}

TEST_F(SettingsFile, ASaveChangesOneLineAndKeepsCommentsOrderAndLineEnds) {
    Write(handWritten);
    ASSERT_TRUE(WriteSetting(L"Sensor", L"Analog1", L"Motor"));
    std::string expected = handWritten;
    // "Analog1=A, B" has 12 characters; only that line changes, and its CR LF stays.
    expected.replace(expected.find("Analog1=A, B"), 12, "Analog1=Motor");
    EXPECT_EQ(Contents(), expected);
    // A new value goes to the end of its group, a new group to the end.
    ASSERT_TRUE(WriteSetting(L"Sensor", L"Extra", L"1"));
    ASSERT_TRUE(WriteSetting(L"Paths", L"LastFolder", L"/tmp"));
    // The new value goes at the end of [Sensor], just before [Texts], with the file's CR LF.
    expected.replace(expected.find("[Texts]"), 0, "Extra=1\r\n");
    // The new group comes after a blank line, also with CR LF.
    expected += "\r\n[Paths]\r\nLastFolder=/tmp\r\n";
    EXPECT_EQ(Contents(), expected);
    // All the other hand-written texts still read as before.
    for (const StoredCase& c : handWrittenTexts) {
        if (std::wstring(c.name) != L"Analog1") {
            EXPECT_EQ(Stored(c.group, c.name), c.text) << c.name;
        }
    }
}

TEST_F(SettingsFile, TheLastOfTwoLinesCountsAndASaveLeavesOne) {
    // Both [Sensor] groups hold Analog1, and the later line is the one read.
    Write("[Sensor]\nAnalog1=first\n[Defaults]\nTimeOut=300\n[Sensor]\nAnalog1=second\n");
    EXPECT_EQ(Stored(L"Sensor", L"Analog1"), L"second");
    ASSERT_TRUE(WriteSetting(L"Sensor", L"Analog1", L"third"));
    // The save drops the earlier line, leaving its header empty, and writes the value where the
    // last one stood.
    EXPECT_EQ(Contents(), "[Sensor]\n[Defaults]\nTimeOut=300\n[Sensor]\nAnalog1=third\n");
}

TEST_F(SettingsFile, AnyTextAndNameRoundTrip) {
    // Backslashes alone, doubled and trailing, quotes, tabs, '@' at the start, separators and
    // characters beyond the BMP each go out and come back unchanged.
    const wchar_t* const texts[] = {
        L"C:\\temp", L"\\\\server\\share\\", L"\\", L"\\\"", L"\"", L"\" x", L"a\tb", L"\tx\t", L"@", L"@@x",
        L"@Invalid()", L";#=,[]%", L"100%", L"\U0001F600 \u00e4", L"end\\",
    };
    for (const wchar_t* t : texts) {
        ASSERT_TRUE(WriteSetting(L"Sensor", L"Analog1", t)) << t;
        EXPECT_EQ(Stored(L"Sensor", L"Analog1"), t);
    }
    const wchar_t* const names[] = {L"COM2:", L"a=b", L"[x]", L";c", L"#d", L" e ", L"100%", L"\u00fc", L"%3A", L"\U0001F600"};
    for (const wchar_t* n : names) {
        // Each name is written into a group whose own name holds brackets and '=', with the name
        // as its text.
        ASSERT_TRUE(WriteSetting(L"Odd [group] =", n, n)) << n;
        EXPECT_EQ(Stored(L"Odd [group] =", n), n);
    }
    // After all ten names are written, the first still reads back, so none of the later names, the
    // literal %3A among them, replaced it.
    EXPECT_EQ(Stored(L"Odd [group] =", L"COM2:"), L"COM2:");
}

TEST_F(SettingsFile, WhatNoLineCanHoldIsNotWritten) {
    Write("[Defaults]\nTimeOut=300\n");
    const std::string before = Contents();
    // A line break in a value or in a name is refused.
    EXPECT_FALSE(WriteSetting(L"Sensor", L"Analog1", L"two\nlines"));
    EXPECT_FALSE(WriteSetting(L"Sensor", L"Ana\rlog1", L"x"));
    // A file ZEB could not read again as a whole.
    EXPECT_FALSE(WriteSetting(L"Sensor", L"Analog1", std::wstring(70000, L'x').c_str()));
    // None of the refused saves changed the file.
    EXPECT_EQ(Contents(), before);
}

#ifdef _WIN32
// A value typed into the registry by hand may have any type: its bytes are
// read as UTF-16 text (up to the first NUL), a DWORD as its decimal number.
// The values lie in a key of the test's own below ZEB's.
TEST(RegistryStore, EveryTypeReadsAsText) {
    // The process id gives each run a group of its own.
    const std::wstring group = L"Test-" + std::to_wstring(GetCurrentProcessId());
    const std::wstring key = L"Software\\ZEB\\" + group;
    // Takes the text's bytes for the given number of wide characters; "COM3:" with its terminator
    // is 6.
    auto bytesOf = [](const wchar_t* text, size_t chars) {
        const BYTE* p = (const BYTE*)text;
        return std::vector<BYTE>(p, p + chars * sizeof(wchar_t));
    };
    struct Case {
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        const wchar_t* text;
    };
    // REG_MULTI_SZ gives its first string, and REG_QWORD and REG_DWORD_BIG_ENDIAN bytes read as
    // text; "Höhe" is four characters with no terminator, and REG_NONE with no bytes gives an
    // empty text.
    const Case cases[] = {
        {L"Sz", REG_SZ, bytesOf(L"COM3:", 6), L"COM3:"},
        {L"Expand", REG_EXPAND_SZ, bytesOf(L"%TEMP%\\x", 9), L"%TEMP%\\x"},  // not expanded
        {L"Dword", REG_DWORD, {50, 0, 0, 0}, L"50"},
        {L"Multi", REG_MULTI_SZ, bytesOf(L"Motor\0Akku\0", 12), L"Motor"},
        {L"Binary", REG_BINARY, {0x35, 0x00}, L"5"},
        {L"OddBinary", REG_BINARY, {0x31, 0x00, 0x30, 0x00, 0x37}, L"10"},  // the lone last byte is no character
        {L"Unterminated", REG_BINARY, bytesOf(L"Höhe", 4), L"Höhe"},
        {L"Qword", REG_QWORD, {0x34, 0x00, 0x32, 0x00, 0, 0, 0, 0}, L"42"},
        {L"BigEndian", REG_DWORD_BIG_ENDIAN, {0x39, 0x00, 0, 0}, L"9"},
        {L"None", REG_NONE, {}, L""},
    };
    for (const Case& c : cases) {
        // RegSetKeyValueW creates the key below HKEY_CURRENT_USER if needed and sets each value
        // with its raw type and bytes.
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), c.name, c.type, c.data.data(), (DWORD)c.data.size()),
                  ERROR_SUCCESS);
    }
    for (const Case& c : cases) {
        // Starting from "unread" shows that each read sets the text, even to an empty one.
        std::wstring text = L"unread";
        EXPECT_TRUE(SystemStoreRead(group.c_str(), c.name, &text)) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    std::wstring text;
    EXPECT_FALSE(SystemStoreRead(group.c_str(), L"Missing", &text));
    // RegDeleteTreeW removes the test's key together with all its values.
    EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()), ERROR_SUCCESS);
}
#endif

}  // namespace
