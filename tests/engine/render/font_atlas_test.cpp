// The font atlas: the one the build baked is the one a bake of the bundled
// face makes now, and it is what the default font uses; the byte form comes
// back whole, and anything but a whole, sane atlas is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/asset_paths.h"
#include "engine/render/font.h"
#include "engine/render/font_atlas.h"
#include "engine/render/texture.h"

namespace wobble {
namespace {

// Binary mode keeps the bytes as they are on platforms that translate line ends. A file that can't
// be opened gives an empty string rather than an error, so the caller has to check for that.
std::string BundledFace() {
    std::ifstream in(std::string(WOBBLE_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Floats are compared exactly, because the same input must give the same bits. The ASSERT on the
// glyph count keeps the loop from reading past the end of b; it leaves only this helper, and the
// calling test goes on.
void ExpectSameAtlas(const FontAtlas& a, const FontAtlas& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.lineHeight, b.lineHeight);
    EXPECT_EQ(a.ascent, b.ascent);
    EXPECT_EQ(a.distanceRange, b.distanceRange);
    ASSERT_EQ(a.glyphs.size(), b.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        const FontAtlasGlyph& x = a.glyphs[i];
        const FontAtlasGlyph& y = b.glyphs[i];
        EXPECT_EQ(x.codepoint, y.codepoint);
        EXPECT_EQ(x.visible, y.visible) << x.codepoint;
        EXPECT_EQ(x.advance, y.advance) << x.codepoint;
        EXPECT_EQ(x.x0, y.x0) << x.codepoint;
        EXPECT_EQ(x.y1, y.y1) << x.codepoint;
        EXPECT_EQ(x.u0, y.u0) << x.codepoint;
        EXPECT_EQ(x.v1, y.v1) << x.codepoint;
    }
    // Compared inside EXPECT_TRUE so that a failure prints this message instead of elements from
    // two large arrays.
    EXPECT_TRUE(a.pixels == b.pixels) << "the distance pixels differ";
}

TEST(FontAtlasTest, TheBuildsAtlasIsTheBundledFaceBakedNowAndTheDefaultFontUsesIt) {
    const std::string ttf = BundledFace();
    ASSERT_FALSE(ttf.empty());
    FontAtlas now;
    ASSERT_TRUE(BakeFontAtlas(ttf, now));
    EXPECT_EQ(now.width, 1024);
    EXPECT_GT(now.glyphs.size(), 180u);

    // The asset root is shared by the whole process. It is put back straight after the font is
    // fetched, before any ASSERT could leave the test early.
    std::string saved = AssetRoot();
    SetAssetRoot(std::string(WOBBLE_SOURCE_DIR) + "/assets");
    Font* f = Font::Default();
    SetAssetRoot(saved);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->prebaked()) << "the launch should not bake the bundled face";
    EXPECT_EQ(f->bakedLineHeight(), now.lineHeight);
    EXPECT_EQ(f->distanceRange(), now.distanceRange);
    // The texture the default font draws with holds exactly today's distances.
    ASSERT_TRUE(f->atlas()->singleChannel);
    const std::vector<std::uint8_t>& distances = f->atlas()->pixels();
    ASSERT_EQ(distances.size(), now.pixels.size());
    std::size_t differing = 0;
    // Differences are counted and checked once, so a mismatch gives one failure instead of one for
    // every pixel.
    for (std::size_t i = 0; i < now.pixels.size(); ++i) differing += distances[i] != now.pixels[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Layout reads the same metrics: a line measures what the fresh bake says.
    const FontAtlasGlyph* w = nullptr;
    for (const FontAtlasGlyph& g : now.glyphs) {
        if (g.codepoint == 'W') w = &g;
    }
    ASSERT_NE(w, nullptr);
    // Asking for the baked line height as the size makes the scale 1, so two letters measure
    // exactly two advances.
    EXPECT_FLOAT_EQ(f->MeasureLine("WW", now.lineHeight), 2.0f * w->advance);
}

TEST(FontAtlasTest, TheByteFormComesBackWhole) {
    FontAtlas a;
    ASSERT_TRUE(BakeFontAtlas(BundledFace(), a));
    // The hash is stored as given and handed back on load. It need not match the atlas, so any
    // value will do here.
    const std::string bytes = SaveFontAtlas(a, 0x1234567890abcdefull);
    FontAtlas b;
    std::uint64_t hash = 0;
    ASSERT_TRUE(LoadFontAtlas(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), b, hash));
    EXPECT_EQ(hash, 0x1234567890abcdefull);
    ExpectSameAtlas(a, b);
}

TEST(FontAtlasTest, AnythingButAWholeSaneAtlasIsRefused) {
    // A small atlas, so every case is quick.
    FontAtlas a;
    a.width = 8;
    a.height = 4;
    // One byte for each pixel: 8 * 4 = 32.
    a.pixels.assign(32, 200);
    a.lineHeight = 10;
    a.ascent = 8;
    a.distanceRange = 0.08f;
    // Glyphs must be in rising codepoint order. The last case below breaks that by writing 'A'
    // over the 'B'.
    a.glyphs = {{'A', 5, 0, 0, 4, 4, 0, 0, 0.5f, 1, true}, {'B', 5, 0, 0, 4, 4, 0.5f, 0, 1, 1, true}};
    const std::string good = SaveFontAtlas(a, 7);
    // These sizes add up to 40 bytes. The version sits at offset 4, the hash at 8, the width at
    // 16, the height at 20, and the floats start at 24, with the distance range at 32. The cases
    // below write at these offsets, so a change to the format has to be followed here.
    const std::size_t header = 4 + 4 + 8 + 4 + 4 + 4 * 3 + 4;
    // A codepoint, nine floats and the visible flag: 41 bytes with no padding. The second glyph
    // therefore starts at 40 + 41 = 81.
    const std::size_t glyph = 4 + 9 * 4 + 1;
    auto load = [](const std::string& bytes) {
        FontAtlas out;
        std::uint64_t hash = 0;
        return LoadFontAtlas(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, hash);
    };
    // The untouched bytes have to load first, or the refusals below would prove nothing.
    ASSERT_TRUE(load(good));
    // Each case starts from a fresh copy of the good bytes, so it carries a single fault. memcpy
    // is needed because a field may be unaligned, such as the second glyph's at offset 81.
    auto withFloat = [&](std::size_t at, float v) {
        std::string s = good;
        std::memcpy(&s[at], &v, sizeof(v));
        return s;
    };
    auto withInt = [&](std::size_t at, std::int32_t v) {
        std::string s = good;
        std::memcpy(&s[at], &v, sizeof(v));
        return s;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", std::string()},
        {"the magic word only", good.substr(0, 4)},
        {"another magic word", "XFAT" + good.substr(4)},
        {"a later version", withInt(4, 2)},
        {"a cut header", good.substr(0, header - 3)},
        {"a cut glyph table", good.substr(0, header + glyph + 5)},
        {"one pixel short", good.substr(0, good.size() - 1)},
        {"one byte too many", good + "x"},
        {"a zero width", withInt(16, 0)},
        {"a huge height", withInt(20, 1 << 20)},
        {"a line height that is not a number", withFloat(24, std::numeric_limits<float>::quiet_NaN())},
        {"a distance range of zero", withFloat(32, 0.0f)},
        {"a glyph metric that is infinite", withFloat(header + 4, std::numeric_limits<float>::infinity())},
        {"glyphs out of order", withInt(header + glyph, 'A')},
    };
    for (const Case& c : cases) EXPECT_FALSE(load(c.bytes)) << c.what;
}

TEST(FontAtlasTest, TooFewBytesBakeNothingAndTheFingerprintSeesEveryByte) {
    // (The face is one of our own assets; stb_truetype trusts a file once it
    // is long enough, so only the plainly short ones are turned away here.)
    FontAtlas a;
    EXPECT_FALSE(BakeFontAtlas("", a));
    EXPECT_FALSE(BakeFontAtlas("0123456789", a));
    // The first pair differs only in its last byte, the second only in length.
    EXPECT_NE(FontSourceHash("abc"), FontSourceHash("abd"));
    EXPECT_NE(FontSourceHash("abc"), FontSourceHash("abc "));
}

}  // namespace
}  // namespace wobble
