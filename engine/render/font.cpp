/*
 * Turns a font atlas, loaded ready-made or baked from TrueType bytes, into a Font, then uses it to
 * measure text and lay it out as quads. Default and FromTtf obtain a FontAtlas and hand it to
 * FromAtlas, which moves the pixels into a texture and the glyphs into the table that Find
 * searches. MeasureLine and Layout both pass their text through Tokenise, which folds sprite tags
 * into the codepoint array as reserved values, and both scale baked metrics to the requested line
 * height.
 */
#include "engine/render/font.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/asset_paths.h"
#include "engine/render/baked_font.h"
#include "engine/render/texture.h"

namespace wobble {

// The lead byte gives the sequence length and the top bits; each continuation byte then shifts in
// six more. For E2 82 AC, cp goes from 0x02 to 0x82 to 0x20AC. Earlier contents of `out` are
// discarded.
void DecodeUtf8(const std::string& s, std::vector<std::uint32_t>& out) {
    out.clear();
    std::size_t i = 0;
    while (i < s.size()) {
        auto c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp = 0xFFFD;
        int extra = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + static_cast<std::size_t>(k) >= s.size()) {
                ok = false;
                break;
            }
            auto cc = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped, so the bytes after a broken sequence are decoded
            // afresh: E2 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

// Once an asset folder is set, the first attempt decides for the rest of the run: `tried` is set
// before any loading, so a failure is remembered as null and later calls do not read the file
// again.
Font* Font::Default() {
    static bool tried = false;
    static Font* font = nullptr;
    if (tried) return font;
    std::string bytes;
    if (AssetRoot().empty()) return nullptr;  // try again once a folder is set
    tried = true;
    if (!ReadAssetFile("fonts/DejaVuSans.ttf", bytes)) {
        // A build that ships without the face (the web page: the atlas is all
        // it draws with) uses the atlas the build baked from it.
        FontAtlas atlas;
        if (!LoadBakedAtlas(atlas, std::nullopt)) return nullptr;
        font = FromAtlas(std::move(atlas));
        font->prebaked_ = true;
        return font;
    }
    // The build baked the bundled face already; that atlas serves as long as
    // it was baked from this very file. Otherwise bake it now.
    FontAtlas atlas;
    if (LoadBakedAtlas(atlas, FontSourceHash(bytes))) {
        font = FromAtlas(std::move(atlas));
        font->prebaked_ = true;
        return font;
    }
    font = FromTtf(bytes);
    return font;
}

// Unpacks the build's atlas into `out` and, when a hash is given, accepts it only if it was baked
// from the file with that hash. `out` may already be filled when a mismatch returns false, so use
// it only on true.
bool Font::LoadBakedAtlas(FontAtlas& out, std::optional<std::uint64_t> sourceHash) {
    if (kBakedFontAtlasSize == 0) return false;
    int size = 0;
    char* raw = stbi_zlib_decode_malloc(reinterpret_cast<const char*>(kBakedFontAtlas), static_cast<int>(kBakedFontAtlasSize), &size);
    if (raw == nullptr) return false;
    std::uint64_t bakedFrom = 0;
    bool ok = LoadFontAtlas(reinterpret_cast<const unsigned char*>(raw), static_cast<std::size_t>(size), out, bakedFrom) &&
              (!sourceHash || bakedFrom == *sourceHash);
    stbi_image_free(raw);
    return ok;
}

Font* Font::FromTtf(const std::string& bytes) {
    FontAtlas atlas;
    if (!BakeFontAtlas(bytes, atlas)) return nullptr;
    return FromAtlas(std::move(atlas));
}

Font* Font::FromAtlas(FontAtlas atlas) {
    // Fonts are assets kept for the whole run.
    auto* font = new Font();
    font->bakedAscent_ = atlas.ascent;
    font->bakedLineHeight_ = atlas.lineHeight;
    font->distanceRange_ = atlas.distanceRange;
    font->glyphs_ = std::move(atlas.glyphs);
    // The distances as they are, one byte a pixel (a quarter of an RGBA copy).
    ImageRgba8 img;
    img.width = atlas.width;
    img.height = atlas.height;
    img.pixels = std::move(atlas.pixels);
    Texture* t = Texture::Create("font atlas", std::move(img));
    // The bytes are distances, not colours; an sRGB conversion would bend them and shift the glyph
    // edges.
    t->srgb = false;
    t->singleChannel = true;
    font->atlas_ = t;
    if (const Glyph* space = font->Find(' ')) font->spaceAdvance_ = space->advance;
    return font;
}

// Binary search, so glyphs_ must stay sorted by codepoint. A missing codepoint falls back to the
// U+FFFD glyph, and the check against 0xFFFD ends the recursion when that glyph is missing as
// well, giving null.
const Font::Glyph* Font::Find(std::uint32_t cp) const {
    auto it = std::lower_bound(glyphs_.begin(), glyphs_.end(), cp, [](const Glyph& g, std::uint32_t c) { return g.codepoint < c; });
    if (it != glyphs_.end() && it->codepoint == cp) return &*it;
    if (cp != 0xFFFD) return Find(0xFFFD);
    return nullptr;
}

namespace {

// One piece of a line: a run of codepoints between spaces, or a sprite.
struct Piece {
    std::size_t begin = 0, end = 0;  // into the codepoint array
    int sprite = -1;
};

// Splits text into codepoints, marking sprite tags with codepoint 0xFFFFFFFF - index.
void Tokenise(const std::string& text, std::vector<std::uint32_t>& cps) {
    cps.clear();
    // Scratch kept between calls: laying out labels every frame allocates nothing.
    static std::vector<std::uint32_t> tmp;
    static std::string plain;
    plain.clear();
    std::size_t i = 0;
    auto flush = [&] {
        DecodeUtf8(plain, tmp);
        cps.insert(cps.end(), tmp.begin(), tmp.end());
        plain.clear();
    };
    while (i < text.size()) {
        // Anything that is not a complete tag, such as "<sprite=>" or one without its closing
        // bracket, falls through and is kept as ordinary text, starting with the '<'.
        if (text[i] == '<' && text.compare(i, 8, "<sprite=") == 0) {
            std::size_t j = i + 8;
            long n = 0;
            std::size_t digits = 0;
            while (j < text.size() && text[j] >= '0' && text[j] <= '9' && digits < 7) {
                n = n * 10 + (text[j] - '0');
                ++j;
                ++digits;
            }
            if (digits > 0 && j < text.size() && text[j] == '>') {
                // The text before the tag must be decoded first, or the sprite would land ahead of
                // it in the array.
                flush();
                cps.push_back(0xFFFFFFFFu - static_cast<std::uint32_t>(n));
                i = j + 1;
                continue;
            }
        }
        plain.push_back(text[i]);
        ++i;
    }
    flush();
}

// Sprites count down from the top of the 32-bit range: index 3 is stored as 0xFFFFFFFC, and
// SpriteIndexOf subtracts it back to 3. DecodeUtf8 yields at most 0x1FFFFF, so text cannot collide
// with them.
bool IsSpriteCp(std::uint32_t cp) { return cp >= 0xFFF00000u; }
int SpriteIndexOf(std::uint32_t cp) { return static_cast<int>(0xFFFFFFFFu - cp); }

}  // namespace

float Font::MeasureLine(const std::string& utf8, float lineHeight) const {
    static std::vector<std::uint32_t> cps;
    Tokenise(utf8, cps);
    // Scale from baked pixels to the requested size: with a baked line height of 48 and a
    // requested 24, k is 0.5 and an advance of 20 counts as 10. The floor of 1 prevents a division
    // by zero.
    float k = lineHeight / std::fmax(bakedLineHeight_, 1.0f);
    float w = 0;
    for (std::uint32_t cp : cps) {
        if (IsSpriteCp(cp)) {
            w += lineHeight * 1.05f;
        } else if (const Glyph* g = Find(cp)) {
            w += g->advance * k;
        }
    }
    return w;
}

// Works in two passes: first it records each line's codepoint range and width, then it places the
// quads, since vertical centring needs the line count beforehand. Quads are appended to `out`; a
// line height of zero or less adds none.
void Font::Layout(const std::string& text, float lineHeight, Vec2 boxSize, TextAlign align, std::vector<GlyphQuad>& out) const {
    if (lineHeight <= 0.0f) return;
    static std::vector<std::uint32_t> cps;
    Tokenise(text, cps);
    const float k = lineHeight / std::fmax(bakedLineHeight_, 1.0f);
    auto advanceOf = [&](std::uint32_t cp) {
        if (IsSpriteCp(cp)) return lineHeight * 1.05f;
        const Glyph* g = Find(cp);
        return g != nullptr ? g->advance * k : 0.0f;
    };

    // Break into lines: at '\n', and at the last space before the box edge.
    struct Line {
        std::size_t begin, end;
        float width;
    };
    static std::vector<Line> lines;
    lines.clear();
    std::size_t lineStart = 0;
    float width = 0;
    std::size_t lastSpace = std::string::npos;
    float widthAtSpace = 0;
    for (std::size_t i = 0; i < cps.size(); ++i) {
        std::uint32_t cp = cps[i];
        if (cp == '\n') {
            lines.push_back({lineStart, i, width});
            lineStart = i + 1;
            width = 0;
            lastSpace = std::string::npos;
            continue;
        }
        float a = advanceOf(cp);
        if (cp == ' ') {
            lastSpace = i;
            // The width before this space, which becomes the line's width if it breaks here.
            widthAtSpace = width;
        }
        // With advances of 10 and a box 45 wide, "ab cdef" overflows at 'd' (40 + 10): "ab" is
        // stored with width 20, the space is dropped, and 'c' is re-measured as 10 before 'd' is
        // added. A word with no space before it on its line is left to overflow, and a box width
        // of zero or less turns wrapping off.
        if (width + a > boxSize.x && boxSize.x > 0.0f && lastSpace != std::string::npos && cp != ' ') {
            lines.push_back({lineStart, lastSpace, widthAtSpace});
            lineStart = lastSpace + 1;
            // Re-measure what moved to the new line.
            width = 0;
            for (std::size_t j = lineStart; j < i; ++j) width += advanceOf(cps[j]);
            lastSpace = std::string::npos;
        }
        width += a;
    }
    // The last line is stored even when empty, so a trailing '\n' adds a blank line to the block's
    // height.
    lines.push_back({lineStart, cps.size(), width});

    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    // y points up, so lines are placed downwards from here: two lines of 20 in a box 100 high
    // start at 70 and 50.
    float top = boxSize.y * 0.5f + blockHeight * 0.5f;
    const float baselineDrop = bakedAscent_ * k;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const Line& line = lines[li];
        // Trailing spaces do not count for alignment.
        float w = line.width;
        for (std::size_t j = line.end; j > line.begin && cps[j - 1] == ' '; --j) w -= advanceOf(' ');
        float x = 0;
        if (align == TextAlign::Center) x = (boxSize.x - w) * 0.5f;
        if (align == TextAlign::Right) x = boxSize.x - w;
        float lineTop = top - lineHeight * static_cast<float>(li);
        float baseline = lineTop - baselineDrop;
        for (std::size_t j = line.begin; j < line.end; ++j) {
            std::uint32_t cp = cps[j];
            if (IsSpriteCp(cp)) {
                // At line height 20 the picture is 19 square, inset 1 from the pen and centred in
                // the line's height, and the pen moves 21. That step must match the one in
                // advanceOf and MeasureLine, or wrapping and alignment would drift from what is
                // drawn.
                float s = lineHeight * 0.95f;
                GlyphQuad q;
                q.min = {x + lineHeight * 0.05f, lineTop - lineHeight * 0.5f - s * 0.5f};
                q.max = {q.min.x + s, q.min.y + s};
                q.uvMin = {0, 0};
                q.uvMax = {1, 1};
                q.sprite = SpriteIndexOf(cp);
                out.push_back(q);
                x += lineHeight * 1.05f;
                continue;
            }
            const Glyph* g = Find(cp);
            if (g == nullptr) continue;
            if (g->visible && cp != ' ') {
                GlyphQuad q;
                q.min = {x + g->x0 * k, baseline + g->y0 * k};
                q.max = {x + g->x1 * k, baseline + g->y1 * k};
                q.uvMin = {g->u0, g->v0};
                q.uvMax = {g->u1, g->v1};
                out.push_back(q);
            }
            // Spaces and invisible glyphs emit no quad but still move the pen.
            x += g->advance * k;
        }
    }
}

}  // namespace wobble
