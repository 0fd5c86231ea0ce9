// Any file contents as the settings file: LoadSettings always leaves valid
// records behind, whatever the user's editor or a power cut made of the file;
// and a save of changed values over it reads back as saved, keeps every other
// value as it was, and never writes a file or a copy larger than a settings
// file may be.
#include "fuzz/support/fuzz_support.h"
#include "settings/settings.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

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

const long LargestSettingsFile = 65536;

std::string Contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

long SizeOf(const std::string& name) {
    struct stat st;
    return stat(name.c_str(), &st) == 0 ? (long)st.st_size : -1;
}

bool SameRecords(const AppSettings& a, const ViewSettings& v) {
    bool same = std::wcscmp(a.comPort, appSettings.comPort) == 0 && a.timeOutMs == appSettings.timeOutMs &&
                a.tryOuts == appSettings.tryOuts && a.confirmCritical == appSettings.confirmCritical &&
                a.germanCsv == appSettings.germanCsv;
    for (int i = 0; i < 3; i++) same = same && std::wcscmp(a.analogName[i], appSettings.analogName[i]) == 0;
    return same && std::memcmp(&v, &viewSettings, sizeof v) == 0;
}

// A name for the first analog channel out of the input's first bytes, as a
// user could type it: up to 14 characters, any of them, control characters
// included (those the store refuses).
void NameFrom(const uint8_t* data, size_t size, wchar_t name[15]) {
    size_t n = size < 14 ? size : 14;
    for (size_t i = 0; i < n; i++) name[i] = data[i] < 0x80 ? (wchar_t)data[i] : (wchar_t)(0xA0 + data[i]);
    name[n] = L'\0';
    for (size_t i = 0; i < n; i++) {
        if (name[i] == L'\0') name[i] = L'?';
    }
}

// Read, change, save, read back: one value of each kind is changed and
// saved as the options dialogs save them.
void SaveAndReadBack(const uint8_t* data, size_t size) {
    AppSettings expectedApp = appSettings;
    ViewSettings expectedView = viewSettings;
    unsigned pick = size ? data[size - 1] : 0;
    std::string before = Contents(path);

    wchar_t name[15];
    NameFrom(data, size, name);
    if (WriteSchemaText(SettingAnalogName, 1, name)) std::wcscpy(expectedApp.analogName[0], name);
    unsigned timeOut = 50 + 50 * (pick % 10);
    if (WriteSchemaNumber(SettingTimeOut, 0, timeOut)) expectedApp.timeOutMs = (uint16_t)timeOut;
    bool on = !expectedView.curveShown[pick % 8];
    if (WriteSchemaFlag(SettingViewFlag, 8 + pick % 8, on)) expectedView.curveShown[pick % 8] = on ? 1 : 0;
    unsigned color = pick % 14;
    if (WriteSchemaNumber(SettingColorIndex, pick % 8, color)) expectedView.colorIndex[pick % 8] = (int32_t)color;

    long written = SizeOf(path);
    FuzzCheck(written <= LargestSettingsFile || Contents(path) == before, "a save wrote a file larger than the limit");
    long copy = SizeOf(path + ".garbled");
    FuzzCheck(copy <= LargestSettingsFile, "the copy of a garbled file is larger than the limit");
    FuzzCheck(copy < 0 || Contents(path + ".garbled") == before, "the copy of a garbled file is not the file as it was");

    LoadSettings();
    CheckRecords();
    FuzzCheck(SameRecords(expectedApp, expectedView), "a save did not read back as saved");
    std::remove((path + ".garbled").c_str());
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
    SaveAndReadBack(data, size);
    return 0;
}
