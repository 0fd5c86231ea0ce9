// Files, wide-text conversion and the clock of the platform layer: real files
// in the test's folder, a real full device, the write-fault seam.
#include "platform/platform.h"
#include "platform/testing.h"
#include "support/file_limit.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

std::wstring TestPath(const wchar_t* name) {
    const char* dir = std::getenv("ZEB_TEST_DIR");
    wchar_t wideDir[512];
    Utf8ToWide(dir ? dir : "/tmp", wideDir, 512);
    return std::wstring(wideDir) + L"/" + name;
}

TEST(Files, WriteSeekReadBackWithAWideName) {
    std::wstring path = TestPath(L"Aufzeichnung \u00e4\u00f6\u00fc \u20ac.lov");
    PlatformFile* f = FileOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const char data[] = "0123456789";
    EXPECT_EQ(FileWrite(f, data, 1, 10), 10u);
    EXPECT_EQ(FileTell(f), 10);
    EXPECT_EQ(FileClose(f), 0);

#ifndef _WIN32
    // The name reaches the disk as UTF-8.
    EXPECT_EQ(access((std::string(std::getenv("ZEB_TEST_DIR")) + "/Aufzeichnung \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac.lov").c_str(), F_OK), 0);
#endif

    f = FileOpen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char back[4] = {0};
    EXPECT_EQ(FileSeek(f, 3, 0), 0);
    EXPECT_EQ(FileRead(f, back, 1, 2), 2u);
    EXPECT_EQ(std::string(back, 2), "34");
    EXPECT_EQ(FileSeek(f, 2, 1), 0);
    EXPECT_EQ(FileRead(f, back, 1, 1), 1u);
    EXPECT_EQ(back[0], '7');
    EXPECT_EQ(FileSeek(f, -1, 2), 0);
    EXPECT_EQ(FileTell(f), 9);
    // Reading past the end gives what there is.
    EXPECT_EQ(FileRead(f, back, 1, 4), 1u);
    EXPECT_EQ(FileClose(f), 0);

    EXPECT_EQ(FileOpen(TestPath(L"nicht da/x.lov").c_str(), "rb"), nullptr);
}

TEST(Files, InjectedWriteFaultIsReportedByWriteAndClose) {
    std::wstring path = TestPath(L"fault.bin");
    PlatformFile* f = FileOpen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    FileFailWritesFrom(2);
    EXPECT_EQ(FileWrite(f, "ab", 1, 2), 2u);
    EXPECT_EQ(FileWrite(f, "cd", 1, 2), 0u);
    EXPECT_EQ(FileWrite(f, "ef", 1, 2), 0u);
    FileFailWritesFrom(0);
    EXPECT_NE(FileClose(f), 0);

    f = FileOpen(path.c_str(), "wb");
    EXPECT_EQ(FileWrite(f, "ab", 1, 2), 2u);
    EXPECT_EQ(FileClose(f), 0);
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Links, permissions, a program killed by a signal and /dev/full are POSIX;
// Windows has its own case below.
#ifndef _WIN32
TEST(Files, ASaveReplacesTheFileBehindItsNameWhole) {
    std::string dir = std::getenv("ZEB_TEST_DIR");
    std::string real = dir + "/real.lov", link = dir + "/link.lov";
    std::ofstream(real, std::ios::binary) << "old";
    ASSERT_EQ(chmod(real.c_str(), 0640), 0);
    ASSERT_EQ(symlink("real.lov", link.c_str()), 0);

    // Saved through a link: the link stays, the file behind it gets the new
    // bytes and keeps its permissions; until the close it holds the old ones.
    PlatformFile* f = FileOpen(Wide(link).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, "new", 1, 3), 3u);
    EXPECT_EQ(ReadFileText(real), "old");
    EXPECT_EQ(FileClose(f), 0);
    struct stat st;
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileText(real), "new");
    ASSERT_EQ(stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());

    // A program killed part-way through a save leaves the old file whole and
    // at most a stray temporary file named after it.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PlatformFile* g = FileOpen(Wide(real).c_str(), "wb");
        std::string part(100000, 'x');
        if (g) FileWrite(g, part.data(), 1, part.size());
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_EQ(ReadFileText(real), "new");
    std::vector<std::string> stray = TemporaryFilesIn(dir);
    ASSERT_EQ(stray.size(), 1u);
    EXPECT_EQ(stray[0].rfind("real.lov.zeb-temp-", 0), 0u) << stray[0];
    unlink((dir + "/" + stray[0]).c_str());

    // A file its user may not write stays protected (root may write anything).
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(real.c_str(), 0444), 0);
        EXPECT_EQ(FileOpen(Wide(real).c_str(), "wb"), nullptr);
        EXPECT_EQ(ReadFileText(real), "new");
    }
}

TEST(Files, FullDiskShowsAtClose) {
    // /dev/full takes a buffered write and fails at the flush, as a full disk does.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    PlatformFile* f = FileOpen(L"/dev/full", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, "x", 1, 1), 1u);
    EXPECT_NE(FileClose(f), 0);
}
#else
TEST(Files, ASaveReplacesTheFileWholeOrKeepsTheOldOne) {
    std::string dir = std::getenv("ZEB_TEST_DIR");
    std::string real = dir + "/real.lov";
    std::wstring name = Wide(real);
    std::ofstream(real, std::ios::binary) << "old";

    // Until the close the file holds the old bytes, then the new ones.
    PlatformFile* f = FileOpen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, "new", 1, 3), 3u);
    EXPECT_EQ(ReadFileText(real), "old");
    EXPECT_EQ(FileClose(f), 0);
    EXPECT_EQ(ReadFileText(real), "new");
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());

    // A file that another program holds open (a spreadsheet showing the
    // CSV) cannot be replaced: the save fails at the close and the old file
    // stays whole, with no temporary file left beside it.
    HANDLE other = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    f = FileOpen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(FileWrite(f, "newer", 1, 5), 5u);
    EXPECT_NE(FileClose(f), 0);
    CloseHandle(other);
    EXPECT_EQ(ReadFileText(real), "new");
    EXPECT_TRUE(TemporaryFilesIn(dir).empty());

    // A read-only file stays protected.
    ASSERT_TRUE(SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(FileOpen(name.c_str(), "wb"), nullptr);
    SetFileAttributesW(name.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadFileText(real), "new");
}
#endif

TEST(WideText, Utf8RoundTripAndLimits) {
    char utf8[64];
    WideToUtf8(L"\u00c4rger \u20ac \U0001F6E9", utf8, 64);
    EXPECT_STREQ(utf8, "\xc3\x84rger \xe2\x82\xac \xf0\x9f\x9b\xa9");
    wchar_t wide[32];
    Utf8ToWide(utf8, wide, 32);
    EXPECT_STREQ(wide, L"\u00c4rger \u20ac \U0001F6E9");

    // A short buffer never ends in half a character.
    WideToUtf8(L"a\u20ac", utf8, 3);
    EXPECT_STREQ(utf8, "a");
    Utf8ToWide("abc", wide, 3);
    EXPECT_STREQ(wide, L"ab");

    // Broken UTF-8 becomes the replacement character, one per bad byte.
    Utf8ToWide("a\xff" "b\xc3", wide, 32);
    EXPECT_STREQ(wide, L"a\ufffdb\ufffd");
    Utf8ToWide("\xc0\xaf", wide, 32);  // an overlong '/'
    EXPECT_STREQ(wide, L"\ufffd\ufffd");
}

TEST(Clock, MonotonicAndLocalTime) {
    uint64_t start = MonotonicMs();
    SleepMs(20);
    uint64_t elapsed = MonotonicMs() - start;
    EXPECT_GE(elapsed, 20u);
    LocalTime t = GetLocalTimeNow();
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    EXPECT_LE(t.second, 59);
}

}  // namespace
