// Glyphs of the carried faces through stb_truetype: each face is read once,
// and each glyph at each line height is rendered once and kept, since a
// picture writes the same digits over and over.
#include "platform/truetype_text.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

// resources' fonts as data (cmake/embed_fonts.cmake).
extern const unsigned char liberationSansRegular[];
extern const unsigned char liberationSansBold[];

namespace {

// One face's parsed font data. `ready` is false until FaceOf has run stbtt_InitFont on it
// successfully, so a failed start is tried again on the next call.
struct Face {
    stbtt_fontinfo info;
    bool ready = false;
};

// `coverage` holds width × height bytes, row by row, with a stride of `width`. It stays empty when
// either size is zero, as for a blank glyph, and the drawing loops then run no rows.
struct Glyph {
    int advance;          // pixels to the next glyph's origin (without kerning)
    int left, top;        // the bitmap's place against the origin on the baseline
    int width, height;
    std::vector<uint8_t> coverage;
};

// Ordered by cell, then bold, then codepoint, so each size, weight and character pair has its own
// cached rendering.
struct GlyphKey {
    int cell;
    bool bold;
    int codepoint;
    bool operator<(const GlyphKey& o) const {
        if (cell != o.cell) return cell < o.cell;
        if (bold != o.bold) return bold < o.bold;
        return codepoint < o.codepoint;
    }
};

// Guards `faces` and `glyphs`. Both public functions hold it for their whole run. The Glyph
// references they use stay valid because std::map insertion never moves existing elements.
std::mutex cacheLock;
Face faces[2];
std::map<GlyphKey, Glyph> glyphs;

// Returns the parsed face, or nullptr when the data does not parse. Callers then return 0 or draw
// nothing.
const stbtt_fontinfo* FaceOf(bool bold) {
    Face& f = faces[bold ? 1 : 0];
    if (!f.ready) {
        const unsigned char* data = bold ? liberationSansBold : liberationSansRegular;
        f.ready = stbtt_InitFont(&f.info, data, stbtt_GetFontOffsetForIndex(data, 0)) != 0;
        if (!f.ready) return nullptr;
    }
    return &f.info;
}

// stbtt_ScaleForPixelHeight scales so that ascent minus descent spans `cell` pixels.
float ScaleOf(const stbtt_fontinfo* face, int cell) { return stbtt_ScaleForPixelHeight(face, (float)cell); }

// Rounded scaled ascent, measured down from the line's top. The line gap is read but not used.
int BaselineOf(const stbtt_fontinfo* face, int cell) {
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(face, &ascent, &descent, &gap);
    return (int)std::lround(ascent * ScaleOf(face, cell));
}

// The caller must hold cacheLock. The first request renders and stores the glyph; later ones
// return the stored copy.
const Glyph& GlyphOf(const stbtt_fontinfo* face, int cell, bool bold, int codepoint) {
    GlyphKey key{cell, bold, codepoint};
    auto found = glyphs.find(key);
    if (found != glyphs.end()) return found->second;
    Glyph g{};
    float scale = ScaleOf(face, cell);
    int index = stbtt_FindGlyphIndex(face, codepoint);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(face, index, &advance, &bearing);
    g.advance = (int)std::lround(advance * scale);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // y0 is negative for ink above the baseline, so `top` is the bitmap's offset from the
    // baseline.
    stbtt_GetGlyphBitmapBox(face, index, scale, scale, &x0, &y0, &x1, &y1);
    g.left = x0;
    g.top = y0;
    g.width = std::max(0, x1 - x0);
    g.height = std::max(0, y1 - y0);
    if (g.width > 0 && g.height > 0) {
        g.coverage.assign((size_t)g.width * (size_t)g.height, 0);
        stbtt_MakeGlyphBitmap(face, g.coverage.data(), g.width, g.height, g.width, scale, scale, index);
    }
    return glyphs.emplace(key, std::move(g)).first->second;
}

// Blends each of the three low bytes separately, with rounding, and leaves the top byte zero. For
// example, under 0, colour 255 and alpha 128 give (0 + 32640 + 127) / 255 = 128.
uint32_t Blend(uint32_t under, Color color, unsigned alpha) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned a = (under >> shift) & 0xFFu, b = (color >> shift) & 0xFFu;
        out |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

int TrueTypeTextWidth(int cell, bool bold, const wchar_t* text) {
    if (!text || cell < 1) return 0;
    std::lock_guard<std::mutex> hold(cacheLock);
    const stbtt_fontinfo* face = FaceOf(bold);
    if (!face) return 0;
    int width = 0;
    for (const wchar_t* c = text; *c; c++) width += GlyphOf(face, cell, bold, (int)*c).advance;
    return width;
}

void TrueTypeDrawText(const TextTarget& target, int left, int top, int cell, bool bold, Color color, const wchar_t* text) {
    if (!text || !target.pixels || cell < 1) return;
    std::lock_guard<std::mutex> hold(cacheLock);
    const stbtt_fontinfo* face = FaceOf(bold);
    if (!face) return;
    // Glyphs stay on their line, so lines stacked a line apart never touch.
    Rect clip{std::max({target.clip.left, 0}), std::max({target.clip.top, 0, top}),
              std::min(target.clip.right, target.width), std::min({target.clip.bottom, target.height, top + cell})};
    int baseline = top + BaselineOf(face, cell);
    int x = left;
    for (const wchar_t* c = text; *c; c++) {
        const Glyph& g = GlyphOf(face, cell, bold, (int)*c);
        for (int row = 0; row < g.height; row++) {
            int y = baseline + g.top + row;
            // Rows outside the line or the clip are skipped, but the pen still advances.
            if (y < clip.top || y >= clip.bottom) continue;
            for (int column = 0; column < g.width; column++) {
                int px = x + g.left + column;
                unsigned alpha = g.coverage[(size_t)row * g.width + column];
                if (px < clip.left || px >= clip.right || alpha == 0) continue;
                uint32_t& p = target.pixels[(size_t)y * (size_t)target.width + (size_t)px];
                // Full coverage writes the colour directly with its top byte cleared, skipping the
                // division.
                p = alpha == 255 ? (color & 0xFFFFFFu) : Blend(p, color, alpha);
            }
        }
        // Advances by the rounded glyph width only, so widths match TrueTypeTextWidth exactly.
        x += g.advance;
    }
}
