// The overlay's quads as the UI hands them to the renderer: pictures, fills,
// nine slices, panel-group opacity, dimmed buttons, labels with inline sprites.
#include <gtest/gtest.h>

#include "engine/core/asset_paths.h"
#include "engine/render/font.h"
#include "engine/render/image_io.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/overlay_builder.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Checks the quad list that the overlay builder makes from a small element tree, with no renderer
// involved. A test makes elements in the world, sets up their components and calls Build, which
// lays out each root for a 540 x 960 screen and then gathers the quads. Corners 0 and 2 are
// opposite, so their difference is a quad's size. Build returns a reference to the builder's own
// list, so tests that build again after reading it take a copy with auto.
class OverlayQuadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first ASSERT: gtest runs TearDown even when SetUp stops early, and
        // TearDown puts this value back for the tests that follow.
        saved = AssetRoot();
        // A picture with a nine-slice border, in an asset folder of our own.
        assets.Write("images/test/panel.json", R"({"border": [8, 4, 8, 4]})");
        ImageRgba8 img;
        img.width = img.height = 32;
        // Four bytes a pixel, each 255: opaque white. Both files hold the same picture, so the
        // JSON beside panel.png is what sets the two apart.
        img.pixels.assign(32 * 32 * 4, 255);
        ASSERT_TRUE(WritePngFile(assets.File("images/test/panel.png"), img));
        ASSERT_TRUE(WritePngFile(assets.File("images/test/plain.png"), img));
        SetAssetRoot(assets.path());
    }
    void TearDown() override { SetAssetRoot(saved); }
    // Anchors and pivot keep their defaults, which centre a root on the screen. Without a parent
    // the object is a root, and Build starts its layout from there.
    GameObject* Element(const std::string& name, Vec2 size, Transform* parent = nullptr) {
        GameObject* o = w.CreateObject(name, parent);
        auto* e = o->AddComponent<UiElement>();
        e->sizeDelta = size;
        e->anchoredPosition = {0, 0};
        return o;
    }
    const std::vector<OverlayQuad>& Build() {
        for (GameObject* r : w.roots()) UiElement::LayoutTree(*r, {540, 960});
        builder.Build(w);
        return builder.quads();
    }
    testing::TempDir assets;
    std::string saved;
    World w;
    OverlayBuilder builder;
};

TEST_F(OverlayQuadsTest, ImagesBecomeQuadsInDrawingOrderWithGroupOpacity) {
    GameObject* panel = Element("panel", {200, 100});
    // The group's opacity multiplies its own image and its child's: 1 x 0.5 = 0.5 for the red one,
    // 0.5 x 0.5 = 0.25 for the green one. The hidden element's group, at 0, leaves no quad at all,
    // hence two quads.
    panel->AddComponent<PanelGroup>()->alpha = 0.5f;
    panel->AddComponent<Image>()->color = {1, 0, 0, 1};
    GameObject* child = Element("child", {50, 50}, &panel->transform());
    child->AddComponent<Image>()->color = {0, 1, 0, 0.5f};
    GameObject* hidden = Element("hidden", {10, 10});
    hidden->AddComponent<PanelGroup>()->alpha = 0.0f;
    hidden->AddComponent<Image>();
    const auto& q = Build();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].color, (Rgba{1, 0, 0, 0.5f}));
    EXPECT_EQ(q[1].color, (Rgba{0, 1, 0, 0.25f}));
    EXPECT_EQ(q[0].texture, Texture::White());
    // Centred on the screen: 200 x 100 around (270, 480).
    EXPECT_EQ(q[0].corners[0], (Vec2{170, 430}));
    EXPECT_EQ(q[0].corners[2], (Vec2{370, 530}));
}

TEST_F(OverlayQuadsTest, FillAmountCutsThePictureAndItsTextureTogether) {
    GameObject* bar = Element("bar", {200, 40});
    auto* img = bar->AddComponent<Image>();
    img->sprite.name = "test/plain";
    img->fillMethod = FillMethod::Horizontal;
    img->fillAmount = 0.25f;
    auto q = Build();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_FLOAT_EQ(q[0].corners[2].x - q[0].corners[0].x, 50.0f);
    // The texture range shrinks with the quad: a quarter of 200 is 50 wide and shows a quarter of
    // the picture. Cutting the quad alone would squash the whole picture into it.
    EXPECT_FLOAT_EQ(q[0].uvMax.x, 0.25f);
    img->fillMethod = FillMethod::Vertical;
    img->fillAmount = 0.5f;
    q = Build();
    EXPECT_FLOAT_EQ(q[0].corners[2].y - q[0].corners[0].y, 20.0f);
    EXPECT_FLOAT_EQ(q[0].uvMax.y, 0.5f);
    img->fillAmount = 0.0f;
    EXPECT_TRUE(Build().empty());
}

TEST_F(OverlayQuadsTest, BorderedPicturesAreNineSlicedAndOthersKeepTheirAspect) {
    GameObject* b = Element("button", {200, 60});
    b->AddComponent<Image>()->sprite.name = "test/panel";
    auto q = Build();
    ASSERT_EQ(q.size(), 9u);
    // The left column keeps the border's 8 pixels; the middle stretches.
    EXPECT_FLOAT_EQ(q[0].corners[2].x - q[0].corners[0].x, 8.0f);
    // 200 wide less 8 on either side leaves 184. Quads 0 and 1 are neighbours in one row.
    EXPECT_FLOAT_EQ(q[1].corners[2].x - q[1].corners[0].x, 184.0f);
    EXPECT_FLOAT_EQ(q[0].uvMax.x, 8.0f / 32.0f);

    GameObject* icon = Element("icon", {100, 50});
    auto* img = icon->AddComponent<Image>();
    img->sprite.name = "test/plain";
    img->preserveAspect = true;
    q = Build();
    // The icon's root was made after the button's, so its quad comes last. A 32 x 32 picture in a
    // 100 x 50 box is held to the shorter side, 50 x 50.
    const OverlayQuad& sq = q.back();
    EXPECT_FLOAT_EQ(sq.corners[2].x - sq.corners[0].x, 50.0f);
    EXPECT_FLOAT_EQ(sq.corners[2].y - sq.corners[0].y, 50.0f);
}

TEST_F(OverlayQuadsTest, ButtonsThatCannotBePressedDrawDimmed) {
    GameObject* b = Element("b", {100, 50});
    b->AddComponent<Image>()->color = {1, 1, 1, 1};
    auto* button = b->AddComponent<Button>();
    EXPECT_EQ(Build()[0].color, (Rgba{1, 1, 1, 1}));
    button->interactable = false;
    Rgba c = Build()[0].color;
    // The bounds are loose on purpose: the exact dimming may change, but both colour and opacity
    // must drop visibly from 1.
    EXPECT_LT(c.r, 0.9f);
    EXPECT_LT(c.a, 0.9f);
}

TEST_F(OverlayQuadsTest, LabelsLayOutGlyphsAndInlineSprites) {
    // Swaps the fixture's temporary folder for the repository's assets, which hold the font and
    // the coin; TearDown still restores the first root.
    SetAssetRoot(std::string(WOBBLE_SOURCE_DIR) + "/assets");
    ASSERT_NE(Font::Default(), nullptr);
    GameObject* l = Element("label", {400, 60});
    auto* t = l->AddComponent<Text>();
    t->text = "50 <sprite=0>";
    t->fontSize = 40;
    // The number in the tag is an index into this list, so <sprite=0> draws ui/coin.
    t->sprites = {SpriteHandle{"ui/coin"}};
    const auto& q = Build();
    ASSERT_EQ(q.size(), 3u);  // '5', '0', the coin (spaces draw nothing)
    EXPECT_EQ(q[0].mode, OverlayMode::Text);
    EXPECT_EQ(q[0].texture, Font::Default()->atlas());
    EXPECT_EQ(q[2].mode, OverlayMode::Picture);
    EXPECT_EQ(q[2].texture, Texture::Find("ui/coin"));
    // Centred: the run's middle sits near the box's middle.
    float left = q[0].corners[0].x, right = q[2].corners[2].x;
    EXPECT_NEAR((left + right) * 0.5f, 270.0f, 6.0f);
    // The sprite is one line high.
    EXPECT_NEAR(q[2].corners[2].y - q[2].corners[0].y, 38.0f, 1.0f);
}

}  // namespace
}  // namespace wobble
