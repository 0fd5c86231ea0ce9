// The template of the logger setup dialog (3500). Positions and sizes are in
// dialog units.
#include "resources/resources.h"

namespace {

// Edit boxes carry the thin frame that edit boxes of dialog resources get by default.
const uint32_t NumberField = StyleRight | StyleAutoHScroll | StyleBorder;

const ControlTemplate setupControls[] = {
    {3501, CtlStatic, L"Status", 8, 8, 144, 12, StyleCenter | StyleBorder},
    {-1, CtlGroupBox, nullptr, 4, 0, 152, 24, 0},
    {3509, CtlCheckBox, L"Autostart bei", 8, 32, 60, 12, 0},
    {3510, CtlEdit, nullptr, 70, 32, 16, 12, NumberField},
    {-1, CtlStatic, L"A Strom", 92, 34, 60, 8, StyleLeft},
    {3511, CtlCheckBox, L"Autostart nach", 8, 46, 60, 12, 0},
    {3512, CtlEdit, nullptr, 70, 46, 16, 12, NumberField},
    {-1, CtlStatic, L"Sekunden", 92, 48, 60, 8, StyleLeft},
    {3507, CtlCheckBox, L"Rx Start bei", 8, 60, 60, 12, 0},
    {3508, CtlDropList, nullptr, 70, 60, 48, 48, 0},
    {-1, CtlGroupBox, nullptr, 4, 24, 152, 52, 0},
    {-1, CtlStatic, L"Speicherrate", 8, 84, 48, 8, StyleLeft},
    {3502, CtlDropList, nullptr, 8, 94, 84, 72, 0},
    {-1, CtlStatic, L"Blatt Propeller", 100, 84, 48, 8, StyleLeft},
    {3503, CtlStatic, L"0", 100, 96, 12, 10, StyleCenter},
    {3504, CtlHScrollBar, nullptr, 116, 94, 20, 12, 0},
    {-1, CtlStatic, L"Sensor", 8, 110, 40, 8, StyleLeft},
    {3505, CtlDropList, nullptr, 8, 120, 36, 40, 0},
    {-1, CtlStatic, L"A1 Modus", 60, 110, 48, 8, StyleLeft},
    {3506, CtlDropList, nullptr, 60, 120, 76, 40, 0},
    {-1, CtlGroupBox, nullptr, 4, 76, 152, 60, 0},
    {3513, CtlPushButton, L"UniLog Speicher überschreiben / löschen", 8, 140, 144, 16, StyleMultiline},
    {3514, CtlPushButton, L"Einstellungen Speichern", 30, 160, 100, 16, StyleMultiline},
};

}  // namespace

const DialogTemplate setupDialogTemplate = {
    3500, L"Einstellungen", 8, 0, 0, 160, 182, false,
    setupControls, (int)(sizeof setupControls / sizeof setupControls[0])};
