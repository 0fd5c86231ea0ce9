// The application spine: start-up, main window, menu commands, About.
#pragma once

#include "platform/platform.h"
#include "resources/resources.h"

#include <cstdint>
#include <string>
#include <vector>

struct MainWindowState {
    HWindow window;     // the main window
    bool menuBarMade;   // the menu bar exists
    bool photoPlaced;   // photo position fixed at the first paint
    int32_t photoX;     // top-left of the photo in client pixels
    int32_t photoY;
};
extern MainWindowState mainWindowState;

// One step of a scripted run, given to the window then active: "ID" a menu
// or control command, "ID=POS" a track bar moved to POS as a user's drag
// does, "ticks:N" the loop run until the window has had N timer ticks (the
// Live view polls once a tick), "wait:MS" the loop run for MS milliseconds.
enum ScriptStepKind { StepCommand, StepTrackBar, StepTicks, StepWait };
struct ScriptStep {
    ScriptStepKind kind;
    int id;     // the command or control; 0 for the loop's steps
    int value;  // the track bar's position, the ticks or the milliseconds
};
// Reads the steps of --steps, separated by spaces or commas; false on any
// step it does not know, or a number out of its range.
bool ParseScriptSteps(const char* text, std::vector<ScriptStep>* steps);

// zeb's scripted run (--snapshot): the steps, the file dialogs' answers and
// the picture, as the options gave them (app/scripted_run.cpp).
struct ScriptedRun {
    bool active;                      // --snapshot given
    std::string snapshotPath;         // where the picture goes (PNG)
    int scale;                        // of the picture
    std::vector<ScriptStep> steps;    // given in turn to the active window
    std::vector<std::wstring> files;  // the answers of the file dialogs, in order
    bool dump;                        // prints every control of the topmost window at the end
};
extern ScriptedRun scriptedRun;

// The file named on the command line (zeb FLUG.lov), its name as the system
// gave it; empty: none.
extern std::string startFile;
// Opens a file named on the command line or handed over by a later start as
// "Öffnen" opens the file chosen, with its error box; while a command runs
// (a dialog is open, a readout goes on) the file waits for its end.
void OpenFileByName(const std::string& systemName);

int AppMain(int argc, char** argv);
// zeb's own command line, looked at before anything starts: --help and
// --version print and give 0; an option zeb does not know prints the usage
// on standard error and gives 2. Otherwise -1: go on with ReadProgramOptions.
// Needs no display and touches no running instance (app/options.cpp).
int CheckProgramCommandLine(int argc, char** argv);
// Takes zeb's options out of argc/argv (--scale N, --fullscreen, --port
// PORT or COMn:=DEVICE, --snapshot OUT.png, --file PATH, --steps "...",
// --dump) and hands them to the platform before it starts; false on bad
// options (the usage is printed on standard error).
bool ReadProgramOptions(int& argc, char** argv);
// The port that --port names for this run, once the settings are read.
void ApplyProgramPorts();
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

// Once the platform runs: message boxes are answered and printed, file
// dialogs take the answers given, the last folder stays out of the settings.
void PrepareScriptedRun();
// Gives the steps, each to the window then active (a dialog a step opens
// takes the steps after it), then prints the dump, saves the picture and
// ends the program: exit status 0, or 1 when the picture cannot be written.
[[noreturn]] void RunScriptedSteps();
