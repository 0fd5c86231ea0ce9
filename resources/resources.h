// Menu and dialog templates as data, and the pictures the program draws.
#pragma once

#include "platform/platform.h"

#include <cstdint>

const DialogTemplate* FindDialogTemplate(int id);
const MenuTemplate* MainMenuTemplate();
// The menu bar's id and its items' command ids, which the main window's
// command handler takes apart again.
enum MenuCommand {
    MainMenuId = 1040,
    CmdOpen = 1100, CmdSave = 1110, CmdAbout = 1120, CmdEnd = 1130,
    CmdGeneralOptions = 1140, CmdGraphOptions = 1150, CmdSetup = 1170,
    CmdLive = 1180, CmdStart = 1190, CmdStop = 1200, CmdReadout = 1210,
    CmdMinMax = 1220, CmdDetails = 1230, CmdGraph = 1240,
    // No menu item: when the user saves, the general options dialog sends it
    // to its parent before the new values take effect; the app closes the
    // port there, so the next operation of the link opens it anew with the
    // new name and time-out.
    CmdOptionsSaved = 3099
};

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
