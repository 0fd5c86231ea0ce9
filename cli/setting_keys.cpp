// The seven logger settings as KEY=VALUE for status and set: their names,
// how each byte reads, and the values a user may give, checked before the
// logger is asked anything.
#include "cli/cli.h"
#include "link/setting_choices.h"

#include <cstdlib>
#include <cwchar>

const char* const settingKeyNames[SettingKeyCount] = {
    "rate", "blades", "autostart-current", "autostart-time", "rx-start", "sensor", "a1-mode"};

namespace {

enum SettingKey { KeyRate, KeyBlades, KeyAutoCurrent, KeyAutoTime, KeyRxStart, KeySensor, KeyA1Mode };
enum : uint8_t { FlagOn = 0x80, ValueBits = 0x7F };


uint8_t& Field(LoggerSettings& s, int key) {
    switch (key) {
    case KeyRate: return s.storageRate;
    case KeyBlades: return s.bladeCount;
    case KeyAutoCurrent: return s.autoCurrent;
    case KeyAutoTime: return s.autoTime;
    case KeyRxStart: return s.rxStart;
    case KeySensor: return s.currentSensor;
    default: return s.a1Mode;
    }
}

std::wstring Unknown(unsigned value) { return L"unbekannt(" + std::to_wstring(value) + L")"; }

std::wstring Named(const SettingChoices& choices, unsigned value, const wchar_t* unit) {
    int i = ChoiceIndexOf(choices, value);
    return i >= 0 ? std::wstring(choices.entries[i].word) + unit : Unknown(value);
}

std::wstring OnOffValue(uint8_t byte, const wchar_t* unit) {
    if (!(byte & FlagOn)) return L"off";
    return std::to_wstring(byte & ValueBits) + unit;
}

std::wstring RxStartValue(uint8_t byte) {
    unsigned pulse = byte & ValueBits;
    if (!(byte & FlagOn)) return L"off";
    int i = ChoiceIndexOf(rxPulseChoices, pulse);
    if (i < 0) return L"on";
    // The receiver's own pulse is a word, not a width: it has no unit.
    return std::wstring(rxPulseChoices.entries[i].word) + (pulse == 0 ? L"" : L"ms");
}

// Lower case, without blanks, with a decimal point, and without the unit.
std::wstring Normalised(const std::wstring& value, const wchar_t* unit) {
    std::wstring v;
    for (wchar_t c : value) {
        if (c == L' ') continue;
        v += c == L',' ? L'.' : (c >= L'A' && c <= L'Z') ? (wchar_t)(c - L'A' + L'a') : c;
    }
    std::wstring u = unit;
    if (!u.empty() && v.size() > u.size() && v.compare(v.size() - u.size(), u.size(), u) == 0) {
        v.erase(v.size() - u.size());
    }
    return v;
}

bool WholeNumber(const std::wstring& v, unsigned low, unsigned high, unsigned* number) {
    if (v.empty() || v.size() > 3 || v.find_first_not_of(L"0123456789") != std::wstring::npos) return false;
    *number = (unsigned)std::wcstoul(v.c_str(), nullptr, 10);
    return *number >= low && *number <= high;
}

// The byte of the choice whose word is v; false when none is.
bool ValueOfWord(const SettingChoices& choices, const std::wstring& v, uint8_t& byte) {
    for (int i = 0; i < choices.count; i++) {
        if (v != choices.entries[i].word) continue;
        byte = choices.entries[i].value;
        return true;
    }
    return false;
}

// off and on switch the flag and keep the value, as the dialog's check
// boxes do; a number switches on with that value.
bool ParseSwitched(const std::wstring& v, unsigned low, unsigned high, unsigned step, uint8_t& byte) {
    unsigned number = 0;
    if (v == L"off" || v == L"aus") byte = (uint8_t)(byte & ValueBits);
    else if (v == L"on" || v == L"ein") byte = (uint8_t)(byte | FlagOn);
    else if (WholeNumber(v, low, high, &number) && number % step == 0) byte = (uint8_t)(FlagOn | number);
    else return false;
    return true;
}

bool ParseRxStart(const std::wstring& v, uint8_t& byte) {
    if (ParseSwitched(v, 1, 0, 1, byte)) return true;
    // The dialog's "RX akt" and its half are read as the receiver's own pulse too.
    uint8_t pulse = 0;
    if (v != L"rxakt" && v != L"akt" && !ValueOfWord(rxPulseChoices, v, pulse)) return false;
    byte = (uint8_t)(FlagOn | pulse);
    return true;
}

bool ParseValue(int key, const std::wstring& value, uint8_t& byte) {
    unsigned number = 0;
    switch (key) {
    case KeyRate: return ValueOfWord(storageRateChoices, Normalised(value, L"s"), byte);
    case KeyBlades:
        if (!WholeNumber(Normalised(value, L""), 1, 99, &number)) return false;
        byte = (uint8_t)number;
        return true;
    case KeyAutoCurrent: return ParseSwitched(Normalised(value, L"a"), 0, 125, 1, byte);
    case KeyAutoTime: return ParseSwitched(Normalised(value, L"s"), 5, 125, 5, byte);
    case KeyRxStart: return ParseRxStart(Normalised(value, L"ms"), byte);
    case KeySensor: return ValueOfWord(currentSensorChoices, Normalised(value, L"a"), byte);
    default: return ValueOfWord(a1ModeChoices, Normalised(value, L""), byte);
    }
}

int KeyOf(const std::string& name) {
    for (int k = 0; k < SettingKeyCount; k++) {
        if (name == settingKeyNames[k]) return k;
    }
    return -1;
}

// The keys given switch the boxes of the setup dialog and take along what
// they exclude, as a click there does; asking for the receiver start and an
// autostart together is an error. The receiver start is switched first, so
// an autostart asked for is what the logger gets.
bool ResolveStartConflict(const bool given[SettingKeyCount], LoggerSettings& s, std::wstring* problem) {
    bool rxOn = given[KeyRxStart] && (s.rxStart & FlagOn);
    bool autoOn = (given[KeyAutoCurrent] && (s.autoCurrent & FlagOn)) || (given[KeyAutoTime] && (s.autoTime & FlagOn));
    if (rxOn && autoOn) {
        *problem = L"rx-start und autostart-current/autostart-time schließen sich aus";
        return false;
    }
    const LoggerSettings asked = s;
    if (given[KeyRxStart]) ApplyStartExclusion(s, SwitchedRxStart);
    if (given[KeyAutoCurrent] || given[KeyAutoTime]) {
        if (given[KeyAutoCurrent]) s.autoCurrent = asked.autoCurrent;
        if (given[KeyAutoTime]) s.autoTime = asked.autoTime;
        ApplyStartExclusion(s, SwitchedAutostart);
    }
    return true;
}

}  // namespace

std::wstring FormatSettingValue(const LoggerSettings& settings, int key) {
    LoggerSettings s = settings;
    uint8_t byte = Field(s, key);
    switch (key) {
    case KeyRate: return Named(storageRateChoices, byte, L"s");
    case KeyBlades: return std::to_wstring(byte);
    case KeyAutoCurrent: return OnOffValue(byte, L"A");
    case KeyAutoTime: return OnOffValue(byte, L"s");
    case KeyRxStart: return RxStartValue(byte);
    case KeySensor: return Named(currentSensorChoices, byte, L"A");
    default: return Named(a1ModeChoices, byte, L"");
    }
}

bool ApplySettingArguments(const std::vector<std::string>& args, LoggerSettings& s, std::wstring* problem) {
    bool given[SettingKeyCount] = {};
    for (const std::string& arg : args) {
        size_t eq = arg.find('=');
        int key = eq == std::string::npos ? -1 : KeyOf(arg.substr(0, eq));
        if (key < 0) {
            *problem = L"unbekannte Einstellung " + Wide(arg) + L" (zeb-cli set --help nennt alle)";
            return false;
        }
        if (given[key]) {
            *problem = Wide(settingKeyNames[key]) + L" ist doppelt angegeben";
            return false;
        }
        given[key] = true;
        if (!ParseValue(key, Wide(arg.substr(eq + 1)), Field(s, key))) {
            *problem = L"ungültiger Wert für " + Wide(arg) + L" (zeb-cli set --help nennt die Werte)";
            return false;
        }
    }
    return ResolveStartConflict(given, s, problem);
}
