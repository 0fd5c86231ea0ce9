// Every test program starts the platform headless, with a settings file and
// a runtime folder of its own, so no test touches a user's settings or running
// ZEB, or needs a display.
#include "platform/platform.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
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
    ::testing::InitGoogleTest(&argc, argv);
    if (!PlatformInit(argc, argv)) return 2;
    ScriptMessageBoxes(true);
    ScriptFileDialogs(true);
    int result = RUN_ALL_TESTS();
    PlatformShutdown();
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    if (std::system(cleanup.c_str()) != 0) return result ? result : 1;
    return result;
}
