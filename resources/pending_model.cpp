// Placeholder until the Min/Max template lands; delete with it.
#include "resources/resources.h"
const DialogTemplate minMaxDialogTemplate = {4500, L"Minimum / Maximum", 8, 0, 0, 160, 182, false, nullptr, 0};
