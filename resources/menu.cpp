// The main menu: the three drop-down buttons of the menu bar and their items.
// An item with id 0 is a separator.
#include "resources/resources.h"

namespace {

const MenuItemTemplate fileItems[] = {
    {CmdOpen, L"Öffnen"}, {CmdSave, L"Speichern"}, {0, nullptr}, {CmdAbout, L"Über"}, {CmdEnd, L"Ende"},
};
const MenuItemTemplate miscItems[] = {
    {CmdSetup, L"UniLog Setup"}, {CmdLive, L"UniLog Live"}, {0, nullptr},
    {CmdStart, L"UniLog Start"}, {CmdStop, L"UniLog Stop"}, {0, nullptr},
    {CmdGeneralOptions, L"ZEB allg. Optionen"}, {CmdGraphOptions, L"ZEB Graph Optionen"},
};
const MenuItemTemplate recordingItems[] = {
    {CmdReadout, L"Einlesen"}, {CmdMinMax, L"MinMax"}, {CmdDetails, L"Details"}, {CmdGraph, L"Graph"},
};

#define ITEMS(list) list, (int)(sizeof list / sizeof list[0])
const MenuPopupTemplate popups[] = {
    {L"Datei", ITEMS(fileItems)},
    {L"Diverses", ITEMS(miscItems)},
    {L"Aufzeichnung", ITEMS(recordingItems)},
};

const MenuTemplate mainMenu = {MainMenuId, ITEMS(popups)};
#undef ITEMS

}  // namespace

const MenuTemplate* MainMenuTemplate() { return &mainMenu; }
