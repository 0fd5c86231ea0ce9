// The PNG encoder of stb_image_write, its deflate included; only its
// in-memory call is used, so the file goes through the platform's safe save.
#include "platform/png_file.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Sink for stbi_write_png_to_func, with the context being the output vector; each call appends its
// bytes to that vector.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> PngBytes(const uint32_t* pixels, int width, int height, int scale) {
    std::vector<uint8_t> png;
    if (!pixels || width <= 0 || height <= 0 || scale < 1) return png;
    int w = width * scale, h = height * scale;
    // The RGB buffer and its row stride w*3 must fit an int, so the byte count is checked in 64
    // bits first.
    if ((long long)w * h * 3 > 0x7FFFFFFF) return png;
    std::vector<uint8_t> rgb((size_t)w * (size_t)h * 3);
    size_t at = 0;
    for (int y = 0; y < h; y++) {
        // Each source row is repeated scale times: with scale 2, output rows 0 and 1 both read
        // source row 0.
        const uint32_t* row = pixels + (size_t)(y / scale) * (size_t)width;
        for (int x = 0; x < w; x++) {
            uint32_t p = row[x / scale];
            // Splits 0x00RRGGBB into red, green and blue; the top byte is dropped.
            rgb[at++] = (uint8_t)(p >> 16);
            rgb[at++] = (uint8_t)(p >> 8);
            rgb[at++] = (uint8_t)p;
        }
    }
    // A partial PNG is cleared, so failure always yields an empty vector.
    if (!stbi_write_png_to_func(Append, &png, w, h, 3, rgb.data(), w * 3)) png.clear();
    return png;
}
