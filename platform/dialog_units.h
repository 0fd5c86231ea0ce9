// Dialog units to logical pixels, the same for every backend: they follow the
// dialog's font, as a dialog manager's base units do: font 8 has base units
// 6 x 13 (x = du * 3 / 2, y = du * 13 / 8), font 10 has 7 x 16
// (x = du * 7 / 4, y = du * 2).
#pragma once

inline constexpr int DialogUnitsToPixelsX(int du, int fontSize) { return fontSize == 10 ? du * 7 / 4 : du * 3 / 2; }
inline constexpr int DialogUnitsToPixelsY(int du, int fontSize) { return fontSize == 10 ? du * 2 : du * 13 / 8; }

// A drop-down list's template gives its dropped-down height; closed it is this high.
enum : int { DropListHeight = 20 };
