// Any file contents as the settings file: LoadSettings always leaves valid
// records behind, whatever the user's editor or a power cut made of the file.
#include "fuzz/support/fuzz_support.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>


namespace {

std::string path;

bool TerminatedWithin(const wchar_t* text, size_t capacity) {
    for (size_t i = 0; i < capacity; i++)
        if (text[i] == L'\0') return true;
    return false;
}

bool IsFlag(uint8_t flag) { return flag == 0 || flag == 1; }

void CheckRecords() {
    FuzzCheck(TerminatedWithin(appSettings.comPort, 6), "port name without its terminator");
    for (int i = 0; i < 3; i++) FuzzCheck(TerminatedWithin(appSettings.analogName[i], 15), "analog name without its terminator");
    for (int c = 0; c < 8; c++) {
        FuzzCheck(viewSettings.colorIndex[c] >= 0 && viewSettings.colorIndex[c] <= 13, "colour index outside 0..13");
        FuzzCheck(IsFlag(viewSettings.valueShown[c]) && IsFlag(viewSettings.curveShown[c]), "a view flag is neither on nor off");
    }
    FuzzCheck(IsFlag(viewSettings.timeShown), "the time flag is neither on nor off");
    // Bools read back as themselves; a stray byte here is undefined behaviour
    // that the sanitizer reports.
    volatile bool confirm = appSettings.confirmCritical, german = appSettings.germanCsv;
    (void)confirm;
    (void)german;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzPlatform();
    path = FuzzFolder() + "/settings.ini";
    setenv("ZEB_SETTINGS", path.c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzFile(path, data, size);
    // Garbage in the records before, so that no field passes by chance.
    std::memset(&appSettings, 0xA5, sizeof appSettings);
    std::memset(&viewSettings, 0xA5, sizeof viewSettings);
    LoadSettings();
    CheckRecords();
    return 0;
}
