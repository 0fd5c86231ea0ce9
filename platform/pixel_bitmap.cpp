// Bitmaps as their pixels (platform/pixel_bitmap.h).
#include "platform/pixel_bitmap.h"

// Gives nullptr for a non-positive size or no pixels; otherwise copies width times height pixels,
// the product taken in size_t so large sizes do not overflow int.
HBitmap CreateBitmap(int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0 || !pixels) return nullptr;
    HBitmap bitmap = new PlatformBitmap{width, height, std::vector<uint32_t>(pixels, pixels + (size_t)width * height)};
    // Clearing the top byte keeps each pixel in the 0x00RRGGBB form the bitmap holds.
    for (uint32_t& p : bitmap->pixels) p &= 0xFFFFFFu;
    return bitmap;
}

void DestroyBitmap(HBitmap bitmap) { delete bitmap; }
// A null bitmap has width and height 0.
int BitmapWidth(HBitmap bitmap) { return bitmap ? bitmap->width : 0; }
int BitmapHeight(HBitmap bitmap) { return bitmap ? bitmap->height : 0; }
