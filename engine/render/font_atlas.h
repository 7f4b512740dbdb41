// FontAtlas: a TrueType face baked into a signed-distance atlas (one byte a
// pixel) with every glyph's metrics, and a compact byte form of it, so the
// build bakes the bundled face once (app/tools/bake_font.cpp) and the game
// only loads the result. Font builds on it.
//
//   FontAtlas a;
//   if (BakeFontAtlas(ttfBytes, a)) bytes = SaveFontAtlas(a, FontSourceHash(ttfBytes));
//   LoadFontAtlas(data, size, a, hash);   // false for anything but a whole, sane atlas
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

struct FontAtlasGlyph {
    std::uint32_t codepoint = 0;
    float advance = 0;                     // baked pixels
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad relative to the pen on the baseline, baked pixels, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates, 0..1
    bool visible = false;
};

struct FontAtlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // width x height distances, row 0 at the bottom; 128 is the edge
    std::vector<FontAtlasGlyph> glyphs;  // sorted by codepoint
    float lineHeight = 0;     // ascent - descent at the baked size
    float ascent = 0;
    float distanceRange = 1;  // stored 0..1 units per atlas pixel
};

// Bakes ASCII, Latin-1 and the symbols the screens use; false when the bytes
// are not a usable font.
bool BakeFontAtlas(const std::string& ttf, FontAtlas& out);

// A fingerprint of the font file, stored with a baked atlas so a changed
// face is noticed.
std::uint64_t FontSourceHash(const std::string& ttf);

std::string SaveFontAtlas(const FontAtlas& atlas, std::uint64_t sourceHash);
bool LoadFontAtlas(const unsigned char* data, std::size_t size, FontAtlas& out, std::uint64_t& sourceHash);

}  // namespace wobble
