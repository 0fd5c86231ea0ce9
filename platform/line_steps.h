// The pixels of a polyline's line, the same in every backend's pictures:
// Bresenham from (x0, y0) towards (x1, y1), the end point itself left out,
// as a line of a polyline ends where the next one begins.
#pragma once

#include <cstdlib>

template <class PutPixel>
void StepLineWithoutEnd(int x0, int y0, int x1, int y1, PutPixel put) {
    int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (x0 != x1 || y0 != y1) {
        put(x0, y0);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}
