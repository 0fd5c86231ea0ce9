// Placeholders until the views' templates land; delete with them.
#include "resources/resources.h"
// Each id matches the number beside its declaration in resources.h, which is what
// FindDialogTemplate searches by.
const DialogTemplate detailsDialogTemplate = {5000, L"Details", 8, 6, 18, 160, 182, true, nullptr, 0};
const DialogTemplate graphDialogTemplate = {5500, L"Graph", 8, 6, 18, 160, 182, true, nullptr, 0};
const DialogTemplate graphOptionsDialogTemplate = {6000, L"Darstellung", 8, 0, 0, 160, 182, false, nullptr, 0};
const DialogTemplate menuOptionsDialogTemplate = {6500, L"Darstellung", 8, 0, 0, 160, 182, false, nullptr, 0};
const DialogTemplate colorPickerTemplate = {7000, nullptr, 8, 0, 0, 156, 48, false, nullptr, 0};
// Every pixel of the 204 x 106 tile is filled grey and n is ignored, so all eleven tiles look
// alike.
void MakeGridTile(int, uint32_t* pixels) { for (int i = 0; i < 204 * 106; i++) pixels[i] = 0xC0C0C0; }
