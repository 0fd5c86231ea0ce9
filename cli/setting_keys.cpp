// The seven logger settings as KEY=VALUE for status and set: their names,
// how each byte reads, and the values a user may give, checked before the
// logger is asked anything.
#include "cli/cli.h"

#include <cstdlib>
#include <cwchar>

const char* const settingKeyNames[SettingKeyCount] = {
    "rate", "blades", "autostart-current", "autostart-time", "rx-start", "sensor", "a1-mode"};

namespace {

enum SettingKey { KeyRate, KeyBlades, KeyAutoCurrent, KeyAutoTime, KeyRxStart, KeySensor, KeyA1Mode };
enum : uint8_t { FlagOn = 0x80, ValueBits = 0x7F };

const wchar_t* const rateNames[8] = {L"1/16", L"1/8", L"1/4", L"1/2", L"1", L"2", L"5", L"10"};
// Indexed by the logger's sensor byte: 0 = 80 A, 1 = 150 A, 2 = 400 A, 3 = 20 A.
const wchar_t* const sensorNames[4] = {L"80", L"150", L"400", L"20"};
const wchar_t* const a1ModeNames[4] = {L"temperatur", L"millivolt", L"speed250", L"speed450"};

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

std::wstring Named(const wchar_t* const* names, unsigned count, unsigned value, const wchar_t* unit) {
    return value < count ? std::wstring(names[value]) + unit : Unknown(value);
}

std::wstring OnOffValue(uint8_t byte, const wchar_t* unit) {
    if (!(byte & FlagOn)) return L"off";
    return std::to_wstring(byte & ValueBits) + unit;
}

std::wstring RxStartValue(uint8_t byte) {
    unsigned pulse = byte & ValueBits;
    if (!(byte & FlagOn)) return L"off";
    if (pulse == 0) return L"rx";
    if (pulse >= 11 && pulse <= 19) return L"1." + std::to_wstring(pulse - 10) + L"ms";
    return L"on";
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

int IndexOf(const wchar_t* const* names, int count, const std::wstring& v) {
    for (int i = 0; i < count; i++) {
        if (v == names[i]) return i;
    }
    return -1;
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
    if (v == L"rx" || v == L"rxakt" || v == L"akt") {
        byte = FlagOn;
        return true;
    }
    if (v.size() == 3 && v[0] == L'1' && v[1] == L'.' && v[2] >= L'1' && v[2] <= L'9') {
        byte = (uint8_t)(FlagOn | (10 + (v[2] - L'0')));
        return true;
    }
    return false;
}

bool ParseValue(int key, const std::wstring& value, uint8_t& byte) {
    unsigned number = 0;
    int index = -1;
    switch (key) {
    case KeyRate: index = IndexOf(rateNames, 8, Normalised(value, L"s")); break;
    case KeyBlades:
        if (!WholeNumber(Normalised(value, L""), 1, 99, &number)) return false;
        byte = (uint8_t)number;
        return true;
    case KeyAutoCurrent: return ParseSwitched(Normalised(value, L"a"), 0, 125, 1, byte);
    case KeyAutoTime: return ParseSwitched(Normalised(value, L"s"), 5, 125, 5, byte);
    case KeyRxStart: return ParseRxStart(Normalised(value, L"ms"), byte);
    case KeySensor: index = IndexOf(sensorNames, 4, Normalised(value, L"a")); break;
    default: index = IndexOf(a1ModeNames, 4, Normalised(value, L"")); break;
    }
    if (index < 0) return false;
    byte = (uint8_t)index;
    return true;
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
    case KeyRate: return Named(rateNames, 8, byte, L"s");
    case KeyBlades: return std::to_wstring(byte);
    case KeyAutoCurrent: return OnOffValue(byte, L"A");
    case KeyAutoTime: return OnOffValue(byte, L"s");
    case KeyRxStart: return RxStartValue(byte);
    case KeySensor: return Named(sensorNames, 4, byte, L"A");
    default: return Named(a1ModeNames, 4, byte, L"");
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
