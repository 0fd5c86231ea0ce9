// The general options dialog on every backend: the settings it shows, what
// "Speichern" stores (the texts the settings file keeps, read back by the next
// start) and that it tells its parent, on which the main window closes the
// port (tests/test_app.cpp); and that leaving it changes nothing.
#include "platform/system.h"
#include "platform/testing.h"
#include "resources/dialog_ids.h"
#include "resources/resources.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The dialog's parent, counting the dialog's word that the settings were saved.
int optionsSaved = 0;
// Counts only the command whose low word is CmdOptionsSaved, which is how the dialog tells its
// parent that the settings were saved; every other message is ignored and answered with 0.
intptr_t ParentProc(HWindow, MessageKind message, uintptr_t wParam, intptr_t) {
    if (message == MsgCommand && LowWord(wParam) == CmdOptionsSaved) optionsSaved++;
    return 0;
}
HWindow Parent() {
    // Created on the first call and kept for the whole process, so every test shares this one
    // parent, and optionsSaved must be reset in SetUp.
    static HWindow window = CreateMainWindow(L"ZEB", ParentProc);
    return window;
}

// Each test gets a settings file of its own, named in ZEB_SETTINGS, and starts from the defaults;
// TearDown closes any open dialog, deletes the file and puts the variable back.
class OptionsDialog : public ::testing::Test {
protected:
    std::string settingsPath;
    std::string savedSettings;
    HWindow dialog = nullptr;

    void SetUp() override {
        // Counts up across tests so that no two share a file, e.g. options-1.ini, then
        // options-2.ini.
        static int serial = 0;
        const char* dir = std::getenv("ZEB_TEST_DIR");
        // An unset variable is kept as an empty string, and TearDown restores that empty text.
        savedSettings = std::getenv("ZEB_SETTINGS") ? std::getenv("ZEB_SETTINGS") : "";
        settingsPath = std::string(dir ? dir : "/tmp") + "/options-" + std::to_string(++serial) + ".ini";
        // A file left from an earlier run would be read as saved settings and would break the
        // checks that nothing was written.
        std::remove(settingsPath.c_str());
        SetEnvironment("ZEB_SETTINGS", settingsPath.c_str(), true);
        LoadSettings();  // the defaults: there is no file yet
        optionsSaved = 0;
    }
    void TearDown() override {
        if (dialog) CloseTestDialog(dialog);
        std::remove(settingsPath.c_str());
        SetEnvironment("ZEB_SETTINGS", savedSettings.c_str(), true);
    }
    void Open() {
        ASSERT_NE(Parent(), nullptr);
        dialog = OpenDialogForTest(&generalOptionsTemplate, Parent(), GeneralOptionsProc, 0);
        ASSERT_NE(dialog, nullptr);
    }
    // Gives "(none)" when the list reports a negative index, so a missing selection compares as
    // text. Item texts longer than 31 characters come back cut short.
    std::wstring Selected(int id) {
        wchar_t text[32] = L"";
        int index = ListSelection(dialog, id);
        if (index < 0) return L"(none)";
        ListItemText(dialog, id, index, text, 32);
        return text;
    }
    std::wstring Text(int id) {
        wchar_t text[64];
        GetControlText(dialog, id, text, 64);
        return text;
    }
    // Reads the file as raw bytes, so UTF-8 sequences can be matched; a missing file gives an
    // empty string.
    std::string FileText() {
        std::ifstream in(settingsPath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The result starts at -1 so that an untouched value never matches; it is true only if the
    // dialog has ended with exactly that result.
    bool Ended(intptr_t expected) {
        intptr_t result = -1;
        return DialogHasEnded(dialog, &result) && result == expected;
    }
};

TEST_F(OptionsDialog, DefaultsShown) {
    Open();
    EXPECT_EQ(Selected(OptionsComPort), L"COM1:");
    EXPECT_EQ(Selected(OptionsTimeOut), L"200ms");
    EXPECT_EQ(Selected(OptionsTryOuts), L"10");
    EXPECT_FALSE(GetCheck(dialog, OptionsConfirm));
    EXPECT_TRUE(GetCheck(dialog, OptionsGermanCsv));
    EXPECT_EQ(Text(OptionsFirstAnalogName), L"A1 Temp");
    EXPECT_EQ(Text(OptionsFirstAnalogName + 1), L"A2 Temp");
    EXPECT_EQ(Text(OptionsFirstAnalogName + 2), L"A3 Temp");
    // The lists, first and last entries.
    const struct { int id; int count; const wchar_t* first; const wchar_t* last; } lists[] = {
        {OptionsComPort, 8, L"COM1:", L"COM8:"}, {OptionsTimeOut, 10, L" 50ms", L"500ms"}, {OptionsTryOuts, 20, L" 1", L"20"}};
    // Checks the count and both ends of each list, which fixes the padded texts such as " 50ms"
    // and " 1".
    for (auto& l : lists) {
        wchar_t text[16];
        ASSERT_EQ(ListCount(dialog, l.id), l.count);
        ListItemText(dialog, l.id, 0, text, 16);
        EXPECT_STREQ(text, l.first);
        ListItemText(dialog, l.id, l.count - 1, text, 16);
        EXPECT_STREQ(text, l.last);
    }
    // Full screen with the frame, and nothing written by opening.
    EXPECT_EQ(GetWindowRect(dialog).bottom, 320);
    EXPECT_FALSE(std::ifstream(settingsPath).good());
}

TEST_F(OptionsDialog, SavingStoresTheTextsAndTellsTheParent) {
    Open();
    // Indices are zero-based: 2 is COM3:, timeout 0 is " 50ms", tries 4 is " 5".
    SelectListEntry(dialog, OptionsComPort, 2);
    SelectListEntry(dialog, OptionsTimeOut, 0);
    SelectListEntry(dialog, OptionsTryOuts, 4);
    TapControl(dialog, OptionsConfirm);
    TapControl(dialog, OptionsGermanCsv);
    TypeText(dialog, OptionsFirstAnalogName, L"");
    // Of the 20 keys typed, only the first 14 go in.
    TypeKeys(dialog, OptionsFirstAnalogName, L"ABCDEFGHIJKLMNOPQRST");
    wchar_t typed[32];
    GetControlText(dialog, OptionsFirstAnalogName, typed, 32);
    EXPECT_STREQ(typed, L"ABCDEFGHIJKLMN");  // the box takes no more than the settings keep
    TypeText(dialog, OptionsFirstAnalogName + 2, L"Drehzahl \u00fc");
    // The dialog is still open, and no word of a save has reached the parent.
    EXPECT_FALSE(Ended(0));
    EXPECT_EQ(optionsSaved, 0);  // list and check box commands change nothing yet
    TapControl(dialog, OptionsSave);
    EXPECT_TRUE(Ended(0));
    EXPECT_EQ(optionsSaved, 1);

    EXPECT_STREQ(appSettings.comPort, L"COM3:");
    EXPECT_EQ(appSettings.timeOutMs, 50);
    EXPECT_EQ(appSettings.tryOuts, 5);
    EXPECT_TRUE(appSettings.confirmCritical);
    EXPECT_FALSE(appSettings.germanCsv);
    EXPECT_STREQ(appSettings.analogName[0], L"ABCDEFGHIJKLMN");
    EXPECT_STREQ(appSettings.analogName[1], L"A2 Temp");
    EXPECT_STREQ(appSettings.analogName[2], L"Drehzahl \u00fc");

    std::string file = FileText();
    // The "\n" after Analog1 shows that nothing follows the 14 letters. Numbers are stored as
    // their padded list texts, and the ü is stored as two UTF-8 bytes.
    for (const char* line : {"ComPort=COM3:", "TimeOut=\" 50\"", "TryOuts=\" 5\"", "Check=Yes", "German=No",
                             "Analog1=ABCDEFGHIJKLMN\n", "Analog2=A2 Temp", "Analog3=Drehzahl \xc3\xbc"}) {
        EXPECT_NE(file.find(line), std::string::npos) << line << " in\n" << file;
    }
    // What was saved is what the next start reads.
    LoadSettings();
    EXPECT_STREQ(appSettings.comPort, L"COM3:");
    EXPECT_EQ(appSettings.timeOutMs, 50);
    EXPECT_EQ(appSettings.tryOuts, 5);
    EXPECT_STREQ(appSettings.analogName[0], L"ABCDEFGHIJKLMN");
}

// COM9: lies outside COM1:..COM8:, and 75 lies outside the timeout list; both show as the list's
// first entry, and that entry is what gets saved.
TEST_F(OptionsDialog, UnknownPortShowsAndSavesTheFirst) {
    std::wcscpy(appSettings.comPort, L"COM9:");
    appSettings.timeOutMs = 75;
    Open();
    EXPECT_EQ(Selected(OptionsComPort), L"COM1:");
    EXPECT_EQ(Selected(OptionsTimeOut), L" 50ms");
    TapControl(dialog, OptionsSave);
    EXPECT_STREQ(appSettings.comPort, L"COM1:");
    EXPECT_EQ(appSettings.timeOutMs, 50);
    EXPECT_NE(FileText().find("ComPort=COM1:"), std::string::npos) << FileText();
    EXPECT_NE(FileText().find("TimeOut=\" 50\""), std::string::npos) << FileText();
}

TEST_F(OptionsDialog, ListWithoutSelectionKeepsItsValue) {
    // Each value lies outside its list: 20 is below 50 and 550 is above 500, while 0, 21 and 255
    // are outside 1..20. With no selection, saving keeps them, and reloading reads them back
    // unchanged.
    const struct { uint16_t timeOut; uint8_t tries; } cases[] = {{20, 0}, {550, 21}, {999, 255}};
    for (auto& c : cases) {
        appSettings.timeOutMs = c.timeOut;
        appSettings.tryOuts = c.tries;
        Open();
        EXPECT_EQ(Selected(OptionsTimeOut), L"(none)") << c.timeOut;
        EXPECT_EQ(Selected(OptionsTryOuts), L"(none)") << (int)c.tries;
        TapControl(dialog, OptionsSave);
        EXPECT_EQ(appSettings.timeOutMs, c.timeOut);
        EXPECT_EQ(appSettings.tryOuts, c.tries);
        LoadSettings();
        EXPECT_EQ(appSettings.timeOutMs, c.timeOut);
        EXPECT_EQ(appSettings.tryOuts, c.tries);
        // Closed here so that the next pass opens a fresh dialog; clearing the pointer keeps
        // TearDown from closing it a second time.
        CloseTestDialog(dialog);
        dialog = nullptr;
    }
}

TEST_F(OptionsDialog, DoneChangesNothing) {
    AppSettings before = appSettings;

    Open();
    SelectListEntry(dialog, OptionsComPort, 5);
    SelectListEntry(dialog, OptionsTryOuts, 0);
    TapControl(dialog, OptionsGermanCsv);
    TypeText(dialog, OptionsFirstAnalogName + 1, L"Neu");
    // Command 1 is the Done button. It ends the dialog with 0 and discards the changes made above.
    SendMessageTo(dialog, MsgCommand, 1, 0);
    EXPECT_TRUE(Ended(0));
    EXPECT_EQ(std::memcmp(&before, &appSettings, sizeof before), 0);
    EXPECT_EQ(optionsSaved, 0);
    // Leaving the dialog writes no settings file at all.
    EXPECT_FALSE(std::ifstream(settingsPath).good());
}

}  // namespace
