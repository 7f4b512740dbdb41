// The material overrider: private copy at create, the alpha-driven variant and
// queue switch, outline values through the property block, tweens and pulses.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "game/render/tarvo_material_overrider.h"
#include "game/render/tarvo_shader_utilities.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using Toon = TarvoShaderUtilities::TarvoToonKeywords;
using Pass = TarvoShaderUtilities::TarvoPassKeywords;

// A frame length that adds up exactly in binary (frames longer than 0.1 s are clipped).
constexpr float kDt = 0.0625f;

// Fixture for the overrider: an engine, a shared material with a known tint and queue, and a Make
// that builds one object using it. Create swaps the renderer onto a private copy, so material
// setters write to that copy while outline setters write to the renderer's property block. The
// tests read both places, and also `shared`, to show that a value landed in the right one.
class OverriderTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        shared = Material::Create(TarvoShaderUtilities::opaqueShader(), "shared toon");
        shared->SetColor(Toon::tint, {0.2f, 0.4f, 0.6f, 1.0f});
        shared->SetRenderQueue(2000);
    }
    // The test created the shared material and has to destroy it. TearDown runs before the members
    // are destructed, so the engine still exists at this point.
    void TearDown() override { Material::Destroy(shared); }

    // An object with a renderer on `shared` and an overrider, built as a scene would be.
    TarvoMaterialOverrider* Make(bool outlineDefaults = false) {
        World& w = t.world();
        w.BeginBuild();
        GameObject* o = w.CreateObject("Thing");
        renderer = o->AddComponent<MeshRenderer>();
        renderer->sharedMaterial = Ref<Material>(shared);
        auto* ov = o->AddComponent<TarvoMaterialOverrider>();
        // Set before EndBuild, because create reads this flag and the three defaults below to
        // decide whether to fill the property block.
        ov->overrideDefaultOutlineProperties = outlineDefaults;
        ov->defaultOutlineColor = {0.1f, 0.2f, 0.3f, 1.0f};
        ov->defaultOutlineThickness = 0.04f;
        ov->defaultOutlineAlpha = 0.7f;
        w.EndBuild();
        return ov;
    }

    testing::TempDir dir;
    testing::TestEngine t;
    Material* shared = nullptr;
    // Belongs to the latest Make; a second call in the same test overwrites it, so later checks
    // look at the newer object.
    MeshRenderer* renderer = nullptr;
};

TEST_F(OverriderTest, CreateTakesAPrivateCopyAndLeavesTheSharedMaterialAlone) {
    TarvoMaterialOverrider* ov = Make();
    ASSERT_TRUE(ov->overriddenMaterial);
    EXPECT_NE(ov->overriddenMaterial.get(), shared);
    EXPECT_EQ(ov->overriddenRenderer.get(), renderer);
    // The renderer's slot now holds the very material the overrider writes to, so a setter needs
    // no further assignment to become visible.
    EXPECT_EQ(renderer->sharedMaterial.get(), ov->overriddenMaterial.get());
    ov->SetTint({1, 0, 0, 1});
    // An alpha below 1 changes value, shader and queue of the copy at once, which gives the checks
    // on `shared` below three ways to catch a leak.
    ov->SetAlpha(0.5f);
    EXPECT_EQ(ov->GetTint(), (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(shared->GetColor(Toon::tint), (Rgba{0.2f, 0.4f, 0.6f, 1.0f}));
    EXPECT_EQ(shared->shader(), TarvoShaderUtilities::opaqueShader());
    EXPECT_EQ(shared->renderQueue(), 2000);
    EXPECT_FALSE(shared->values().Has(Toon::alpha));
}

TEST_F(OverriderTest, AlphaSwitchesVariantAndQueueOnlyWhenTheVariantChanges) {
    TarvoMaterialOverrider* ov = Make();
    Material& m = *ov->overriddenMaterial;

    ov->SetAlpha(0.5f);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_EQ(m.renderQueue(), 3000);
    EXPECT_FLOAT_EQ(m.GetFloat(Toon::alpha), 0.5f);

    ov->SetAlpha(1.0f);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::opaqueShader());
    // Going back to opaque applies the component's own opaque queue, 2450 by default, and does not
    // restore the shared material's 2000.
    EXPECT_EQ(m.renderQueue(), 2450);
    EXPECT_FLOAT_EQ(ov->GetAlpha(), 1.0f);

    // Already transparent: only the value changes, whatever queue it has.
    ov->SetAlpha(0.5f);
    // A queue no switch would choose serves as a marker: if the next SetAlpha repeated the switch
    // to transparent, it would be reset to 3000.
    m.SetRenderQueue(3100);
    ov->SetAlpha(0.3f);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_EQ(m.renderQueue(), 3100);
    EXPECT_FLOAT_EQ(m.GetFloat(Toon::alpha), 0.3f);

    // Above 1 selects opaque and is written as is.
    ov->SetAlpha(1.5f);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::opaqueShader());
    EXPECT_FLOAT_EQ(m.GetFloat(Toon::alpha), 1.5f);
}

TEST_F(OverriderTest, AlphaJustBelowOneDependsOnTheCurrentVariant) {
    TarvoMaterialOverrider* ov = Make();
    ov->opaqueQueue = 2100;
    ov->transparentQueue = 3300;
    Material& m = *ov->overriddenMaterial;
    // The largest float below 1, about 0.99999994. The same input gives opposite results in the
    // two calls below: from opaque it switches to transparent, from transparent it switches back
    // to opaque.
    const float nearlyOne = std::nextafter(1.0f, 0.0f);  // inside the tolerance

    // Opaque: below 1 is below 1.
    ov->SetAlpha(nearlyOne);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_EQ(m.renderQueue(), 3300);
    // Transparent: approximately 1 counts as 1.
    ov->SetAlpha(nearlyOne);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::opaqueShader());
    EXPECT_EQ(m.renderQueue(), 2100);
    // Outside the tolerance it stays transparent once there.
    ov->SetAlpha(0.999f);
    // 0.999 left the opaque variant; 0.9999 is still 0.0001 short of 1, too far to count as
    // approximately 1, so no switch back happens.
    ov->SetAlpha(0.9999f);
    EXPECT_EQ(m.shader(), TarvoShaderUtilities::transparentShader());
}

TEST_F(OverriderTest, MaterialSettersRoundTripAndNoTextureMeansWhite) {
    TarvoMaterialOverrider* ov = Make();
    ov->SetMaskColor({0.5f, 0.5f, 0.5f, 0.25f});
    ov->SetExposure(1.7f);
    ov->SetPulse(1.0f);
    ov->SetPulseColor({1, 1, 0, 1});
    EXPECT_EQ(ov->GetMaskColor(), (Rgba{0.5f, 0.5f, 0.5f, 0.25f}));
    EXPECT_FLOAT_EQ(ov->GetExposure(), 1.7f);
    EXPECT_FLOAT_EQ(ov->GetPulse(), 1.0f);
    EXPECT_EQ(ov->GetPulseColor(), (Rgba{1, 1, 0, 1}));
    // Each lives under its own property name.
    EXPECT_TRUE(ov->overriddenMaterial->values().Has(Shader::PropertyToID("_alphaOverride")));
    EXPECT_TRUE(ov->overriddenMaterial->values().Has(Shader::PropertyToID("_exposure")));

    ImageRgba8 img;
    img.width = img.height = 1;
    img.pixels = {10, 20, 30, 255};
    const Texture* custom = Texture::Create("custom", img);
    ov->SetTexture(custom);
    EXPECT_EQ(ov->GetTexture(), custom);
    ov->SetTexture(nullptr);
    // Reads the stored value directly instead of through GetTexture, which shows that a null
    // texture is replaced by the white one before it is stored.
    const PropertyValue* stored = ov->overriddenMaterial->values().Find(Shader::PropertyToID("_tex"));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->texture, Texture::White());
}

TEST_F(OverriderTest, OutlineValuesGoToThePropertyBlockNotTheMaterial) {
    TarvoMaterialOverrider* ov = Make();
    EXPECT_TRUE(renderer->propertyBlock().empty());
    ov->SetOutlineThickness(0.05f);
    ov->SetOutlineColor({1, 0, 0, 1});
    ov->SetOutlineAlpha(0.25f);
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat(Pass::outlineThickness), 0.05f);
    EXPECT_EQ(renderer->propertyBlock().GetColor(Pass::outlineColor), (Rgba{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat(Pass::outlineAlpha), 0.25f);
    // Neither material gets an outline entry. The values belong to this one renderer, so objects
    // that share a material can have different outlines.
    EXPECT_FALSE(ov->overriddenMaterial->values().Has(Pass::outlineThickness));
    EXPECT_FALSE(shared->values().Has(Pass::outlineThickness));
}

TEST_F(OverriderTest, DefaultOutlineValuesApplyAtCreateOnlyWhenAsked) {
    Make(false);
    EXPECT_TRUE(renderer->propertyBlock().empty());
    // Builds a second object and points `renderer` at it, so the checks below do not concern the
    // first one.
    Make(true);
    EXPECT_EQ(renderer->propertyBlock().GetColor(Pass::outlineColor), (Rgba{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat(Pass::outlineThickness), 0.04f);
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat(Pass::outlineAlpha), 0.7f);
}

TEST_F(OverriderTest, EditorValidateClampsOutlineAlphaAndReapplies) {
    TarvoMaterialOverrider* ov = Make(true);
    ov->defaultOutlineAlpha = 3.0f;
    // Validation writes the clamped value back to the field and then to the block, which create
    // had filled with 0.7: 3.0 becomes 1.0 in both.
    ov->OnEditorValidate();
    EXPECT_FLOAT_EQ(ov->defaultOutlineAlpha, 1.0f);
    EXPECT_FLOAT_EQ(renderer->propertyBlock().GetFloat(Pass::outlineAlpha), 1.0f);
}

TEST_F(OverriderTest, DestroyingTheObjectDestroysOnlyThePrivateCopy) {
    TarvoMaterialOverrider* ov = Make();
    Ref<Material> copy = ov->overriddenMaterial;
    // Counted while both the shared material and the copy are alive, so a drop of exactly one
    // means that the copy went and `shared` stayed.
    std::size_t before = Material::LiveCount();
    t.world().Destroy(&ov->gameObject());
    // Destroy only marks the object; this carries the destruction out without running a frame.
    t.world().ProcessDestroys();
    EXPECT_FALSE(copy);
    EXPECT_EQ(Material::LiveCount(), before - 1);
    EXPECT_TRUE(shared->IsLive());
    EXPECT_EQ(shared->GetColor(Toon::tint), (Rgba{0.2f, 0.4f, 0.6f, 1.0f}));
}

TEST_F(OverriderTest, PulseFlashesCountTimesAndEndsAtZero) {
    TarvoMaterialOverrider* ov = Make();
    t.Frames(1, kDt);
    ov->TriggerPulse(3, kDt);
    // Read before any frame runs: TriggerPulse writes the first 1 itself. With halves of one
    // frame, three flashes give 1, 0, 1, 0, 1, 0, and the last two samples show that the pulse
    // stays at 0.
    std::vector<float> seen{ov->GetPulse()};
    for (int i = 0; i < 7; ++i) {
        t.Frames(1, kDt);
        seen.push_back(ov->GetPulse());
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 1, 0, 1, 0, 0, 0}));
    // Zero means that no pulse is running; the routine clears its own id when it ends.
    EXPECT_EQ(ov->pulseRoutine, 0u);
}

TEST_F(OverriderTest, NewPulseReplacesTheRunningOneAtOnce) {
    TarvoMaterialOverrider* ov = Make();
    t.Frames(1, kDt);
    ov->TriggerPulse(3, kDt);
    t.Frames(3, kDt);  // now in the second flash's "off" half
    EXPECT_FLOAT_EQ(ov->GetPulse(), 0.0f);
    // Kept to prove that the old routine is stopped, not merely forgotten. If it went on, its
    // writes would mix with those of the new pulse.
    RoutineId first = ov->pulseRoutine;
    ov->TriggerPulse(2, 2 * kDt);
    EXPECT_FLOAT_EQ(ov->GetPulse(), 1.0f);
    EXPECT_NE(ov->pulseRoutine, first);
    EXPECT_FALSE(t.world().routines().IsRunning(first));
    std::vector<float> seen;
    for (int i = 0; i < 9; ++i) {
        t.Frames(1, kDt);
        seen.push_back(ov->GetPulse());
    }
    // Two frames per half, then done.
    EXPECT_EQ(seen, (std::vector<float>{1, 0, 0, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(ov->pulseRoutine, 0u);
}

TEST_F(OverriderTest, PulseOfNoFlashesEndsAtOnce) {
    TarvoMaterialOverrider* ov = Make();
    ov->SetPulse(0.4f);
    // With a count of 0 no value is written, so the 0.4 set before stays, and no routine id is
    // left behind.
    ov->TriggerPulse(0, 0.1f);
    EXPECT_EQ(ov->pulseRoutine, 0u);
    EXPECT_FLOAT_EQ(ov->GetPulse(), 0.4f);
}

TEST_F(OverriderTest, TintTweenStaysBetweenItsEndsEvenWithOvershoot) {
    TarvoMaterialOverrider* ov = Make();
    Rgba from = ov->GetTint();
    Rgba to{1.0f, 0.0f, 1.0f, 1.0f};
    // OutBack runs past its target before it settles. Red rises from 0.2 to 1 and green falls from
    // 0.4 to 0, so the bounds below are reversed between the two channels.
    ov->AnimateTint(to, 0.5f).SetEase(Ease::OutBack, 3.0f);
    for (int i = 0; i < 40; ++i) {
        t.Frames(1);
        Rgba c = ov->GetTint();
        EXPECT_GE(c.r, from.r - 1e-6f);
        EXPECT_LE(c.r, to.r + 1e-6f);
        EXPECT_LE(c.g, from.g + 1e-6f);
        EXPECT_GE(c.g, to.g - 1e-6f);
    }
    EXPECT_EQ(ov->GetTint(), to);
}

TEST_F(OverriderTest, OvershootingAlphaTweenVisitsTheOpaqueVariant) {
    TarvoMaterialOverrider* ov = Make();
    ov->SetAlpha(0.2f);
    bool wasOpaque = false;
    // Alpha is not held between its ends as the tint is. It reaches 1 once the eased progress
    // passes about 1.143 (0.2 + 0.7 * 1.143), which selects opaque, and the return to 0.9 selects
    // transparent again.
    ov->AnimateAlpha(0.9f, 0.5f).SetEase(Ease::OutBack, 4.0f);
    for (int i = 0; i < 40; ++i) {
        t.Frames(1);
        wasOpaque = wasOpaque || ov->overriddenMaterial->shader() == TarvoShaderUtilities::opaqueShader();
    }
    EXPECT_TRUE(wasOpaque);
    EXPECT_FLOAT_EQ(ov->GetAlpha(), 0.9f);
    EXPECT_EQ(ov->overriddenMaterial->shader(), TarvoShaderUtilities::transparentShader());
}

TEST_F(OverriderTest, TweensPassValuesStraightToTheirSetters) {
    TarvoMaterialOverrider* ov = Make();
    // Takes no start value, unlike the two calls below: it begins at the current exposure. Halfway
    // through, 1.5 on the way to 2 means that it began at 1.
    ov->AnimateExposure(2.0f, 2 * kDt).SetEase(Ease::Linear);
    ov->AnimateOutlineThickness(0.0f, 0.1f, 2 * kDt).SetEase(Ease::Linear);
    ov->AnimatePulse(1.0f, 0.0f, 2 * kDt).SetEase(Ease::Linear);
    t.Frames(1, kDt);
    EXPECT_NEAR(ov->GetExposure(), 1.5f, 1e-5f);
    EXPECT_NEAR(renderer->propertyBlock().GetFloat(Pass::outlineThickness), 0.05f, 1e-5f);
    EXPECT_NEAR(ov->GetPulse(), 0.5f, 1e-5f);
    // One frame more than the tweens still need, so the end values are also shown to hold
    // afterwards.
    t.Frames(2, kDt);
    EXPECT_FLOAT_EQ(ov->GetExposure(), 2.0f);
    EXPECT_FLOAT_EQ(ov->GetPulse(), 0.0f);
}

}  // namespace
}  // namespace wobble
