#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/render/asset_paths.h"
#include "engine/render/texture.h"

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
constexpr float kDistanceScale = 128.0f / kPadding;  // stored units per atlas pixel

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

}  // namespace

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
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
}

Font* Font::Default() {
    static bool tried = false;
    static Font* font = nullptr;
    if (tried) return font;
    std::string bytes;
    if (AssetRoot().empty()) return nullptr;  // try again once a folder is set
    tried = true;
    if (!ReadAssetFile("fonts/DejaVuSans.ttf", bytes)) return nullptr;
    font = FromTtf(bytes);
    return font;
}

Font* Font::FromTtf(const std::string& bytes) {
    stbtt_fontinfo info;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < 12 || stbtt_InitFont(&info, data, stbtt_GetFontOffsetForIndex(data, 0)) == 0) return nullptr;
    // Fonts are assets kept for the whole run.
    auto* font = new Font();
    float scale = stbtt_ScaleForPixelHeight(&info, kBakePixelHeight);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    font->bakedAscent_ = static_cast<float>(ascent) * scale;
    font->bakedLineHeight_ = static_cast<float>(ascent - descent) * scale;
    font->distanceRange_ = kDistanceScale / 255.0f;

    struct Baked {
        Glyph g;
        std::vector<unsigned char> pixels;
        int w = 0, h = 0;
    };
    std::vector<Baked> baked;
    for (std::uint32_t cp : BakedCodepoints()) {
        int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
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
            b.g.y1 = static_cast<float>(-yoff);
            b.g.y0 = static_cast<float>(-yoff - h);
        }
        if (sdf != nullptr) stbtt_FreeSDF(sdf, nullptr);
        baked.push_back(std::move(b));
    }

    // Shelf packing into a 1024-wide atlas.
    const int atlasW = 1024;
    int x = 1, y = 1, shelf = 0;
    std::vector<std::pair<int, int>> at(baked.size());
    for (std::size_t i = 0; i < baked.size(); ++i) {
        if (!baked[i].g.visible) continue;
        if (x + baked[i].w + 1 > atlasW) {
            x = 1;
            y += shelf + 1;
            shelf = 0;
        }
        at[i] = {x, y};
        x += baked[i].w + 1;
        shelf = std::max(shelf, baked[i].h);
    }
    int atlasH = 64;
    while (atlasH < y + shelf + 1) atlasH *= 2;
    ImageRgba8 img;
    img.width = atlasW;
    img.height = atlasH;
    img.pixels.assign(static_cast<std::size_t>(atlasW) * static_cast<std::size_t>(atlasH) * 4, 0);
    for (std::size_t i = 0; i < baked.size(); ++i) {
        Baked& b = baked[i];
        if (b.g.visible) {
            auto [px, py] = at[i];
            // Atlas rows run bottom to top: the glyph's top row (row 0 of stb's
            // bitmap) goes to the highest atlas row it covers.
            for (int r = 0; r < b.h; ++r) {
                int ay = py + (b.h - 1 - r);
                for (int c = 0; c < b.w; ++c) {
                    unsigned char v = b.pixels[static_cast<std::size_t>(r) * static_cast<std::size_t>(b.w) + static_cast<std::size_t>(c)];
                    std::size_t o = (static_cast<std::size_t>(ay) * atlasW + static_cast<std::size_t>(px + c)) * 4;
                    img.pixels[o] = img.pixels[o + 1] = img.pixels[o + 2] = v;
                    img.pixels[o + 3] = 255;
                }
            }
            b.g.u0 = static_cast<float>(px) / atlasW;
            b.g.u1 = static_cast<float>(px + b.w) / atlasW;
            b.g.v0 = static_cast<float>(py) / static_cast<float>(atlasH);
            b.g.v1 = static_cast<float>(py + b.h) / static_cast<float>(atlasH);
        }
        font->glyphs_.push_back(b.g);
    }
    std::sort(font->glyphs_.begin(), font->glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    Texture* atlas = Texture::Create("font atlas", std::move(img));
    atlas->srgb = false;
    atlas->singleChannel = true;
    font->atlas_ = atlas;
    if (const Glyph* space = font->Find(' ')) font->spaceAdvance_ = space->advance;
    return font;
}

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

bool IsSpriteCp(std::uint32_t cp) { return cp >= 0xFFF00000u; }
int SpriteIndexOf(std::uint32_t cp) { return static_cast<int>(0xFFFFFFFFu - cp); }

}  // namespace

float Font::MeasureLine(const std::string& utf8, float lineHeight) const {
    static std::vector<std::uint32_t> cps;
    Tokenise(utf8, cps);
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
            widthAtSpace = width;
        }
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
    lines.push_back({lineStart, cps.size(), width});

    const float blockHeight = lineHeight * static_cast<float>(lines.size());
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
            x += g->advance * k;
        }
    }
}

}  // namespace wobble
