// Every test program starts the platform headless, with a settings file and
// a runtime folder of its own, so no test touches a user's settings or running
// ZEB, or needs a display.
#include "platform/platform.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <filesystem>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
    // A folder of its own below the user's temporary folder; its settings
    // file keeps the tests out of the registry.
    wchar_t temp[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, temp)) return 2;
    std::wstring folder;
    for (unsigned n = GetCurrentProcessId();; n++) {
        folder = std::wstring(temp) + L"zeb-test-" + std::to_wstring(n);
        if (CreateDirectoryW(folder.c_str(), nullptr)) break;
        if (GetLastError() != ERROR_ALREADY_EXISTS) return 2;
    }
    char dir[MAX_PATH * 4];
    WideToUtf8(folder.c_str(), dir, sizeof dir);
    std::string settings = std::string(dir) + "\\settings.ini";
    _putenv_s("ZEB_SETTINGS", settings.c_str());
    _putenv_s("ZEB_TEST_DIR", dir);
#else
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char dir[] = "/tmp/zeb-test-XXXXXX";
    if (!mkdtemp(dir)) return 2;
    std::string settings = std::string(dir) + "/settings.ini";
    setenv("ZEB_SETTINGS", settings.c_str(), 1);
    setenv("ZEB_TEST_DIR", dir, 1);
    // The single-instance endpoints of the test and of the programs it starts
    // stay in the test's folder too.
    std::string runtime = std::string(dir) + "/runtime";
    if (mkdir(runtime.c_str(), 0700) != 0) return 2;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    if (!PlatformInit(argc, argv)) return 2;
    ScriptMessageBoxes(true);
    ScriptFileDialogs(true);
    int result = RUN_ALL_TESTS();
    PlatformShutdown();
#ifdef _WIN32
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) return result ? result : 1;
#else
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) return result ? result : 1;
#endif
    return result;
}
