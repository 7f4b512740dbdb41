// The toon shader's names and property identifiers, the variant switch, and
// the renderer fades that run on the game manager.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/game_manager.h"
#include "game/render/tarvo_shader_utilities.h"
#include "game/render/tarvo_render_extensions.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using Toon = TarvoShaderUtilities::TarvoToonKeywords;
// A sixteenth of a second is a power of two, so 0.5 s is exactly 8 frames and 0.25 s exactly 4.
// The fade tests count frames and compare alphas on that basis; a step such as 0.02 would round
// and could shift the last frame.
constexpr float kDt = 0.0625f;  // adds up exactly

TEST(TarvoShaderUtilitiesTest, FindsBothVariantsByName) {
    ASSERT_NE(TarvoShaderUtilities::opaqueShader(), nullptr);
    ASSERT_NE(TarvoShaderUtilities::transparentShader(), nullptr);
    EXPECT_EQ(TarvoShaderUtilities::opaqueShader()->name(), "Shader Graphs/Toon-v5");
    EXPECT_EQ(TarvoShaderUtilities::transparentShader()->name(), "Shader Graphs/Toon-v5-Transparent");
    EXPECT_FALSE(TarvoShaderUtilities::opaqueShader()->transparent());
    EXPECT_TRUE(TarvoShaderUtilities::transparentShader()->transparent());
    // A name that matches no shader gives null, not a fallback variant.
    EXPECT_EQ(Shader::Find("Shader Graphs/Toon-v4"), nullptr);
}

TEST(TarvoShaderUtilitiesTest, IdentifiersNameTheShadersProperties) {
    struct Case {
        int id;
        const char* name;
        PropertyKind kind;
    };
    using Pass = TarvoShaderUtilities::TarvoPassKeywords;
    const Case cases[] = {
        {Toon::tint, "_tint", PropertyKind::Color},
        {Toon::texture, "_tex", PropertyKind::Texture},
        {Toon::maskColor, "_alphaOverride", PropertyKind::Color},
        {Toon::exposure, "_exposure", PropertyKind::Float},
        {Toon::alpha, "_alpha", PropertyKind::Float},
        {Toon::pulse, "_pulse", PropertyKind::Float},
        {Toon::pulseColor, "_pulseColor", PropertyKind::Color},
        {Pass::outlineColor, "_outlineColor", PropertyKind::Color},
        {Pass::outlineThickness, "_outlineThickness", PropertyKind::Float},
        {Pass::outlineAlpha, "_outlineAlpha", PropertyKind::Float},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.id, Shader::PropertyToID(c.name)) << c.name;
        // Both variants must declare each property with the same kind, because a fade swaps the
        // shader on a live material and its values have to keep their meaning on the other side.
        for (const Shader* s : {TarvoShaderUtilities::opaqueShader(), TarvoShaderUtilities::transparentShader()}) {
            const ShaderPropertyDecl* d = s->FindProperty(c.id);
            ASSERT_NE(d, nullptr) << c.name << " on " << s->name();
            EXPECT_EQ(d->kind, c.kind) << c.name;
        }
    }
    // These two are checked as identifiers only; nothing here asks the toon shaders to declare
    // them.
    EXPECT_EQ(TarvoShaderUtilities::StandardKeywords::baseMap, Shader::PropertyToID("_BaseMap"));
    EXPECT_EQ(TarvoShaderUtilities::StandardKeywords::baseColor, Shader::PropertyToID("_BaseColor"));
}

TEST(TarvoShaderUtilitiesTest, SetTarvoShaderChangesOnlyTheShader) {
    Material* m = Material::Create(TarvoShaderUtilities::opaqueShader(), "m");
    // The queue and alpha are set to unusual values first, so a swap that reset either of them
    // would show.
    m->SetRenderQueue(2100);
    m->SetFloat(Toon::alpha, 0.4f);
    TarvoExtensions::SetTarvoShader(m, TarvoShaderType::Opaque);
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::opaqueShader());
    EXPECT_EQ(m->renderQueue(), 2100);
    TarvoExtensions::SetTarvoShader(m, TarvoShaderType::Transparent);
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_EQ(m->renderQueue(), 2100);
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 0.4f);
    // 7 is outside the enum's named values. The material keeps the shader it had, here the
    // transparent one from the call before.
    TarvoExtensions::SetTarvoShader(m, static_cast<TarvoShaderType>(7));
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::transparentShader());
    Material::Destroy(m);
}

// Gives each fade test a running engine with a GameManager, which the fades run on, and a renderer
// whose opaque material stands for one shared with other renderers. A fade must work on its own
// copy and leave that one alone.
class FadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        manager = w.CreateObject("Managers")->AddComponent<GameManager>();
        GameObject* o = w.CreateObject("Faded");
        renderer = o->AddComponent<MeshRenderer>();
        shared = Material::Create(TarvoShaderUtilities::opaqueShader(), "shared");
        renderer->sharedMaterial = Ref<Material>(shared);
        w.EndBuild();
        // One frame passes before the test body, so the new objects have started when a fade
        // begins.
        t.Frames(1, kDt);
    }
    // Runs before the fixture's members are destroyed, so the engine still exists when the
    // hand-made material goes.
    void TearDown() override { Material::Destroy(shared); }

    // Declared before the engine and therefore destroyed after it, which keeps the scene files on
    // disk for as long as the engine lives.
    testing::TempDir dir;
    testing::TestEngine t;
    GameManager* manager = nullptr;
    MeshRenderer* renderer = nullptr;
    Material* shared = nullptr;
};

TEST_F(FadeTest, FadeOutIsLinearStaysTransparentAndCallsBackAFrameLater) {
    std::vector<RendererComponent*> calls;
    TarvoExtensions::Fade(renderer, 0.0f, 0.5f, [&](RendererComponent* r) { calls.push_back(r); });
    // Read after the call, since Fade has by then replaced the renderer's material with the copy.
    Material* m = renderer->sharedMaterial.get();
    ASSERT_NE(m, shared);  // a private copy
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 1.0f);  // the first step writes `from`
    std::vector<float> alphas;
    for (int i = 0; i < 8; ++i) {
        t.Frames(1, kDt);
        alphas.push_back(m->GetFloat(Toon::alpha));
        EXPECT_TRUE(calls.empty()) << "frame " << i;
    }
    // 0.5 s over 8 frames lowers alpha by 0.125 a frame, from 1 to 0. Each value is an exact
    // float, so plain equality holds.
    EXPECT_EQ(alphas, (std::vector<float>{0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f}));
    t.Frames(1, kDt);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], renderer);
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::transparentShader());
    EXPECT_EQ(shared->shader(), TarvoShaderUtilities::opaqueShader());
    // Further frames show that the callback runs once and is not repeated.
    t.Frames(3, kDt);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(FadeTest, FadeUpToOneEndsOpaque) {
    renderer->material()->SetFloat(Toon::alpha, 0.0f);
    TarvoExtensions::Fade(renderer, 1.0f, 0.25f);
    Material* m = renderer->sharedMaterial.get();
    // The fade takes 0.25 / 0.0625 = 4 frames. The loop looks after 0, 1 and 2 of them and finds
    // the transparent variant; the opaque one is expected only once the fourth has written alpha
    // 1.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m->shader(), TarvoShaderUtilities::transparentShader()) << i;
        t.Frames(1, kDt);
    }
    t.Frames(1, kDt);
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 1.0f);
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::opaqueShader());
}

// With no duration the end alpha and the shader are in place when Fade returns, but the callback
// still waits for the next frame. A caller can't count on it having run inside the call.
TEST_F(FadeTest, ZeroDurationWritesTheEndAtOnce) {
    int called = 0;
    TarvoExtensions::Fade(renderer, 1.0f, 0.0f, [&](RendererComponent*) { ++called; });
    Material* m = renderer->sharedMaterial.get();
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 1.0f);
    EXPECT_EQ(m->shader(), TarvoShaderUtilities::opaqueShader());
    EXPECT_EQ(called, 0);
    t.Frames(1, kDt);
    EXPECT_EQ(called, 1);
}

TEST_F(FadeTest, TheFadeBelongsToTheGameManagerAndSurvivesDeactivation) {
    TarvoExtensions::Fade(renderer, 0.0f, 0.25f);
    Material* m = renderer->sharedMaterial.get();
    // The fade's steps run on the manager, so switching off the renderer's object doesn't pause
    // them: 2 of 4 frames bring alpha to 0.5.
    renderer->gameObject().SetActive(false);
    t.Frames(2, kDt);
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 0.5f);
    // Ending the level (destroying the manager) stops it where it is.
    t.world().Destroy(&manager->gameObject());
    // Carries out the destroy now, so no further fade step gets in before the manager is gone.
    t.world().ProcessDestroys();
    // Two more frames would have finished the fade, so three are enough to tell a stopped fade
    // from a slow one.
    t.Frames(3, kDt);
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 0.5f);
}

TEST_F(FadeTest, FadeOutAndDestroyRemovesTheObjectAndItsPrivateMaterial) {
    // This reference doesn't keep the object alive; it turns false once the object is destroyed,
    // which is how the test sees it go.
    Ref<GameObject> object(&renderer->gameObject());
    // Counted before the fade makes its copy, so the copy accounts for the one extra material and
    // the count must return to this number.
    std::size_t materialsBefore = Material::LiveCount();
    TarvoExtensions::FadeOutAndDestroy(renderer, 0.25f);
    Ref<Material> copy(renderer->sharedMaterial.get());
    EXPECT_EQ(Material::LiveCount(), materialsBefore + 1);
    t.Frames(4, kDt);  // the last write
    EXPECT_TRUE(object);
    EXPECT_TRUE(copy);
    t.Frames(1, kDt);  // the callback, then the end-of-frame destroy
    EXPECT_FALSE(object);
    EXPECT_FALSE(copy);
    EXPECT_EQ(Material::LiveCount(), materialsBefore);
    // Only the copy goes with the object. The shared material has to survive, as TearDown destroys
    // it itself.
    EXPECT_TRUE(shared->IsLive());
}

TEST_F(FadeTest, SeveralFadesOnOneRendererEachWriteEveryFrame) {
    TarvoExtensions::Fade(renderer, 0.0f, 0.5f);
    TarvoExtensions::Fade(renderer, 1.0f, 0.5f);
    Material* m = renderer->sharedMaterial.get();
    // Both share the private copy; the later one writes last in each frame.
    t.Frames(1, kDt);
    // The first fade alone would leave 0.875 here; the second writes 1 over it.
    EXPECT_FLOAT_EQ(m->GetFloat(Toon::alpha), 1.0f);
    // Starting a second fade doesn't cancel the first: both routines are still running.
    EXPECT_EQ(t.world().routines().Count(), 2u);
}

}  // namespace
}  // namespace wobble
