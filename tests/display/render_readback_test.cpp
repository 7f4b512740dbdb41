// Pixels read back from the GL renderer: the sky gradient from the ambiance
// globals, object tints through the toon shader and its transparent variant,
// the outline pass, and overlay pictures and labels covering the frame.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/camera/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/image_io.h"
#include "engine/render/particle_effect.h"
#include "engine/render/material_property_block.h"
#include "engine/render/shader_globals.h"
#include "engine/render/texture.h"
#include "engine/core/asset_paths.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_element.h"
#include "game/render/ambiance_manager.h"
#include "game/render/tarvo_material_overrider.h"
#include "game/render/tarvo_shader_utilities.h"
#include "tests/display/display_fixture.h"

namespace wobble {
namespace {

using Toon = TarvoShaderUtilities::TarvoToonKeywords;
constexpr int kW = 90;
constexpr int kH = 160;

class ReadbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        ShaderGlobals::Clear();
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path(), "", kW, kH);
        gl = testing::InstallRenderer(*t.engine);
        World& w = t.world();
        GameObject* camObj = w.CreateObject("Camera");
        camObj->transform().SetPosition({0, 0, -10});
        camObj->AddComponent<Camera>()->fieldOfView = 60.0f;
        // Linear values, as the ambiance manager publishes them: blue sky over a yellow horizon.
        ShaderGlobals::SetColor("_tarvoAmbiance_skyColor", {0, 0, 1, 1});
        ShaderGlobals::SetColor("_tarvoAmbiance_horizonColor", {1, 1, 0, 1});
        ShaderGlobals::SetFloat("_tarvoAmbiance_horizonLength", 0.1f);
        // No fog: start far away, nothing below the height.
        ShaderGlobals::SetFloat("_tarvoAmbiance_linearFogStart", 1000.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_linearFogDepth", 10.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_linearFogBlend", 1.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_verticalFogStartHeight", -1000.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_verticalFogDepth", 1.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_verticalFogBlend", 1.0f);
    }
    void TearDown() override {
        for (Material* m : made) Material::Destroy(m);
        ShaderGlobals::Clear();
    }
    ImageRgba8 Draw(int frames = 1) {
        t.Frames(frames);
        ImageRgba8 img;
        EXPECT_TRUE(gl->ReadPixels(img));
        EXPECT_EQ(img.width, kW);
        EXPECT_EQ(img.height, kH);
        return img;
    }
    Material* NewMaterial(const char* shader) {
        made.push_back(Material::Create(Shader::Find(shader), shader));
        return made.back();
    }
    MeshRenderer* Object(const char* mesh, Material* m, Vec3 pos, Vec3 scale = {1, 1, 1}) {
        GameObject* o = t.world().CreateObject(mesh);
        o->transform().SetPosition(pos);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->mesh = BuiltinMesh(mesh);
        auto* r = o->AddComponent<MeshRenderer>();
        r->sharedMaterial = Ref<Material>(m);
        return r;
    }
    GameObject* FullScreenImage(Rgba color) {
        GameObject* o = t.world().CreateObject("Cover");
        auto* e = o->AddComponent<UiElement>();
        e->anchorMin = {0, 0};
        e->anchorMax = {1, 1};
        e->sizeDelta = {0, 0};
        UiElement::LayoutTree(*o, {static_cast<float>(kW), static_cast<float>(kH)});
        o->AddComponent<Image>()->color = color;
        return o;
    }
    // A burst of still particles that last, all of one colour and size.
    ParticleEffect* Burst(const char* name, Vec3 pos, Rgba color, int count, float radius, float size, bool additive = false) {
        GameObject* o = t.world().CreateObject(name);
        o->transform().SetPosition(pos);
        auto* p = o->AddComponent<ParticleEffect>();
        p->startColor = p->endColor = color;
        p->additive = additive;
        p->burstCount = count;
        p->speed = 0.0f;
        p->emitRadius = radius;
        p->startSize = p->endSize = size;
        p->lifetime = 10.0f;
        p->Play();
        return p;
    }

    testing::TempDir dir;
    testing::TestEngine t;
    GlRenderer* gl = nullptr;
    std::vector<Material*> made;
};

TEST_F(ReadbackTest, SkyRunsFromTheHorizonColourBelowToTheSkyColourAbove) {
    ImageRgba8 img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH - 2), {0, 0, 255, 255}, 3));
    EXPECT_TRUE(testing::Near(testing::At(img, 3, kH - 2), {0, 0, 255, 255}, 3));
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, 1), {255, 255, 0, 255}, 3));
    // In between it passes through the blend around the horizon.
    testing::Pixel mid = testing::At(img, kW / 2, kH / 2 + 3);
    EXPECT_GT(mid.r, 20);
    EXPECT_GT(mid.b, 20);
    EXPECT_EQ(gl->lastFrameStats().drawCalls, 1);
}

TEST_F(ReadbackTest, AmbianceColoursComeBackAsAuthoredAndTheShiftMovesTheHorizon) {
    World& w = t.world();
    auto* a = w.CreateObject("Ambiance")->AddComponent<AmbianceManager>();
    a->skyColor = {0.2f, 0.4f, 0.8f, 1};
    a->horizonColor = {0.9f, 0.6f, 0.3f, 1};
    a->horizonLength = 0.05f;
    a->horizonShift = 0.0f;
    a->linearFogStart = 1000.0f;
    a->verticalFogStart = -1000.0f;
    a->ApplyParams();
    ImageRgba8 img = Draw();
    // Decoded for the frame and encoded again on the way out: the authored bytes.
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH - 2), testing::FromColor(0.2f, 0.4f, 0.8f), 2));
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, 1), testing::FromColor(0.9f, 0.6f, 0.3f), 2));
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH / 2 + 8), testing::FromColor(0.2f, 0.4f, 0.8f), 2));
    // A positive authored shift lifts the horizon: the same row is now horizon-coloured.
    a->horizonShift = 0.3f;
    a->ApplyParams();
    img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH / 2 + 8), testing::FromColor(0.9f, 0.6f, 0.3f), 2));
}

TEST_F(ReadbackTest, AnUnlitObjectShowsItsExactTint) {
    Material* m = NewMaterial("Unlit/Color");
    m->SetColor(Shader::PropertyToID("_Color"), {1.0f, 0.5f, 0.25f, 1.0f});
    Object("Box", m, {0, 0, 0}, {3, 3, 3});
    ImageRgba8 img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH / 2), testing::FromColor(1.0f, 0.5f, 0.25f), 2));
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH - 2), {0, 0, 255, 255}, 3));  // sky around it
}

// A screenshot frees the frame's depth before its readback: the picture read
// is the one drawn, and a frame drawn after it has its depth again (the near
// box still hides the far one).
TEST_F(ReadbackTest, FreeingTheDepthKeepsThePictureAndTheNextFrameMakesItAgain) {
    Material* nearM = NewMaterial("Unlit/Color");
    nearM->SetColor(Shader::PropertyToID("_Color"), {1.0f, 0.0f, 0.0f, 1.0f});
    Material* farM = NewMaterial("Unlit/Color");
    farM->SetColor(Shader::PropertyToID("_Color"), {0.0f, 1.0f, 0.0f, 1.0f});
    Object("Box", nearM, {0, 0, 0}, {2, 2, 2});
    Object("Box", farM, {0, 0, 6}, {8, 8, 8});
    const ImageRgba8 drawn = Draw();
    EXPECT_TRUE(testing::Near(testing::At(drawn, kW / 2, kH / 2), testing::FromColor(1.0f, 0.0f, 0.0f), 2));
    gl->ReleaseFrameDepth();
    ImageRgba8 read;
    ASSERT_TRUE(gl->ReadPixels(read));
    EXPECT_EQ(read.pixels, drawn.pixels);
    EXPECT_EQ(Draw().pixels, drawn.pixels);
}

TEST_F(ReadbackTest, TheOverriddenToonTintAndItsTransparentVariantReachThePixels) {
    Material* m = NewMaterial("Shader Graphs/Toon-v5");
    m->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
    // Up in the frame, where the sky behind it is blue.
    MeshRenderer* r = Object("Box", m, {0, 3, 0}, {2, 2, 2});
    const int px = kW / 2, py = 121;
    t.world().BeginBuild();
    auto* ov = r->gameObject().AddComponent<TarvoMaterialOverrider>();
    t.world().EndBuild();
    ov->SetTint({0.1f, 0.9f, 0.2f, 1.0f});
    ImageRgba8 img = Draw();
    testing::Pixel c = testing::At(img, px, py);
    EXPECT_GT(c.g, 150);
    EXPECT_LT(c.r, 90);
    EXPECT_LT(c.b, 90);
    // Half transparent: the sky behind shows through (more blue, less green).
    ov->SetAlpha(0.5f);
    img = Draw();
    testing::Pixel h = testing::At(img, px, py);
    EXPECT_GT(h.b, c.b + 60);
    EXPECT_LT(h.g, c.g - 20);
    EXPECT_GT(h.g, 60);
    // Back to opaque: the tint alone again.
    ov->SetAlpha(1.0f);
    img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, px, py), c, 1));
}

// The toon shader's texture and gloss are built in only for the materials
// that have them: each case must still reach the pixels, a texture set on the
// material or on the item's block alike, and leaving them out changes nothing
// else.
TEST_F(ReadbackTest, TheToonShadersTextureAndGlossReachThePixelsOnlyWhereSet) {
    ImageRgba8 red;
    red.width = red.height = 4;
    red.pixels.assign(4 * 4 * 4, 0);
    for (int i = 0; i < 16; ++i) red.pixels[static_cast<std::size_t>(i) * 4] = red.pixels[static_cast<std::size_t>(i) * 4 + 3] = 255;
    const Texture* redTex = Texture::Create("test_red", red);
    const int texId = Shader::PropertyToID("_tex");
    enum class Where { None, Material, Block };
    struct Case {
        Where texture;
        bool red;  // the face shows the texture's red, not the white tint
    } cases[] = {{Where::None, false}, {Where::Material, true}, {Where::Block, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.texture));
        Material* m = NewMaterial("Shader Graphs/Toon-v5");
        m->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
        if (c.texture == Where::Material) m->SetTexture(texId, redTex);
        MeshRenderer* r = Object("Box", m, {0, 0, 0}, {3, 3, 3});
        if (c.texture == Where::Block) {
            MaterialPropertyBlock block;
            block.SetTexture(texId, redTex);
            r->SetPropertyBlock(block);
        }
        testing::Pixel p = testing::At(Draw(), kW / 2, kH / 2);
        EXPECT_GT(p.r, 120);
        if (c.red) {
            EXPECT_LT(p.g, 10);
            EXPECT_LT(p.b, 10);
        } else {
            EXPECT_GT(p.g, 120);
            EXPECT_GT(p.b, 120);
        }
        t.world().Destroy(&r->gameObject());  // gone before the next frame draws
    }

    // Gloss: a highlight somewhere on a sphere, brighter than anything on the
    // same sphere without it.
    auto brightest = [&](float gloss) {
        Material* m = NewMaterial("Shader Graphs/Toon-v5");
        m->SetColor(Shader::PropertyToID("_tint"), {0.4f, 0.4f, 0.4f, 1.0f});
        m->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
        m->SetFloat(Shader::PropertyToID("_gloss"), gloss);
        MeshRenderer* r = Object("Sphere", m, {0, 0, 0}, {4, 4, 4});
        ImageRgba8 img = Draw();
        int most = 0;
        for (int y = kH / 2 - 25; y <= kH / 2 + 25; ++y) {
            for (int x = kW / 2 - 25; x <= kW / 2 + 25; ++x) {
                testing::Pixel p = testing::At(img, x, y);
                if (p.b > p.r + 40 || p.r > p.b + 40) continue;  // sky, not the grey sphere
                most = std::max(most, static_cast<int>(p.r) + p.g + p.b);
            }
        }
        t.world().Destroy(&r->gameObject());  // gone before the next frame draws
        return most;
    };
    const int plain = brightest(0.0f), glossy = brightest(1.0f);
    EXPECT_GT(plain, 150) << "the sphere is drawn";
    EXPECT_GT(glossy, plain + 60);
}

TEST_F(ReadbackTest, TheOutlinePassDrawsAHullInTheOutlineColour) {
    Material* m = NewMaterial("Shader Graphs/Toon-v5");
    m->SetColor(Shader::PropertyToID("_outlineColor"), {1, 0, 0, 1});
    m->SetFloat(Shader::PropertyToID("_outlineThickness"), 0.0f);
    MeshRenderer* r = Object("Sphere", m, {0, 0, 0}, {4, 4, 4});
    // The sphere's edge sits 2 units from its centre at 10 units: look just outside it.
    const int edgeX = kW / 2 + static_cast<int>(std::lround(2.0f / 10.0f / std::tan(0.5236f) * kH / 2.0f)) + 3;
    ImageRgba8 img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, edgeX, kH / 2), {255, 255, 0, 255}, 40));  // horizon, no hull
    int callsWithout = gl->lastFrameStats().drawCalls;
    MaterialPropertyBlock block;
    block.SetFloat(Shader::PropertyToID("_outlineThickness"), 0.4f);
    r->SetPropertyBlock(block);
    img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, edgeX, kH / 2), {255, 0, 0, 255}, 8));
    EXPECT_EQ(gl->lastFrameStats().drawCalls, callsWithout + 1);
}

// What lies wholly outside the view is not drawn at all; an item whose body
// is just off screen but whose outline hull reaches in is still drawn.
TEST_F(ReadbackTest, ItemsWhollyOutsideTheViewAreLeftOutButAHullReachingInIsDrawn) {
    Material* m = NewMaterial("Shader Graphs/Toon-v5");
    m->SetColor(Shader::PropertyToID("_outlineColor"), {1, 0, 0, 1});
    m->SetFloat(Shader::PropertyToID("_outlineThickness"), 0.0f);
    // The view's half width at the sphere's depth (10 units, 60 degrees tall).
    const float halfWidth = 10.0f * std::tan(0.5236f) * kW / kH;
    // A sphere of radius 0.5 whose near edge lies 0.2 beyond the right edge of the view.
    MeshRenderer* edge = Object("Sphere", m, {halfWidth + 0.7f, 0, 0});
    Object("Sphere", m, {30.0f, 0, 0});
    Object("Sphere", m, {0, 0, -20.0f});  // behind the camera
    ImageRgba8 img = Draw();
    EXPECT_EQ(gl->lastFrameStats().items, 0);
    EXPECT_EQ(gl->lastFrameStats().culled, 3);
    EXPECT_TRUE(testing::Near(testing::At(img, kW - 1, kH / 2), {255, 255, 0, 255}, 40)) << "only the horizon at the edge";
    // An outline 0.4 thick reaches 0.2 into the view: that sphere is drawn and its hull shows.
    MaterialPropertyBlock block;
    block.SetFloat(Shader::PropertyToID("_outlineThickness"), 0.4f);
    edge->SetPropertyBlock(block);
    img = Draw();
    EXPECT_EQ(gl->lastFrameStats().items, 1);
    EXPECT_EQ(gl->lastFrameStats().culled, 2);
    EXPECT_TRUE(testing::Near(testing::At(img, kW - 1, kH / 2), {255, 0, 0, 255}, 8)) << "the hull at the edge";
}

// The hull program is built on the first outlined item, which may come in
// the middle of a run of items drawn with the toon program: the run's
// program must still be the one their materials go to.
TEST_F(ReadbackTest, AHullBuiltInTheMiddleOfARunLeavesTheRunsProgramBound) {
    Material* plain = NewMaterial("Shader Graphs/Toon-v5");
    plain->SetColor(Shader::PropertyToID("_tint"), {1, 0, 0, 1});
    plain->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
    Material* outlined = NewMaterial("Shader Graphs/Toon-v5");
    outlined->SetColor(Shader::PropertyToID("_tint"), {0, 1, 0, 1});
    outlined->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
    outlined->SetColor(Shader::PropertyToID("_outlineColor"), {0, 0, 1, 1});
    outlined->SetFloat(Shader::PropertyToID("_outlineThickness"), 0.05f);
    // Nearer first: the plain box binds the toon program, then the outlined one needs its hull.
    Object("Box", plain, {-1.2f, 0, -2}, {1.5f, 1.5f, 1.5f});
    Object("Box", outlined, {1.2f, 0, 0}, {1.5f, 1.5f, 1.5f});
    ImageRgba8 img = Draw();  // fails on a GL error too
    const int xRight = kW / 2 + static_cast<int>(std::lround(1.2f / 10.0f / std::tan(0.5236f) * kH / 2.0f));
    testing::Pixel c = testing::At(img, xRight, kH / 2);
    EXPECT_GT(c.g, 100) << "the outlined box has its own green tint";
    EXPECT_LT(c.r, 60) << "not the plain box's red";
}

// A level piece sunk into another, front faces flush (a ramp into the
// ground): the buried edge of the ramp must not outline itself across the
// ground's front face. The same pieces as plain objects still outline there,
// which shows the scene does reach the case.
TEST_F(ReadbackTest, ABuriedEdgeOfALevelPieceDrawsNoOutlineOnTheFaceItMeets) {
    GameObject* cam = t.world().FindObject("Camera");
    cam->transform().SetPosition({0, 4, -10});
    cam->transform().SetRotation(Quat::Euler(20, 0, 0));
    auto countOutline = [&](bool levelPieces) {
        for (Material* m : made) Material::Destroy(m);
        made.clear();
        Material* m = NewMaterial("Shader Graphs/Toon-v5");
        m->SetColor(Shader::PropertyToID("_tint"), {0, 0, 1, 1});
        m->SetColor(Shader::PropertyToID("_outlineColor"), {1, 0, 0, 1});
        m->SetFloat(Shader::PropertyToID("_outlineThickness"), 0.06f);
        m->SetFloat(Shader::PropertyToID("_rim"), 0.0f);
        m->SetFloat(Shader::PropertyToID("_worldUV"), levelPieces ? 1.0f : 0.0f);
        // Ground: top at y = 0, front face at z = -2. Ramp: turned 20 degrees,
        // its lower end deep in the ground, its front face flush with the ground's.
        MeshRenderer* ground = Object("Box", m, {0, -2, 0}, {40, 4, 4});
        MeshRenderer* ramp = Object("Box", m, {0, 0.2f, 0}, {6, 1, 4});
        ramp->transform().SetRotation(Quat::Euler(0, 0, 20));
        ImageRgba8 img = Draw();
        // Red around the ramp's front bottom edge where it lies deep in the
        // ground's front face (pixels, row 0 at the bottom like the frame).
        const Camera* c = cam->GetComponent<Camera>();
        int red = 0;
        for (float u = -0.45f; u < 0.45f; u += 0.02f) {
            Vec3 edge = ramp->transform().TransformPoint({u, -0.5f, -0.5f});
            if (edge.y > -0.4f) continue;
            Vec3 sp = c->WorldToScreenPoint(edge, kW, kH);
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    int x = static_cast<int>(sp.x) + dx, y = static_cast<int>(sp.y) + dy;
                    if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
                    testing::Pixel p = testing::At(img, x, y);
                    if (p.r > 120 && p.g < 100 && p.b < 120) ++red;
                }
            }
        }
        t.world().Destroy(&ground->gameObject());
        t.world().Destroy(&ramp->gameObject());
        t.Frames(1);
        return red;
    };
    EXPECT_GT(countOutline(false), 0) << "plain objects outline the buried edge (the case is in the frame)";
    EXPECT_EQ(countOutline(true), 0) << "level pieces do not";
}

TEST_F(ReadbackTest, AnOpaqueFaderCoversEverythingAndFadesWithItsGroup) {
    Material* m = NewMaterial("Unlit/Color");
    Object("Box", m, {0, 0, 0}, {3, 3, 3});
    GameObject* cover = FullScreenImage({0, 0, 0, 1});
    ImageRgba8 img = Draw();
    for (int y = 0; y < kH; y += 7) {
        for (int x = 0; x < kW; x += 7) ASSERT_TRUE(testing::Near(testing::At(img, x, y), {0, 0, 0, 255}, 0)) << x << "," << y;
    }
    cover->AddComponent<PanelGroup>()->alpha = 0.5f;
    img = Draw();
    testing::Pixel sky = testing::At(img, kW / 2, kH - 2);
    EXPECT_GT(sky.b, 100);  // half of the sky's blue shows through
    EXPECT_LT(sky.b, 230);
    cover->GetComponent<PanelGroup>()->alpha = 0.0f;
    img = Draw();
    EXPECT_TRUE(testing::Near(testing::At(img, kW / 2, kH - 2), {0, 0, 255, 255}, 3));
}

TEST_F(ReadbackTest, ALabelDrawsTextFromTheBundledFont) {
    FullScreenImage({0, 0, 0, 1});
    GameObject* o = t.world().CreateObject("Label");
    auto* e = o->AddComponent<UiElement>();
    e->sizeDelta = {80, 40};
    UiElement::LayoutTree(*o, {static_cast<float>(kW), static_cast<float>(kH)});
    auto* text = o->AddComponent<Text>();
    text->text = "WOB";
    text->fontSize = 30;
    text->color = {1, 1, 1, 1};
    ImageRgba8 img = Draw();
    int bright = 0, outside = 0;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            bool in = std::abs(x - kW / 2) < 40 && std::abs(y - kH / 2) < 20;
            if (testing::At(img, x, y).r > 200) (in ? bright : outside) += 1;
        }
    }
    EXPECT_GT(bright, 60);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(gl->lastFrameStats().overlayQuads, 3);
}

TEST_F(ReadbackTest, ParticlesDrawAfterTheScene) {
    Burst("Burst", {0, 0, 0}, {1, 0, 1, 1}, 30, 0.5f, 1.0f);
    ImageRgba8 img = Draw();
    testing::Pixel c = testing::At(img, kW / 2, kH / 2);
    EXPECT_GT(c.r, 150);
    EXPECT_LT(c.g, 80);
    EXPECT_EQ(gl->lastFrameStats().particles, 30);
}

// A streak is drawn long along its motion and thin across it: rising, a tall
// thin mark; moving sideways, a wide flat one.
TEST_F(ReadbackTest, AStreakIsDrawnLongAlongItsMotion) {
    auto extent = [&](const ImageRgba8& img, int& w, int& h) {
        int x0 = kW, x1 = -1, y0 = kH, y1 = -1;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const testing::Pixel c = testing::At(img, x, y);
                if (c.r < 150 || c.g > 100) continue;
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
        w = x1 - x0 + 1;
        h = y1 - y0 + 1;
    };
    struct Case {
        const char* name;
        Vec3 direction;
        bool tall;
    };
    for (const Case& c : {Case{"Rising", {0, 1, 0}, true}, Case{"Sideways", {1, 0, 0}, false}}) {
        GameObject* o = t.world().CreateObject(c.name);
        auto* p = o->AddComponent<ParticleEffect>();
        p->shape = ParticleShape::Streak;
        p->startColor = p->endColor = {1, 0, 1, 1};
        p->burstCount = 1;
        p->speed = 1e-3f;  // barely moving, but moving that way
        p->direction = c.direction;
        p->spreadAngle = 0.0f;
        p->startSize = p->endSize = 4.0f;
        p->lifetime = 10.0f;
        p->Play();
        int w = 0, h = 0;
        extent(Draw(), w, h);
        ASSERT_GT(w, 0) << c.name;
        if (c.tall) {
            EXPECT_GT(h, 3 * w) << c.name << ": " << w << " x " << h;
        } else {
            EXPECT_GT(w, 3 * h) << c.name << ": " << w << " x " << h;
        }
        t.world().Destroy(o);
        t.Frames(1);
    }
}

// Every effect's cards go out in one draw, whatever their blending: an
// additive effect adds its light over what is behind, a blended one covers it.
TEST_F(ReadbackTest, ParticleEffectsOfBothBlendingsDrawInOneBatch) {
    ImageRgba8 before = Draw();
    // High in the frame, where the sky is blue.
    const int y = kH / 2 + static_cast<int>(std::lround(2.5f / 10.0f / std::tan(0.5236f) * kH / 2.0f));
    const testing::Pixel skyLeft = testing::At(before, kW / 4, y);
    Burst("Glow", {-1.5f, 2.5f, 0}, {0, 1, 0, 0.5f}, 20, 0.2f, 1.5f, true);
    Burst("Dust", {1.5f, 2.5f, 0}, {1, 0, 1, 1}, 20, 0.2f, 1.5f);
    ImageRgba8 img = Draw();
    EXPECT_EQ(gl->lastFrameStats().drawCalls, 2) << "the sky, then all particles in one draw";
    EXPECT_EQ(gl->lastFrameStats().particles, 40);
    testing::Pixel glow = testing::At(img, kW / 4, y);
    EXPECT_GT(glow.g, skyLeft.g + 40) << "the additive cards add green";
    EXPECT_GE(glow.r, skyLeft.r - 2) << "and take nothing away";
    EXPECT_GE(glow.b, skyLeft.b - 2);
    testing::Pixel dust = testing::At(img, kW * 3 / 4, y);
    EXPECT_GT(dust.r, 150);
    EXPECT_LT(dust.g, 80) << "the blended cards cover what is behind";
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// An overlay picture whose sides are not powers of two is drawn from a
// padded copy: drawn at its own size in the screen's corner it still shows
// every texel as the file has it, edges included (over black, blended in
// linear light).
TEST(OverlayPictureTest, APictureOfAnySizeDrawnAtItsOwnSizeShowsItsTexels) {
    WOBBLE_REQUIRE_GL();
    ShaderGlobals::Clear();
    testing::TempDir dir;
    testing::WriteScenes(dir, {}, 2);
    constexpr int kSize = 128;
    testing::TestEngine t = testing::MakeEngine(dir.path(), "", kSize, kSize);
    GlRenderer* gl = testing::InstallRenderer(*t.engine);
    ImageRgba8 file;
    ASSERT_TRUE(ReadPngFile(AssetRoot() + "/images/ui/joystick_knob.png", file));
    ASSERT_EQ(file.width, 100);  // not a power of two
    ASSERT_EQ(file.height, 100);
    auto element = [&](const char* name, Vec2 size) {
        GameObject* o = t.world().CreateObject(name);
        auto* e = o->AddComponent<UiElement>();
        e->anchorMin = e->anchorMax = {0, 0};
        e->pivot = {0, 0};
        e->sizeDelta = size;
        if (size.x == 0) e->anchorMax = {1, 1};
        UiElement::LayoutTree(*o, {static_cast<float>(kSize), static_cast<float>(kSize)});
        return o->AddComponent<Image>();
    };
    element("Cover", {0, 0})->color = {0, 0, 0, 1};
    element("Knob", {100, 100})->sprite.name = "ui/joystick_knob";
    t.Frames(1);
    ImageRgba8 img;
    ASSERT_TRUE(gl->ReadPixels(img));
    auto toLinear = [](int v) { return Rgba::GammaToLinear(static_cast<float>(v) / 255.0f); };
    auto toByte = [](float l) {
        float c = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
        return static_cast<int>(std::lround(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f));
    };
    int worst = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * 100 + static_cast<std::size_t>(x)) * 4;
            const float a = file.pixels[i + 3] / 255.0f;
            const testing::Pixel want{toByte(toLinear(file.pixels[i]) * a), toByte(toLinear(file.pixels[i + 1]) * a),
                                      toByte(toLinear(file.pixels[i + 2]) * a), 255};
            const testing::Pixel got = testing::At(img, x, y);
            worst = std::max({worst, std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
        }
    }
    EXPECT_LE(worst, 3) << "every texel where the file has it";
    ShaderGlobals::Clear();
}

}  // namespace
}  // namespace wobble
