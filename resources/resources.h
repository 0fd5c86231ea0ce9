// Menu and dialog templates as data, and the pictures the program draws.
#pragma once

#include "platform/platform.h"

#include <cstdint>

const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* MainMenuTemplate();

enum : int { GridTileWidth = 204, GridTileHeight = 106, GridTileCount = 11 };
// Fills 204 x 106 pixels (0x00RRGGBB) with grid tile n (0..10).
void MakeGridTile(int n, uint32_t* pixels);
// The pixels of grid tile n, made at the first call and kept like a resource.
const uint32_t* GridTilePixels(int n);

// The templates, one definition each in the resources/dialogs_*.cpp files.
extern const DialogTemplate aboutDialogTemplate;          // 2000
extern const DialogTemplate liveDialogTemplate;           // 2500
extern const DialogTemplate generalOptionsTemplate;       // 3000
extern const DialogTemplate setupDialogTemplate;          // 3500
extern const DialogTemplate readoutDialogTemplate;        // 4000
extern const DialogTemplate minMaxDialogTemplate;         // 4500
extern const DialogTemplate detailsDialogTemplate;        // 5000
extern const DialogTemplate graphDialogTemplate;          // 5500
extern const DialogTemplate graphOptionsDialogTemplate;   // 6000
extern const DialogTemplate menuOptionsDialogTemplate;    // 6500
extern const DialogTemplate colorPickerTemplate;          // 7000
