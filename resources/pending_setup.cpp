// Placeholder until the setup dialog's template lands; delete with it.
#include "resources/resources.h"
const DialogTemplate setupDialogTemplate = {3500, L"Einstellungen", 8, 0, 0, 160, 182, false, nullptr, 0};
