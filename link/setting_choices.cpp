// The list settings' choices, in the dialog's order with the logger's byte
// beside each entry.
#include "link/setting_choices.h"

// CHOICES pairs an array with its element count taken from its size, so a table's count follows
// its entries; it needs a real array, not a pointer.
#define CHOICES(list) {list, (int)(sizeof list / sizeof list[0])}

namespace {

const SettingChoice storageRates[] = {
    {0, L"1/16 s (->     27 min)", L"1/16"}, {1, L"  1/8 s (->     54 min)", L"1/8"},
    {2, L"  1/4 s (->  1:48 h)", L"1/4"},    {3, L"  1/2 s (->  3:36 h)", L"1/2"},
    {4, L"     1 s (->  7:12 h)", L"1"},     {5, L"     2 s (-> 14:24 h)", L"2"},
    {6, L"     5 s (->     36 h)", L"5"},    {7, L"   10 s (->     72 h)", L"10"}};
// The widths' bytes run 11..19 in list order, so a width's entry is its byte minus 11; byte 0, the
// receiver's own start, comes last.
const SettingChoice rxPulses[] = {
    {11, L"1,1 ms", L"1.1"}, {12, L"1,2 ms", L"1.2"}, {13, L"1,3 ms", L"1.3"}, {14, L"1,4 ms", L"1.4"},
    {15, L"1,5 ms", L"1.5"}, {16, L"1,6 ms", L"1.6"}, {17, L"1,7 ms", L"1.7"}, {18, L"1,8 ms", L"1.8"},
    {19, L"1,9 ms", L"1.9"}, {0, L"RX akt", L"rx"}};
// Here the list order is not the byte order: byte 3 (20 A) is entry 0, so a byte finds its entry
// only through ChoiceIndexOf.
const SettingChoice currentSensors[] = {{3, L"  20 A", L"20"}, {0, L"  80 A", L"80"}, {1, L"150 A", L"150"}, {2, L"400 A", L"400"}};
const SettingChoice a1Modes[] = {
    {0, L"Temperatur", L"temperatur"}, {1, L"Millivolt", L"millivolt"}, {2, L"Speed 250", L"speed250"}, {3, L"Speed 450", L"speed450"}};

}  // namespace

const SettingChoices storageRateChoices = CHOICES(storageRates);
const SettingChoices rxPulseChoices = CHOICES(rxPulses);
const SettingChoices currentSensorChoices = CHOICES(currentSensors);
const SettingChoices a1ModeChoices = CHOICES(a1Modes);

#undef CHOICES

// A linear search for the first entry with this byte; value 8 in the storage rates, whose bytes
// are 0..7, gives -1.
int ChoiceIndexOf(const SettingChoices& choices, unsigned value) {
    for (int i = 0; i < choices.count; i++) {
        if (choices.entries[i].value == value) return i;
    }
    return -1;
}
