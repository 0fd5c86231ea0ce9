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
#include "platform/system.h"

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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

// A name that is not UTF-8 (Latin-1 from an old stick) reaches the disk as
// the bytes it was given, and two such names stay two files.
TEST(Files, NamesThatAreNotUtf8ReachTheDiskByteForByte) {
    std::string dir = std::getenv("ZEB_TEST_DIR");
    for (std::string name : {"Fl\xfcge.lov", "\xe4.lov", "\xf6.lov", "a\nb.lov"}) {
        PlatformFile* f = FileOpen(WideOf(dir + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr) << name;
        EXPECT_EQ(FileWrite(f, name.data(), 1, name.size()), name.size());
        EXPECT_EQ(FileClose(f), 0);
    }
    for (std::string name : {"Fl\xfcge.lov", "\xe4.lov", "\xf6.lov", "a\nb.lov"}) {
        EXPECT_EQ(ReadFileText(dir + "/" + name), name);
        PlatformFile* f = FileOpen(WideOf(dir + "/" + name).c_str(), "rb");
        ASSERT_NE(f, nullptr) << name;
        FileClose(f);
        unlink((dir + "/" + name).c_str());
    }
}

// Anything but a regular file is refused for reading at once: a pipe nobody
// writes to, a device that never ends, a folder. A pipe nobody reads from
// fails a save at once too.
TEST(Files, SpecialFilesAreRefusedWithoutWaiting) {
    std::string dir = std::getenv("ZEB_TEST_DIR");
    std::string fifo = dir + "/pipe.lov";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    alarm(10);  // a wait that is not refused ends the test rather than hangs it
    for (const std::string& name : {fifo, std::string("/dev/zero"), dir}) {
        EXPECT_EQ(FileOpen(Wide(name).c_str(), "rb"), nullptr) << name;
    }
    EXPECT_EQ(FileOpen(Wide(fifo).c_str(), "wb"), nullptr);
    alarm(0);
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    unlink(fifo.c_str());
}

// Another user's link in a sticky folder that everyone may write to (/tmp)
// is followed only where the kernel would follow it: when the folder's owner
// made it. Elsewhere, and for the user's own links, a save follows as usual.
TEST(Files, ALinkIsFollowedOnlyWhereTheSystemWouldFollowIt) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
    const uid_t other = 4242;  // a throwaway user
    std::string dir = std::getenv("ZEB_TEST_DIR");
    std::string victim = dir + "/notes.txt";
    struct Case { const char* what; mode_t folderMode; uid_t folderOwner, linkOwner; bool followed; };
    const Case cases[] = {{"another user's link in a sticky folder for all", 01777, 0, other, false},
                          {"the folder owner's link", 01777, other, other, true},
                          {"the user's own link", 01777, other, 0, true},
                          {"another user's link, folder not sticky", 0777, 0, other, true},
                          {"another user's link, sticky folder only its owner writes", 01755, 0, other, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string sticky = dir + "/sticky";
        ASSERT_EQ(system(("rm -rf '" + sticky + "'").c_str()), 0);
        ASSERT_EQ(mkdir(sticky.c_str(), 0700), 0);
        ASSERT_EQ(chmod(sticky.c_str(), c.folderMode), 0);
        ASSERT_EQ(chown(sticky.c_str(), c.folderOwner, c.folderOwner), 0);
        std::ofstream(victim, std::ios::binary) << "my notes";
        std::string link = sticky + "/flight.lov";
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        // Through a link of the user's own first: every link on the way counts.
        std::string own = dir + "/own.lov";
        unlink(own.c_str());
        ASSERT_EQ(symlink(link.c_str(), own.c_str()), 0);

        for (const std::string& name : {link, own}) {
            EXPECT_EQ(ForeignLinkOnTheWay(name), !c.followed) << name;
            PlatformFile* f = FileOpen(Wide(name).c_str(), "wb");
            if (!c.followed) {
                EXPECT_EQ(f, nullptr) << name;
                if (f) FileClose(f);
                continue;
            }
            ASSERT_NE(f, nullptr) << name;
            EXPECT_EQ(FileWrite(f, "flight", 1, 6), 6u);
            EXPECT_EQ(FileClose(f), 0);
        }
        EXPECT_EQ(ReadFileText(victim), c.followed ? "flight" : "my notes");
        struct stat st;
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_TRUE(TemporaryFilesIn(sticky).empty());
        EXPECT_TRUE(TemporaryFilesIn(dir).empty());
    }
}

// The temporary file of a save is the user's alone from the moment it is
// made: a watcher that opens it as soon as it appears (fanotify holds the
// save there) finds it 0600, never readable by others, when the file it
// replaces is 0600. It gets the target's permissions before it takes its place.
TEST(Files, ASavesTemporaryFileIsPrivateFromItsCreation) {
    if (geteuid() != 0) GTEST_SKIP() << "fanotify needs root";
    int watch = fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    if (watch < 0) GTEST_SKIP() << "no fanotify here";
    std::string dir = std::string(std::getenv("ZEB_TEST_DIR")) + "/watched";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    std::string secret = dir + "/secret.lov", fresh = dir + "/fresh.lov";
    std::ofstream(secret, std::ios::binary) << "old";
    ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
    ASSERT_EQ(fanotify_mark(watch, FAN_MARK_ADD, FAN_OPEN_PERM | FAN_EVENT_ON_CHILD, AT_FDCWD, dir.c_str()), 0);
    std::vector<unsigned> modes;  // of each temporary file when it was opened
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        char buffer[4096];
        while (!stop) {
            pollfd p = {watch, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = read(watch, buffer, sizeof buffer);
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (; FAN_EVENT_OK(event, n); event = FAN_EVENT_NEXT(event, n)) {
                char name[512] = {0};
                std::string fd = "/proc/self/fd/" + std::to_string(event->fd);
                struct stat st;
                if (readlink(fd.c_str(), name, sizeof name - 1) > 0 && std::strstr(name, ".zeb-temp") &&
                    fstat(event->fd, &st) == 0) {
                    modes.push_back(st.st_mode & 0777);
                }
                fanotify_response answer = {event->fd, FAN_ALLOW};
                (void)!write(watch, &answer, sizeof answer);
                close(event->fd);
            }
        }
    });
    mode_t mask = umask(022);
    for (const std::string& name : {secret, fresh}) {
        PlatformFile* f = FileOpen(Wide(name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(FileWrite(f, "new", 1, 3), 3u);
        EXPECT_EQ(FileClose(f), 0);
    }
    umask(mask);
    stop = true;
    watcher.join();
    close(watch);
    ASSERT_FALSE(modes.empty());
    for (unsigned mode : modes) EXPECT_EQ(mode, 0600u);
    struct stat st;
    ASSERT_EQ(stat(secret.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // a new file as any new file
    EXPECT_EQ(ReadFileText(secret), "new");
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

    // Bytes that are not UTF-8 come through unchanged, each as a unit of its
    // own in the wide text: names of other systems stay the names they are.
    struct Case { const char* bytes; std::wstring wide; };
    const Case cases[] = {
        {"a\xff" "b\xc3", std::wstring(L"a") + (wchar_t)0xDCFF + L"b" + (wchar_t)0xDCC3},
        {"\xc0\xaf", std::wstring() + (wchar_t)0xDCC0 + (wchar_t)0xDCAF},  // an overlong '/'
        {"Fl\xfcge.lov", std::wstring(L"Fl") + (wchar_t)0xDCFC + L"ge.lov"},  // Latin-1
        {"\xe4\xc3\xa4", std::wstring() + (wchar_t)0xDCE4 + L"\u00e4"},
        {"\xed\xb3\xbc", std::wstring() + (wchar_t)0xDCED + (wchar_t)0xDCB3 + (wchar_t)0xDCBC},  // an escape's own form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(WideOf(c.bytes), c.wide);
        EXPECT_EQ(Utf8Of(c.wide), c.bytes);
    }
    EXPECT_NE(WideOf("\xe4.lov"), WideOf("\xf6.lov"));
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
