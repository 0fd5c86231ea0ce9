// The keyboard and the mouse wheel on a dialog's scroll bars, the same for
// every backend: which bar a key works with which scroll code, what a bar
// sends when the user takes its thumb to an end, and how a wheel's turn adds
// up to line steps. A backend only turns its system's keys and wheel events
// into these and sends what the bar would send.
#pragma once

#include "platform/testing.h"

// The bar and scroll code of a key for a dialog whose keys work `keyBar`
// (Up/Down, Page Up/Down, Home/End) and `arrowBar` (Left/Right); false when
// the key works no bar.
bool ScrollOfKey(TestKey key, int keyBar, int arrowBar, int* bar, int* code);

// A bar taken to an end (ScrollTop, ScrollBottom) sends its thumb released
// there; a line or page step goes as it is, at the bar's position.
void UserBarStep(int barMin, int barMax, int* code, int* pos);

// What a bar does when the user works it: `step` sends that bar's message.
typedef void (*BarStepper)(HWindow dialog, int bar, int code);
// Adds a wheel turn (eighths of a degree, positive away from the user) to
// the dialog's `rest` and steps `bar` a line up or down per whole notch, as
// long as the dialog stays open; a touchpad's small turns add up to notches.
void StepBarByWheel(HWindow dialog, int bar, int* rest, int eighths, BarStepper step);
