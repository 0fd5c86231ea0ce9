// Placeholders until the app's templates land; delete with them.
#include "resources/resources.h"
const DialogTemplate aboutDialogTemplate = {2000, L"ZEB, der Wendrixmalorn", 8, 0, 0, 122, 94, true, nullptr, 0};
const DialogTemplate generalOptionsTemplate = {3000, L"Optionen", 8, 0, 0, 158, 182, false, nullptr, 0};
