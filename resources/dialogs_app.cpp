// The templates of the About dialog (2000) and the general options (3000).
// Positions and sizes are in dialog units.
#include "resources/resources.h"

#include "resources/dialog_ids.h"

namespace {

// Statics nobody addresses take -1 as id; each text spans x 0 to 121, centred in the 122-unit-wide
// dialog, on rows at y 8, 16, 32, 44 and 56, and the OK button spans x 40 to 80 under them.
const ControlTemplate aboutControls[] = {
    {-1, CtlStatic, L"Konfigurieren des UniLog und", 0, 8, 121, 8, StyleCenter},
    {-1, CtlStatic, L"visualisieren geloggter Daten", 0, 16, 121, 8, StyleCenter},
    {-1, CtlStatic, L"Ein Werkzeug für Modellbauer", 0, 32, 121, 8, StyleCenter},
    {-1, CtlStatic, L"Nutzung ohne Gewähr", 0, 44, 121, 8, StyleCenter},
    {-1, CtlStatic, L"Version 1.0 (22.07.2007)", 0, 56, 121, 8, StyleCenter},
    {IdOk, CtlPushButton, L"OK", 40, 70, 40, 14, StyleDefault},
};

// Edit boxes carry the thin frame that edit boxes of dialog resources get by default.
const ControlTemplate generalOptionsControls[] = {
    {OptionsFirstAnalogName, CtlEdit, nullptr, 80, 8, 52, 12, StyleAutoHScroll | StyleBorder},
    {-1, CtlStatic, L"Analog 1", 32, 10, 36, 8, StyleLeft},
    {OptionsFirstAnalogName + 1, CtlEdit, nullptr, 80, 24, 52, 12, StyleAutoHScroll | StyleBorder},
    {-1, CtlStatic, L"Analog 2", 32, 26, 36, 8, StyleLeft},
    {-1, CtlStatic, L"Servoimpuls", 32, 34, 44, 8, StyleLeft},
    {OptionsFirstAnalogName + 2, CtlEdit, nullptr, 80, 44, 52, 12, StyleAutoHScroll | StyleBorder},
    {-1, CtlStatic, L"Analog 3", 32, 46, 36, 8, StyleLeft},
    {-1, CtlStatic, L"Temp intern", 32, 54, 44, 8, StyleLeft},
    {-1, CtlGroupBox, nullptr, 4, 0, 152, 66, 0},
    {OptionsComPort, CtlDropList, nullptr, 80, 76, 40, 48, 0},
    {-1, CtlStatic, L"COM Port", 16, 78, 52, 8, StyleRight},
    {OptionsTimeOut, CtlDropList, nullptr, 80, 92, 52, 48, 0},
    {-1, CtlStatic, L"COM Timeout", 16, 94, 52, 8, StyleRight},
    {OptionsTryOuts, CtlDropList, nullptr, 80, 108, 32, 48, 0},
    {-1, CtlStatic, L"COM Versuche", 16, 110, 52, 8, StyleRight},
    {OptionsConfirm, CtlCheckBox, L"Kritische Funktionen bestätigen", 16, 124, 116, 12, 0},
    {OptionsGermanCsv, CtlCheckBox, L"CSV-Datei in deutschem Format (,)", 16, 140, 128, 12, 0},
    {-1, CtlGroupBox, nullptr, 4, 68, 152, 88, 0},
    {OptionsSave, CtlPushButton, L"Einstellungen Speichern", 29, 160, 100, 16, StyleMultiline},
};

}  // namespace

// The control count comes from the array's size, so a row added or removed needs no change here;
// the dialog is 122 by 94 units, and OK ends at y 84.
const DialogTemplate aboutDialogTemplate = {
    AboutDialogId, L"ZEB, der Wendrixmalorn", 8, 0, 0, 122, 94, true,
    aboutControls, (int)(sizeof aboutControls / sizeof aboutControls[0])};

// 158 by 182 units: both group boxes span x 4 to 156 and the Save button ends at y 176; the three
// analog name boxes take ids OptionsFirstAnalogName to +2 (3006 to 3008), right below OptionsSave
// at 3009.
const DialogTemplate generalOptionsTemplate = {
    GeneralOptionsId, L"Optionen", 8, 0, 0, 158, 182, false,
    generalOptionsControls, (int)(sizeof generalOptionsControls / sizeof generalOptionsControls[0])};
