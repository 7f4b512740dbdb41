// The jelly is never lost behind the level: a renderer marked seeThrough is
// drawn as a silhouette wherever something stands in front of it. Measured
// from the drawn frame: the renderer counts, in the frame's own depth, how
// much of the see-through items is hidden, and the frame drawn with the
// silhouette pass is compared with the same frame drawn without it. In a
// small scene: half hidden reads as half, the hidden half shows the
// silhouette and nothing else changes, pieces lying on the body (the face)
// hide nothing. Along every level's route and in random play: whenever more
// than a quarter of the jelly is hidden, its silhouette shows over most of
// the hidden part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/math/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/shader_globals.h"
#include "game/core/game_manager.h"
#include "game/testtools/random_fingers.h"
#include "game/testtools/route_bot.h"
#include "tests/display/display_fixture.h"
#include "tests/game/testtools/game_levels.h"

#ifndef WOBBLE_SCREENS_DIR
#define WOBBLE_SCREENS_DIR "screens"
#endif

namespace wobble {
namespace {

// Pixels that the silhouette pass changed: the frame with it against the frame without it.
int ChangedPixels(const ImageRgba8& with, const ImageRgba8& without, int tolerance = 24) {
    int changed = 0;
    for (int y = 0; y < with.height; ++y) {
        for (int x = 0; x < with.width; ++x) {
            changed += testing::Near(testing::At(with, x, y), testing::At(without, x, y), tolerance) ? 0 : 1;
        }
    }
    return changed;
}

class SeeThroughTest : public ::testing::Test {
protected:
    static constexpr int kW = 90, kH = 160;
    void SetUp() override {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        ShaderGlobals::Clear();
        ShaderGlobals::SetFloat("_tarvoAmbiance_linearFogStart", 1000.0f);
        ShaderGlobals::SetFloat("_tarvoAmbiance_verticalFogStartHeight", -1000.0f);
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path(), "", kW, kH);
        gl = testing::InstallRenderer(*t.engine);
        gl->MeasureSeeThrough(true);
        GameObject* camObj = t.world().CreateObject("Camera");
        camObj->transform().SetPosition({0, 0, -10});
        camObj->AddComponent<Camera>()->fieldOfView = 60.0f;
        body = NewMaterial({0.2f, 0.9f, 0.3f, 1});
        wall = NewMaterial({0.3f, 0.4f, 0.9f, 1});
    }
    void TearDown() override {
        for (Material* m : made) Material::Destroy(m);
        ShaderGlobals::Clear();
    }
    Material* NewMaterial(Rgba tint) {
        made.push_back(Material::Create(Shader::Find("Shader Graphs/Toon-v5"), "m"));
        made.back()->SetColor(Shader::PropertyToID("_tint"), tint);
        made.back()->SetColor(Shader::PropertyToID("_outlineColor"), {0.05f, 0.2f, 0.1f, 1});
        return made.back();
    }
    MeshRenderer* Object(const char* mesh, Material* m, Vec3 pos, Vec3 scale) {
        GameObject* o = t.world().CreateObject(mesh);
        o->transform().SetPosition(pos);
        o->transform().SetLocalScale(scale);
        o->AddComponent<MeshFilter>()->mesh = BuiltinMesh(mesh);
        auto* r = o->AddComponent<MeshRenderer>();
        r->sharedMaterial = Ref<Material>(m);
        r->drawOutline = false;
        return r;
    }
    ImageRgba8 Draw(bool pass) {
        gl->SetSeeThroughPass(pass);
        t.Frames(1);
        ImageRgba8 img;
        EXPECT_TRUE(gl->ReadPixels(img));
        return img;
    }
    float HiddenShare() const {
        const RenderStats& s = gl->lastFrameStats();
        return s.seeThroughSamples > 0 ? static_cast<float>(s.seeThroughHidden) / static_cast<float>(s.seeThroughSamples) : -1.0f;
    }

    testing::TempDir dir;
    testing::TestEngine t;
    GlRenderer* gl = nullptr;
    Material* body = nullptr;
    Material* wall = nullptr;
    std::vector<Material*> made;
};

TEST_F(SeeThroughTest, TheHiddenHalfShowsTheSilhouetteAndNothingElseChanges) {
    MeshRenderer* jelly = Object("Sphere", body, {0, 0, 0}, {3, 3, 3});
    jelly->seeThrough = true;
    // A wall in front of the sphere's left half, reaching well past it up and down.
    Object("Box", wall, {-2.5f, 0, -3}, {5, 8, 0.5f});
    const ImageRgba8 with = Draw(true);
    const float share = HiddenShare();
    EXPECT_GT(share, 0.4f);
    EXPECT_LT(share, 0.6f);
    const ImageRgba8 without = Draw(false);
    const long long hidden = gl->lastFrameStats().seeThroughHidden;
    ASSERT_GT(hidden, 50);
    const int changed = ChangedPixels(with, without);
    EXPECT_GT(changed, hidden * 8 / 10) << "the silhouette shows on " << changed << " of " << hidden << " hidden pixels";
    EXPECT_LE(changed, hidden + 2);
    // On the wall left of the sphere, and on the sphere's own visible half, nothing changed.
    EXPECT_TRUE(testing::Near(testing::At(with, 8, kH / 2), testing::At(without, 8, kH / 2), 0));
    EXPECT_TRUE(testing::Near(testing::At(with, kW / 2 + 8, kH / 2), testing::At(without, kW / 2 + 8, kH / 2), 0));
    // Where the sphere hides behind the wall the pixel is the body's green, not the wall's blue.
    const testing::Pixel behind = testing::At(with, kW / 2 - 6, kH / 2);
    const testing::Pixel plain = testing::At(without, kW / 2 - 6, kH / 2);
    EXPECT_GT(behind.g - behind.b, plain.g - plain.b + 40);
}

TEST_F(SeeThroughTest, InPlainSightNothingIsHiddenAndTheFrameIsUnchanged) {
    MeshRenderer* jelly = Object("Sphere", body, {0, 0, 0}, {3, 3, 3});
    jelly->seeThrough = true;
    // Behind it, and to the side: neither hides it.
    Object("Box", wall, {0, 0, 3}, {8, 8, 0.5f});
    Object("Box", wall, {3.5f, 0, -3}, {1, 1, 1});
    const ImageRgba8 with = Draw(true);
    EXPECT_EQ(gl->lastFrameStats().seeThroughHidden, 0);
    EXPECT_GT(gl->lastFrameStats().seeThroughSamples, 500);
    EXPECT_EQ(ChangedPixels(with, Draw(false), 0), 0);
    // Unmarked, the renderer draws no silhouette and counts nothing.
    jelly->seeThrough = false;
    Draw(true);
    EXPECT_EQ(gl->lastFrameStats().seeThroughSamples, -1);
}

TEST_F(SeeThroughTest, PiecesLyingOnTheBodyHideNothingButATrueCoverDoes) {
    MeshRenderer* jelly = Object("Box", body, {0, 0, 0}, {3, 3, 3});
    jelly->seeThrough = true;
    // A face piece a few millimetres proud of the front face.
    Object("Box", wall, {0, 0, -1.51f}, {1.2f, 1.2f, 0.01f});
    Draw(true);
    EXPECT_EQ(gl->lastFrameStats().seeThroughHidden, 0);
    // The same piece half a unit out is a cover.
    Object("Box", wall, {0, 0, -2.0f}, {1.2f, 1.2f, 0.01f});
    Draw(true);
    EXPECT_GT(HiddenShare(), 0.1f);
}

// The game's levels, drawn small: a 9:16 screen of 360 x 640.
constexpr int kLevelW = 360, kLevelH = 640;
constexpr float kMostHidden = 0.25f;
// Every this many frames the frame is drawn and measured, and the seconds of
// random play after the route.
constexpr int kEvery = 10;
constexpr int kRandomSeconds = 15;
#if defined(WOBBLE_SANITIZED)
// Under the sanitizers, whose slow frames would stretch the suite past its
// time, only the levels whose scenery hid the jelly worst play (the normal
// build plays them all).
bool PlayedUnderSanitizers(int level) { return level == 1 || level == 11; }
#endif

struct Sight {
    int frames = 0;        // measured frames with the jelly on screen
    int covered = 0;       // of them, frames with more than a quarter hidden
    float worst = 0.0f;    // the largest share hidden
};

class JellyInSightTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        gl = std::make_unique<GlRenderer>();
        std::string error;
        ASSERT_TRUE(gl->Init(error)) << error;
        gl->MeasureSeeThrough(true);
        // The level's own picture: the joystick under a random finger is not the level.
        gl->SetOverlayPass(false);
    }
    // Draws the frame (the engine itself draws nothing) and checks it.
    void Look(World& world, int frame, const char* how) {
        gl->SetSeeThroughPass(true);
        gl->Render(world);
        const RenderStats& s = gl->lastFrameStats();
        if (s.seeThroughSamples <= 0) return;
        ++sight.frames;
        const float share = static_cast<float>(s.seeThroughHidden) / static_cast<float>(s.seeThroughSamples);
        sight.worst = std::max(sight.worst, share);
        if (share <= kMostHidden) return;
        ++sight.covered;
        const long long hidden = s.seeThroughHidden;
        ImageRgba8 with, without;
        ASSERT_TRUE(gl->ReadPixels(with));
        gl->SetSeeThroughPass(false);
        gl->Render(world);
        ASSERT_TRUE(gl->ReadPixels(without));
        const int changed = ChangedPixels(with, without);
        if (changed < hidden / 2) {
            // The two frames, for a person to look at.
            std::filesystem::create_directories(WOBBLE_SCREENS_DIR);
            const std::string stem = std::string(WOBBLE_SCREENS_DIR) + "/hidden_level" + std::to_string(GetParam()) + "_" + std::to_string(frame);
            WritePngFile(stem + "_with.png", with);
            WritePngFile(stem + "_without.png", without);
        }
        EXPECT_GE(changed, hidden / 2) << "level " << GetParam() << " (" << how << "), frame " << frame << ": "
                                       << static_cast<int>(share * 100.0f) << " % of the jelly is hidden and its silhouette shows on "
                                       << changed << " of " << hidden << " hidden pixels";
    }

    std::unique_ptr<GlRenderer> gl;
    Sight sight;
};

TEST_P(JellyInSightTest, AlongTheRouteAndInRandomPlayAHiddenJellyShowsItsSilhouette) {
    const int level = GetParam();
#if defined(WOBBLE_SANITIZED)
    if (!PlayedUnderSanitizers(level)) GTEST_SKIP() << "played in the normal build";
#endif
    {
        auto t = testing::MakeEngine(testing::GameDataDir(), "", kLevelW, kLevelH);
        t.world().random().Seed(0x5eed);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(level, err)) << err;
        RouteBot bot(t.world(), *t.platform);
        for (int f = 0; f < 60 * 150 && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++f) {
            bot.Drive();
            t.Frames(1);
            if (f % kEvery == 0) Look(t.world(), f, "route");
            if (HasFatalFailure() || HasFailure()) return;
        }
        EXPECT_EQ(bot.levelsWon(), 1) << bot.stuckReason();
    }
    {
        auto t = testing::MakeEngine(testing::GameDataDir(), "", kLevelW, kLevelH);
        t.world().random().Seed(0x5eed + static_cast<std::uint64_t>(level));
        std::string err;
        ASSERT_TRUE(t.engine->Boot(level, err)) << err;
        RandomFingers fingers(*t.platform, 977u * static_cast<std::uint64_t>(level));
        for (int f = 0; f < 60 * kRandomSeconds; ++f) {
            fingers.Drive();
            t.Frames(1);
            if (f % kEvery == 0) Look(t.world(), f, "random play");
            if (HasFailure()) return;
        }
    }
    // The jelly was on screen and measured, not missed.
    EXPECT_GT(sight.frames, 20) << "level " << level;
    RecordProperty("worstHiddenPercent", static_cast<int>(sight.worst * 100.0f));
    RecordProperty("framesOverAQuarter", sight.covered);
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, JellyInSightTest, ::testing::Range(1, testing::GameSceneCount()));

}  // namespace
}  // namespace wobble
