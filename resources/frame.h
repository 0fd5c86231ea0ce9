// The dialog frame every dialog of the program shares: running a dialog from
// its template, and the full-screen frame that reaches down over the menu bar.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Runs template `templateId` as a modal dialog; -1 when there is no such template.
intptr_t RunModalDialog(int templateId, HWindow parent, WindowProc proc, intptr_t param);
// Makes the dialog full-screen, and 26 pixels taller so it covers the menu bar.
void InitDialogFrame(HWindow dialog);
