// A bitmap kept as its pixels, for the backends that draw into pixel buffers
// of their own (headless, Win32); the Qt backend keeps a QImage instead.
// Only those backends include this.
#pragma once

#include "platform/platform.h"

#include <vector>

struct PlatformBitmap {
    int width, height;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, row by row
};
