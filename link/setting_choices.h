// The values of the logger settings that are chosen from a list, written once
// for the setup dialog's drop-down lists and for zeb-cli's status and set.
#pragma once

#include <cstdint>

// One choice: the byte the logger keeps, the dialog's list entry and the word
// zeb-cli prints and reads (without its unit).
struct SettingChoice {
    uint8_t value;            // the setting byte; for the receiver start its bits 0-6
    const wchar_t* listText;  // the drop-down list's entry
    const wchar_t* word;      // zeb-cli's value
};

// The choices of one setting in the order of the dialog's list.
struct SettingChoices {
    const SettingChoice* entries;
    int count;
};

extern const SettingChoices storageRateChoices;  // byte = list index
extern const SettingChoices rxPulseChoices;      // 1,1 ms .. 1,9 ms, then the receiver's own
extern const SettingChoices currentSensorChoices;  // 20 A first although the logger numbers it 3
extern const SettingChoices a1ModeChoices;       // byte = list index

// The list index of the choice whose byte is `value`; -1 when there is none.
int ChoiceIndexOf(const SettingChoices& choices, unsigned value);
