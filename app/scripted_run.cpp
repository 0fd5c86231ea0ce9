// zeb's scripted run (--snapshot with --steps, --file and --dump): the steps
// go in turn to the active window as a user would give them, message boxes
// are answered with their default button and printed, and at the end the
// controls of the topmost window are listed and the device screen pictured.
// The backend only delivers the taps and renders the pixels.
#include "app/app.h"
#include "files/files.h"
#include "link/serial_link.h"
#include "platform/testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

ScriptedRun scriptedRun;

namespace {

size_t nextStep;  // index into scriptedRun.steps

// Beyond these (an hour of waiting, a million ticks) a step is a typing error.
enum : long { MaxStepTicks = 1000000, MaxStepWaitMs = 3600000 };

// One box a line, its line breaks written as \n.
void PrintBox(const wchar_t* caption, const wchar_t* text, uint32_t) {
    std::wstring line = std::wstring(L"MessageBox: ") + caption + L": ";
    for (const wchar_t* p = text; *p; p++) {
        if (*p == L'\n') line += L"\\n";
        else line += *p;
    }
    std::string utf8 = Utf8Of(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

// The controls a tap works as a click: the rest get their command as it is.
bool TakesTaps(const ControlTemplate* c) {
    return c && (c->kind == CtlPushButton || c->kind == CtlCheckBox || (c->kind == CtlStatic && (c->style & StyleNotify)));
}

const ControlTemplate* ControlOf(HWindow window, int id) {
    const DialogTemplate* tpl = TemplateOf(window);
    for (int i = 0; tpl && i < tpl->controlCount; i++) {
        if (tpl->controls[i].id == id) return &tpl->controls[i];
    }
    return nullptr;
}

// A menu command goes through its popup, as from the menu bar: a grayed
// item does nothing.
void GiveMenuCommand(HWindow main, int id) {
    HMenu menu = FindMenuOfItem(main, id);
    if (menu) {
        SendMessageTo(main, MsgInitMenuPopup, (uintptr_t)menu, 0);
        if (!IsMenuItemEnabled(menu, id)) {
            std::fprintf(stderr, "zeb: step %d: the menu item is grayed\n", id);
            return;
        }
    }
    SendMessageTo(main, MsgCommand, MakeWParam((uint32_t)id, NotifyClicked), 0);
}

void GiveCommand(HWindow top, int id) {
    if (top == MainWindow()) {
        GiveMenuCommand(top, id);
        return;
    }
    if (!HasControl(top, id) || !TakesTaps(ControlOf(top, id))) {
        SendMessageTo(top, MsgCommand, MakeWParam((uint32_t)id, NotifyClicked), 0);
        return;
    }
    if (!IsControlEnabled(top, id)) std::fprintf(stderr, "zeb: step %d: the control is disabled\n", id);
    TapControl(top, id);
}

// As the user's drag does: the bar takes the position (within its range)
// and tells its dialog.
void SlideTrackBar(HWindow top, int id, int pos) {
    const ControlTemplate* c = ControlOf(top, id);
    if (!c || c->kind != CtlTrackBar) {
        std::fprintf(stderr, "zeb: step %d=%d: the window has no such track bar\n", id, pos);
        return;
    }
    if (!IsControlEnabled(top, id)) std::fprintf(stderr, "zeb: step %d=%d: the control is disabled\n", id, pos);
    MoveTrackBar(top, id, pos);
}

void RunForTicks(HWindow top, int ticks) {
    int had = RunLoopFor(top, ticks, 0);
    if (had < ticks) std::fprintf(stderr, "zeb: step ticks:%d: only %d came\n", ticks, had);
}

void GiveStep(const ScriptStep& step) {
    HWindow top = TopmostWindow();
    if (!top) return;
    switch (step.kind) {
    case StepCommand: GiveCommand(top, step.id); break;
    case StepTrackBar: SlideTrackBar(top, step.id, step.value); break;
    case StepTicks: RunForTicks(top, step.value); break;
    case StepWait: RunLoopFor(top, 0, step.value); break;
    }
}

bool IsStepGap(char c) { return c == ' ' || c == '\t' || c == ','; }

// A whole number within [low, high] at *p, which moves past it.
bool TakeNumber(const char** p, long low, long high, int* value) {
    char* end = nullptr;
    long n = std::strtol(*p, &end, 10);
    if (end == *p || n < low || n > high) return false;
    *p = end;
    *value = (int)n;
    return true;
}

// One step at *p, which moves past it.
bool TakeStep(const char** p, ScriptStep* step) {
    *step = ScriptStep{StepCommand, 0, 0};
    if (std::strncmp(*p, "ticks:", 6) == 0) {
        *p += 6;
        step->kind = StepTicks;
        return TakeNumber(p, 1, MaxStepTicks, &step->value);
    }
    if (std::strncmp(*p, "wait:", 5) == 0) {
        *p += 5;
        step->kind = StepWait;
        return TakeNumber(p, 1, MaxStepWaitMs, &step->value);
    }
    if (!TakeNumber(p, -32768, 65535, &step->id)) return false;
    if (**p != '=') return true;
    ++*p;
    step->kind = StepTrackBar;
    return TakeNumber(p, -32768, 32767, &step->value);
}

// Gives the steps in order, each to the then active window. Inside a dialog
// the steps stop once that dialog has ended: the rest belongs to the window
// below, after the step that opened the dialog has run to its end.
void GiveSteps(HWindow dialog) {
    while (nextStep < scriptedRun.steps.size() && !(dialog && DialogHasEnded(dialog, nullptr))) {
        GiveStep(scriptedRun.steps[nextStep++]);
    }
}

[[noreturn]] void Finish(int code) {
    ClosePort();  // back as it was found, as at the end of AppMain
    PlatformShutdown();
    std::fflush(stdout);
    std::fflush(stderr);
    std::exit(code);
}

// What the run shows once its steps are given, with the dialog they leave open.
[[noreturn]] void FinishRun() {
    if (scriptedRun.dump) {
        for (const std::wstring& line : DumpControls(TopmostWindow())) {
            std::string text = Utf8Of(line) + "\n";
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    }
    if (!SaveDeviceScreenPng(scriptedRun.snapshotPath.c_str(), scriptedRun.scale)) {
        std::fprintf(stderr, "zeb: cannot write %s\n", scriptedRun.snapshotPath.c_str());
        Finish(1);
    }
    Finish(0);
}

// A dialog a step opened takes the steps that follow; when they run out
// while it is open, the run ends with it on the screen.
void GiveStepsToDialog(HWindow dialog, int, void*) {
    GiveSteps(dialog);
    if (!DialogHasEnded(dialog, nullptr)) FinishRun();
}

}  // namespace

bool ParseScriptSteps(const char* text, std::vector<ScriptStep>* steps) {
    const char* p = text;
    for (;;) {
        while (IsStepGap(*p)) p++;
        if (!*p) return true;
        ScriptStep step;
        if (!TakeStep(&p, &step) || (*p && !IsStepGap(*p))) return false;
        steps->push_back(step);
    }
}

void PrepareScriptedRun() {
    SetMessageBoxSink(PrintBox);
    ScriptFileDialogs(true);
    for (const std::wstring& f : scriptedRun.files) QueueFileDialogAnswer(f);
    KeepFileFolderInMemory(true);
}

void RunScriptedSteps() {
    SetModalScript(GiveStepsToDialog, nullptr);
    GiveSteps(nullptr);
    FinishRun();
}
