/*
 * Turns a dialog's keys and wheel into scroll-bar actions. A key maps to a bar and a scroll code.
 * An end key becomes a thumb release at that end. Wheel turns add up in the caller's rest, so
 * partial turns carry from one event to the next.
 */
#include "platform/scroll_input.h"

namespace {
enum : int { WheelNotch = 120 };
}  // namespace

bool ScrollOfKey(TestKey key, int keyBar, int arrowBar, int* bar, int* code) {
    *bar = keyBar;
    switch (key) {
    case KeyUp: *code = ScrollLineUp; break;
    case KeyDown: *code = ScrollLineDown; break;
    case KeyPageUp: *code = ScrollPageUp; break;
    case KeyPageDown: *code = ScrollPageDown; break;
    case KeyHome: *code = ScrollTop; break;
    case KeyEnd: *code = ScrollBottom; break;
    case KeyLeft: *bar = arrowBar; *code = ScrollLineUp; break;
    case KeyRight: *bar = arrowBar; *code = ScrollLineDown; break;
    default: return false;
    }
    // A key counts only when the dialog has a key bar and the chosen bar is nonzero; Left with
    // arrowBar 0 returns false.
    return keyBar != 0 && *bar != 0;
}

void UserBarStep(int barMin, int barMax, int* code, int* pos) {
    if (*code != ScrollTop && *code != ScrollBottom) return;
    *pos = *code == ScrollBottom && barMax > barMin ? barMax : barMin;
    *code = ScrollThumbPosition;
}

void StepBarByWheel(HWindow dialog, int bar, int* rest, int eighths, BarStepper step) {
    if (bar == 0) return;
    *rest += eighths;
    // Example: rest 0 and 300 eighths give two Up steps and leave rest at 60. The dialog is
    // checked before each step, since a step may end it.
    while (*rest >= WheelNotch && !DialogHasEnded(dialog, nullptr)) {
        *rest -= WheelNotch;
        step(dialog, bar, ScrollLineUp);
    }
    while (*rest <= -WheelNotch && !DialogHasEnded(dialog, nullptr)) {
        *rest += WheelNotch;
        step(dialog, bar, ScrollLineDown);
    }
}
