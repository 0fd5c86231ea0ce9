// Placeholders until the live and readout templates land; delete with them.
#include "resources/resources.h"
const DialogTemplate liveDialogTemplate = {2500, L"Live", 10, 0, 0, 136, 146, false, nullptr, 0};
const DialogTemplate readoutDialogTemplate = {4000, L"Einlesen der Daten", 8, 0, 0, 160, 182, false, nullptr, 0};
