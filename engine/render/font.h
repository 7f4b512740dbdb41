// Font: a TrueType face baked into a signed-distance atlas (FontAtlas), so
// one texture draws crisp text at any size. The bundled face comes baked by
// the build. Layout turns a label into
// glyph and inline-sprite quads in the label's own pixel space: lines break
// at '\n' and, when a line is wider than the box, at spaces; the block is
// centred vertically and each line aligned left, centre or right.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vec2.h"
#include "engine/render/font_atlas.h"

namespace wobble {

class Texture;

struct GlyphQuad {
    Vec2 min{};    // pixels in the label's box, origin at its bottom left
    Vec2 max{};
    Vec2 uvMin{};  // atlas coordinates (sprites: 0..1 of the picture)
    Vec2 uvMax{};
    int sprite = -1;  // >= 0: an inline sprite, this index of the label's sprites
};

enum class TextAlign { Left, Center, Right };

class Font {
public:
    // The bundled face (assets/fonts/DejaVuSans.ttf): the atlas the build
    // baked from it, or baked on first use when that one is missing or was
    // made from another file. Where the file is not shipped (the web page),
    // the build's atlas serves alone. Null when the asset folder is not set,
    // or when there is neither the file nor a baked atlas.
    static Font* Default();
    // Bakes a face from TrueType bytes; null when they are not a usable font.
    static Font* FromTtf(const std::string& bytes);
    static Font* FromAtlas(FontAtlas atlas);
    // True when this face came baked by the build rather than at run time.
    bool prebaked() const { return prebaked_; }

    const Texture* atlas() const { return atlas_; }
    // Distance-field spread of the atlas: one unit of the stored value's
    // 0..1 range spans this many atlas pixels (the shader's softness needs it).
    float distanceRange() const { return distanceRange_; }
    float bakedLineHeight() const { return bakedLineHeight_; }

    // Width in pixels of one line at this line height (sprites one line high).
    float MeasureLine(const std::string& utf8, float lineHeight) const;

    // Appends the quads of `text` laid out in a box of `boxSize` pixels.
    // Sprite tags "<sprite=N>" become square quads one line high.
    void Layout(const std::string& text, float lineHeight, Vec2 boxSize, TextAlign align,
                std::vector<GlyphQuad>& out) const;

private:
    using Glyph = FontAtlasGlyph;
    const Glyph* Find(std::uint32_t cp) const;
    // The build's atlas of the bundled face, when it was baked from a file
    // with this fingerprint (any file, without one).
    static bool LoadBakedAtlas(FontAtlas& out, std::optional<std::uint64_t> sourceHash);

    std::vector<Glyph> glyphs_;  // sorted by codepoint
    Texture* atlas_ = nullptr;
    float bakedLineHeight_ = 0;  // ascent - descent at the baked size
    float bakedAscent_ = 0;
    float distanceRange_ = 1;
    float spaceAdvance_ = 0;
    bool prebaked_ = false;
};

// UTF-8 to codepoints; malformed bytes become U+FFFD.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out);

}  // namespace wobble
