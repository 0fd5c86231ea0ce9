// Pictures as compressed PNG without a toolkit, through stb_image_write: the
// headless backend's pictures and the Qt-free build's.
#pragma once

#include <cstdint>
#include <vector>

// The PNG of width x height pixels 0x00RRGGBB, row by row, each pixel
// scale x scale in the file. Empty when it cannot be made.
std::vector<uint8_t> PngBytes(const uint32_t* pixels, int width, int height, int scale);
