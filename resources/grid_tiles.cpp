// The eleven grid tiles behind the graph: grey with a dashed gridline, a dashed
// centre line and the gridline's number twice. They are made at run time,
// pixel for pixel, instead of being shipped as bitmaps.
#include "resources/resources.h"

#include <vector>

namespace {

const uint32_t tileGrey = 0xC0C0C0;
const uint32_t tileBlack = 0x000000;
const int gridRow = 100;
const int centreColumn = 101;
const int digitWidth = 4;
const int digitHeight = 6;
const int digitTop = 97;
const int numberPlace[2] = {55, 136};  // first columns of the two 12-column stretches
const int numberPlaceWidth = 12;

// Digits 0..9, 4 x 6 pixels, one string per row, '#' black.
const char* const digitGlyph[10][digitHeight] = {
    {".##.", "#..#", "#..#", "#..#", "#..#", ".##."},
    {"..#.", ".##.", "..#.", "..#.", "..#.", ".###"},
    {".##.", "#..#", "...#", "..#.", ".#..", "####"},
    {"###.", "...#", ".##.", "...#", "...#", "###."},
    {"..#.", ".##.", "#.#.", "####", "..#.", "..#."},
    {"####", "#...", "###.", "...#", "...#", "###."},
    {".##.", "#...", "###.", "#..#", "#..#", ".##."},
    {"####", "...#", "..#.", "..#.", ".#..", ".#.."},
    {".##.", "#..#", ".##.", "#..#", "#..#", ".##."},
    {".##.", "#..#", "#..#", ".###", "...#", ".##."},
};

bool InNumberPlace(int x) {
    for (int place : numberPlace) {
        if (x >= place && x < place + numberPlaceWidth) return true;
    }
    return false;
}

void DrawDigit(uint32_t* pixels, int digit, int left) {
    for (int row = 0; row < digitHeight; row++) {
        for (int col = 0; col < digitWidth; col++) {
            if (digitGlyph[digit][row][col] == '#') {
                pixels[(digitTop + row) * GridTileWidth + left + col] = tileBlack;
            }
        }
    }
}

// The number centred in a stretch; two digits stand one column apart.
void DrawNumber(uint32_t* pixels, int n, int placeLeft) {
    int digits[2];
    int count = 0;
    if (n >= 10) digits[count++] = n / 10;
    digits[count++] = n % 10;
    int width = count * digitWidth + (count - 1);
    int left = placeLeft + (numberPlaceWidth - width) / 2;
    for (int i = 0; i < count; i++) DrawDigit(pixels, digits[i], left + i * (digitWidth + 1));
}

}  // namespace

void MakeGridTile(int n, uint32_t* pixels) {
    for (int i = 0; i < GridTileWidth * GridTileHeight; i++) pixels[i] = tileGrey;
    // Gridlines 0, 5 and 10 are drawn denser so the eye finds the middle and the ends.
    int period = (n % 5 == 0) ? 5 : 10;
    for (int x = 2; x <= 200; x++) {
        if ((x - 2) % period < 3 && !InNumberPlace(x)) pixels[gridRow * GridTileWidth + x] = tileBlack;
    }
    for (int y = 1; y <= 103; y++) {
        if ((y - 1) % 5 < 3) pixels[y * GridTileWidth + centreColumn] = tileBlack;
    }
    for (int place : numberPlace) DrawNumber(pixels, n, place);
}

const uint32_t* GridTilePixels(int n) {
    static std::vector<uint32_t> tiles;
    if (n < 0 || n >= GridTileCount) return nullptr;
    const int tileSize = GridTileWidth * GridTileHeight;
    if (tiles.empty()) {
        tiles.resize((size_t)tileSize * GridTileCount);
        for (int i = 0; i < GridTileCount; i++) MakeGridTile(i, tiles.data() + (size_t)i * tileSize);
    }
    return tiles.data() + (size_t)n * tileSize;
}
