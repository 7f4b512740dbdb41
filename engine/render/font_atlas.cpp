/*
 * Bakes a TrueType face into a distance atlas and converts the result to and from a flat byte
 * form. Baking renders the glyphs with stb_truetype, packs their bitmaps in rows, and only then
 * fills in texture coordinates, since these depend on the final atlas height. SaveFontAtlas and
 * LoadFontAtlas must keep the same fields in the same order and widths, so a change to one needs
 * the other and a new version number. Loading builds a local atlas and hands it over only once
 * every check has passed.
 */
#include "engine/render/font_atlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Kept to this file: the editor's panels link the system's stb_truetype, and
// ours (built with its own small rectangle packer) must not stand in for it.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

namespace wobble {

namespace {

constexpr float kBakePixelHeight = 44.0f;
constexpr int kPadding = 6;
constexpr unsigned char kOnEdge = 128;
// 128 / 6 is about 21.3, so the stored value falls from 128 on the outline to about 64 three
// pixels outside and to 0 at six, just where the padding ends.
constexpr float kDistanceScale = 128.0f / kPadding;  // stored units per atlas pixel
constexpr int kAtlasWidth = 1024;

// What a label can show: ASCII, Latin-1 and a few symbols the screens use.
std::vector<std::uint32_t> BakedCodepoints() {
    std::vector<std::uint32_t> cps;
    for (std::uint32_t c = 32; c < 127; ++c) cps.push_back(c);
    for (std::uint32_t c = 0xA0; c <= 0xFF; ++c) cps.push_back(c);
    for (std::uint32_t c : {0x2022u, 0x2026u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2190u, 0x2192u,
                            0x2605u, 0x2665u, 0x2713u, 0x2714u, 0x2716u, 0x221Eu, 0xFFFDu}) {
        cps.push_back(c);
    }
    return cps;
}

// The byte form: a magic word and version, the source fingerprint, the sizes
// and metrics, the glyph table, then the pixels. Little-endian, as written.
constexpr char kMagic[4] = {'W', 'F', 'A', 'T'};
constexpr std::uint32_t kVersion = 1;
constexpr int kMaxSide = 8192;
constexpr std::size_t kMaxGlyphs = 65536;

// Appends the raw bytes of a value, so T must be trivially copyable and of fixed width. Writing
// field by field keeps struct padding out of the result.
struct Writer {
    std::string out;
    template <class T>
    void Put(const T& v) {
        out.append(reinterpret_cast<const char*>(&v), sizeof(T));
    }
};

// Walks bytes it does not own. A failed Get moves nothing and leaves v alone; memcpy is needed
// because the 41-byte glyph records leave later fields unaligned.
struct Reader {
    const unsigned char* p;
    std::size_t left;
    template <class T>
    bool Get(T& v) {
        if (left < sizeof(T)) return false;
        std::memcpy(&v, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return true;
    }
};

bool Finite(float v) { return std::isfinite(v); }

}  // namespace

bool BakeFontAtlas(const std::string& ttf, FontAtlas& out) {
    stbtt_fontinfo info;
    const auto* data = reinterpret_cast<const unsigned char*>(ttf.data());
    // The size test comes first, so stb never looks for a font offset in a shorter buffer. On
    // failure out keeps its old contents.
    if (ttf.size() < 12 || stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) return false;
    out = FontAtlas{};
    float scale = stbtt_ScaleForPixelHeight(&info, kBakePixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    out.ascent = static_cast<float>(ascent) * scale;
    out.lineHeight = static_cast<float>(ascent - descent) * scale;
    // About 0.084: how much the stored value, read as 0..1, changes over one atlas pixel.
    out.distanceRange = kDistanceScale / 255.0f;

    struct Baked {
        FontAtlasGlyph g;
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
    };
    std::vector<Baked> baked;
    for (std::uint32_t cp : BakedCodepoints()) {
        int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        // Index 0 is the face's missing-glyph shape. Other absent characters are dropped so that
        // Font::Find can fall back to U+FFFD, which is therefore kept even when it has only that
        // shape, as is the space for its advance.
        if (index == 0 && cp != 0xFFFD && cp != ' ') continue;
        Baked b;
        b.g.codepoint = cp;
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&info, index, &adv, &lsb);
        b.g.advance = static_cast<float>(adv) * scale;
        int w = 0, h = 0, xoff = 0, yoff = 0;
        unsigned char* sdf = stbtt_GetGlyphSDF(&info, scale, index, kPadding, kOnEdge, kDistanceScale, &w, &h, &xoff, &yoff);
        if (sdf != nullptr && w > 0 && h > 0) {
            b.pixels.assign(sdf, sdf + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            b.w = w;
            b.h = h;
            b.g.visible = true;
            // stb's offsets are y down from the baseline; ours are y up.
            b.g.x0 = static_cast<float>(xoff);
            b.g.x1 = static_cast<float>(xoff + w);
            // A yoff of -30 with h = 40 gives y1 = 30 and y0 = -10. The quad includes the padding
            // around the outline.
            b.g.y1 = static_cast<float>(-yoff);
            b.g.y0 = static_cast<float>(-yoff - h);
        }
        if (sdf != nullptr) stbtt_FreeSDF(sdf, nullptr);
        baked.push_back(std::move(b));
    }

    // Shelf packing into a 1024-wide atlas.
    int x = 1, y = 1, shelf = 0;
    // Positions are kept apart from the glyphs until all are placed, because the atlas height, and
    // so v0 and v1, is not known before then.
    std::vector<std::pair<int, int>> at(baked.size());
    for (std::size_t i = 0; i < baked.size(); ++i) {
        if (!baked[i].g.visible) continue;
        // Starts a new row when the bitmap and its one-pixel gap do not fit. After a 600-wide
        // glyph x is 602, so a 500-wide one (1103 > 1024) moves to x = 1, below the tallest bitmap
        // of the row plus a gap.
        if (x + baked[i].w + 1 > kAtlasWidth) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += baked[i].w + 1;
        shelf = std::max(shelf, baked[i].h);
    }
    // Doubles until the last row and its gap fit: 300 rows used give a height of 512.
    int atlasH = 64;
    while (atlasH < y + shelf + 1) atlasH *= 2;
    out.width = kAtlasWidth;
    out.height = atlasH;
    out.pixels.assign(static_cast<std::size_t>(kAtlasWidth) * static_cast<std::size_t>(atlasH), 0);
    for (std::size_t i = 0; i < baked.size(); ++i) {
        Baked& b = baked[i];
        if (b.g.visible) {
            auto [px, py] = at[i];
            // Atlas rows run bottom to top: the glyph's top row (row 0 of stb's
            // bitmap) goes to the highest atlas row it covers.
            for (int r = 0; r < b.h; ++r) {
                const int ay = py + (b.h - 1 - r);
                std::memcpy(&out.pixels[static_cast<std::size_t>(ay) * kAtlasWidth + static_cast<std::size_t>(px)],
                            &b.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(b.w)], static_cast<std::size_t>(b.w));
            }
            b.g.u0 = static_cast<float>(px) / kAtlasWidth;
            b.g.u1 = static_cast<float>(px + b.w) / kAtlasWidth;
            b.g.v0 = static_cast<float>(py) / static_cast<float>(atlasH);
            b.g.v1 = static_cast<float>(py + b.h) / static_cast<float>(atlasH);
        }
        out.glyphs.push_back(b.g);
    }
    // BakedCodepoints is not in ascending order (0x2026 comes before 0x2013), while both
    // Font::Find and LoadFontAtlas depend on it.
    std::sort(out.glyphs.begin(), out.glyphs.end(),
              [](const FontAtlasGlyph& a, const FontAtlasGlyph& b) { return a.codepoint < b.codepoint; });
    return true;
}

std::uint64_t FontSourceHash(const std::string& ttf) {
    // FNV-1a over the bytes, and the length.
    std::uint64_t h = 1469598103934665603ull;
    // Read as unsigned char so that bytes from 0x80 up are not sign-extended into the upper bits.
    // Changing the arithmetic makes stored hashes differ, and Font::Default then bakes at run
    // time.
    for (unsigned char c : ttf) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h ^ static_cast<std::uint64_t>(ttf.size());
}

std::string SaveFontAtlas(const FontAtlas& a, std::uint64_t sourceHash) {
    Writer w;
    w.out.append(kMagic, sizeof(kMagic));
    w.Put(kVersion);
    w.Put(sourceHash);
    w.Put(static_cast<std::int32_t>(a.width));
    w.Put(static_cast<std::int32_t>(a.height));
    w.Put(a.lineHeight);
    w.Put(a.ascent);
    w.Put(a.distanceRange);
    w.Put(static_cast<std::uint32_t>(a.glyphs.size()));
    for (const FontAtlasGlyph& g : a.glyphs) {
        w.Put(g.codepoint);
        for (float v : {g.advance, g.x0, g.y0, g.x1, g.y1, g.u0, g.v0, g.u1, g.v1}) w.Put(v);
        w.Put(static_cast<std::uint8_t>(g.visible ? 1 : 0));
    }
    // No pixel count is written; the loader works it out from width and height, so the pixels have
    // to come last.
    w.out.append(reinterpret_cast<const char*>(a.pixels.data()), a.pixels.size());
    return w.out;
}

// On failure out is untouched, but sourceHash may already have been overwritten, so it counts only
// when the result is true.
bool LoadFontAtlas(const unsigned char* data, std::size_t size, FontAtlas& out, std::uint64_t& sourceHash) {
    if (data == nullptr || size < sizeof(kMagic) || std::memcmp(data, kMagic, sizeof(kMagic)) != 0) return false;
    Reader r{data + sizeof(kMagic), size - sizeof(kMagic)};
    std::uint32_t version = 0, count = 0;
    std::int32_t width = 0, height = 0;
    FontAtlas a;
    if (!r.Get(version) || version != kVersion || !r.Get(sourceHash) || !r.Get(width) || !r.Get(height) ||
        !r.Get(a.lineHeight) || !r.Get(a.ascent) || !r.Get(a.distanceRange) || !r.Get(count)) {
        return false;
    }
    // Tested while still signed, so negative sizes are caught before the casts, and before count
    // decides how much memory resize takes.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || count > kMaxGlyphs) return false;
    if (!Finite(a.lineHeight) || !Finite(a.ascent) || !Finite(a.distanceRange) || a.distanceRange <= 0.0f) return false;
    a.width = width;
    a.height = height;
    a.glyphs.resize(count);
    for (FontAtlasGlyph& g : a.glyphs) {
        std::uint8_t visible = 0;
        if (!r.Get(g.codepoint)) return false;
        for (float* v : {&g.advance, &g.x0, &g.y0, &g.x1, &g.y1, &g.u0, &g.v0, &g.u1, &g.v1}) {
            if (!r.Get(*v) || !Finite(*v)) return false;
        }
        if (!r.Get(visible) || visible > 1) return false;
        g.visible = visible == 1;
    }
    // The comparison is strict, so a repeated codepoint is refused as well as a wrong order; an
    // empty table passes.
    for (std::size_t i = 1; i < a.glyphs.size(); ++i) {
        if (a.glyphs[i - 1].codepoint >= a.glyphs[i].codepoint) return false;  // Find() needs them sorted
    }
    const std::size_t pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Exact equality turns away both cut-off data and extra bytes at the end.
    if (r.left != pixels) return false;
    a.pixels.assign(r.p, r.p + pixels);
    out = std::move(a);
    return true;
}

}  // namespace wobble
