// A bitmap kept as its pixels, which the shared rasteriser copies onto every
// backend's canvas. Only platform/ includes this.
#pragma once

#include "platform/platform.h"

#include <vector>

struct PlatformBitmap {
    int width, height;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};
