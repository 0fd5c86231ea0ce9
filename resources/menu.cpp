// Menu 1040: the three drop-down buttons of the menu bar and their items.
// An item with id 0 is a separator.
#include "resources/resources.h"

namespace {

const MenuItemTemplate fileItems[] = {
    {1100, L"Öffnen"}, {1110, L"Speichern"}, {0, nullptr}, {1120, L"Über"}, {1130, L"Ende"},
};
const MenuItemTemplate miscItems[] = {
    {1170, L"UniLog Setup"}, {1180, L"UniLog Live"}, {0, nullptr},
    {1190, L"UniLog Start"}, {1200, L"UniLog Stop"}, {0, nullptr},
    {1140, L"ZEB allg. Optionen"}, {1150, L"ZEB Graph Optionen"},
};
const MenuItemTemplate recordingItems[] = {
    {1210, L"Einlesen"}, {1220, L"MinMax"}, {1230, L"Details"}, {1240, L"Graph"},
};

#define ITEMS(list) list, (int)(sizeof list / sizeof list[0])
const MenuPopupTemplate popups[] = {
    {L"Datei", ITEMS(fileItems)},
    {L"Diverses", ITEMS(miscItems)},
    {L"Aufzeichnung", ITEMS(recordingItems)},
};

const MenuTemplate mainMenu = {1040, ITEMS(popups)};
#undef ITEMS

}  // namespace

const MenuTemplate* MainMenuTemplate() { return &mainMenu; }
