// Text in the Liberation Sans faces the program carries, rendered without a
// toolkit: the headless backend draws its pictures' text with it, and the
// core measures text with it where a layout must be the same on every
// backend. A line of `cell` pixels holds the face's ascent and descent, as
// the Qt backend sizes its fonts, so a text is as wide there as here.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// Advance width in pixels of the text on a line `cell` pixels high.
int TrueTypeTextWidth(int cell, bool bold, const wchar_t* text);

// A buffer of 0x00RRGGBB pixels to draw into, `width` pixels a row, and the
// part of it that may change.
struct TextTarget {
    uint32_t* pixels;
    int width, height;
    Rect clip;
};
// Draws the text with the left end of its line at (left, top), its glyphs'
// edges blended over what lies beneath in `color`; nothing outside the
// line's height or the clip.
void TrueTypeDrawText(const TextTarget& target, int left, int top, int cell, bool bold, Color color, const wchar_t* text);
