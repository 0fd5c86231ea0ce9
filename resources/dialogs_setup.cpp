// The template of the logger setup dialog (3500). Positions and sizes are in
// dialog units.
#include "resources/resources.h"

#include "resources/dialog_ids.h"

namespace {

// Edit boxes carry the thin frame that edit boxes of dialog resources get by default.
const uint32_t NumberField = StyleRight | StyleAutoHScroll | StyleBorder;

// Each autostart check box sits on one row with the field it switches, at y 32, 46 and 60; the
// blade count is a static starting at "0" beside a 20-unit horizontal scroll bar that serves as
// its arrows. The status line ends at y 20, inside its group box of height 24.
const ControlTemplate setupControls[] = {
    {SetupStatus, CtlStatic, L"Status", 8, 8, 144, 12, StyleCenter | StyleBorder},
    {-1, CtlGroupBox, nullptr, 4, 0, 152, 24, 0},
    {SetupAutoCurrentOn, CtlCheckBox, L"Autostart bei", 8, 32, 60, 12, 0},
    {SetupAutoCurrent, CtlEdit, nullptr, 70, 32, 16, 12, NumberField},
    {-1, CtlStatic, L"A Strom", 92, 34, 60, 8, StyleLeft},
    {SetupAutoTimeOn, CtlCheckBox, L"Autostart nach", 8, 46, 60, 12, 0},
    {SetupAutoTime, CtlEdit, nullptr, 70, 46, 16, 12, NumberField},
    {-1, CtlStatic, L"Sekunden", 92, 48, 60, 8, StyleLeft},
    {SetupRxStartOn, CtlCheckBox, L"Rx Start bei", 8, 60, 60, 12, 0},
    {SetupRxPulse, CtlDropList, nullptr, 70, 60, 48, 48, 0},
    {-1, CtlGroupBox, nullptr, 4, 24, 152, 52, 0},
    {-1, CtlStatic, L"Speicherrate", 8, 84, 48, 8, StyleLeft},
    {SetupStorageRate, CtlDropList, nullptr, 8, 94, 84, 72, 0},
    {-1, CtlStatic, L"Blatt Propeller", 100, 84, 48, 8, StyleLeft},
    {SetupBlades, CtlStatic, L"0", 100, 96, 12, 10, StyleCenter},
    {SetupBladeArrows, CtlHScrollBar, nullptr, 116, 94, 20, 12, 0},
    {-1, CtlStatic, L"Sensor", 8, 110, 40, 8, StyleLeft},
    {SetupSensor, CtlDropList, nullptr, 8, 120, 36, 40, 0},
    {-1, CtlStatic, L"A1 Modus", 60, 110, 48, 8, StyleLeft},
    {SetupA1Mode, CtlDropList, nullptr, 60, 120, 76, 40, 0},
    {-1, CtlGroupBox, nullptr, 4, 76, 152, 60, 0},
    {SetupClear, CtlPushButton, L"UniLog Speicher überschreiben / löschen", 8, 140, 144, 16, StyleMultiline},
    {SetupWrite, CtlPushButton, L"Einstellungen Speichern", 30, 160, 100, 16, StyleMultiline},
};

}  // namespace

// 160 by 182 units; the write button spans y 160 to 176 and the clear button above it ends at 156,
// below the last group box, which ends at 136.
const DialogTemplate setupDialogTemplate = {
    SetupDialogId, L"Einstellungen", 8, 0, 0, 160, 182, false,
    setupControls, (int)(sizeof setupControls / sizeof setupControls[0])};
