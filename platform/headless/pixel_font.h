// The headless backend's own pixel font: one small bitmap per character that
// ZEB draws (ASCII, the German umlauts and ß, the degree sign, µ), so that
// pictures drawn without Qt (zeb-cli's PNG plot) carry readable text.
#pragma once

#include <cstdint>

enum : int { GlyphColumns = 5, GlyphRows = 9 };

// The rows of a character's glyph, top to bottom; bit 4 of a row is its
// leftmost column. Rows 0 to 6 stand on the baseline, 7 and 8 hold the
// descenders. nullptr for a character the font lacks.
const uint8_t* GlyphOf(wchar_t c);
