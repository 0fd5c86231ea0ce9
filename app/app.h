// The application spine: start-up, main window, menu commands, About.
#pragma once

#include "platform/platform.h"
#include "resources/resources.h"

#include <cstdint>

struct MainWindowState {
    HWindow window;     // the main window
    bool menuBarMade;   // the menu bar exists
    bool photoPlaced;   // photo position fixed at the first paint
    int32_t photoX;     // top-left of the photo in client pixels
    int32_t photoY;
};
extern MainWindowState mainWindowState;

int AppMain(int argc, char** argv);
// zeb's own command line, looked at before anything starts: --help and
// --version print and give 0; an option zeb does not know prints the usage
// on standard error and gives 2. Otherwise -1: go on with ReadProgramOptions.
// Needs no display and touches no running instance (app/options.cpp).
int CheckProgramCommandLine(int argc, char** argv);
// Takes zeb's options out of argc/argv (--scale N, --fullscreen, --port
// COMn:=DEVICE, --snapshot OUT.png, --file PATH, --steps "...", --dump) and
// hands them to the platform before it starts; false on bad options (the
// usage is printed on standard error).
bool ReadProgramOptions(int& argc, char** argv);
// The device's scale: the one given (> 0), or by the screen: in a window
// the largest of 2, 1.75, 1.5 and 1.25 at which the window, frame included,
// fits the screen's free area, else 1; on a full screen the largest quarter
// step (up to 8) at which the device fits the whole screen.
enum : int { MinDeviceScale = 1, MaxDeviceScale = 8 };
double ChooseDeviceScale(const ScreenArea& screen, double givenScale, bool fullScreen);
// The rule the backends ask (ProgramRun::scaleRule).
double DeviceScaleForScreen(const ScreenArea& screen, bool fullScreen);
// Creates the main window and its menu bar, ends the window above the menu
// bar, shows it and paints it once; nullptr when it cannot be made. Tests
// start here too.
HWindow OpenMainWindow();
intptr_t MainWindowProc(HWindow window, MessageKind message, uintptr_t wParam, intptr_t lParam);
void DispatchMenuCommand(HWindow window, int id);
void UpdateMenuItems(HMenu menu);
intptr_t AboutDialogProc(HWindow dialog, MessageKind message, uintptr_t wParam, intptr_t lParam);
