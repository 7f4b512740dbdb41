// The game's four screens rendered offscreen from the real level data: the
// start screen, play, the success panel and the fail panel. Each is written
// as a PNG to the screens folder (WOBBLE_SCREENS_DIR) for people to look at,
// and checked for what must be on it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/render/particle_effect.h"
#include "game/core/game_manager.h"
#include "game/input/camera_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/route_bot.h"
#include "tests/display/display_fixture.h"

#ifndef WOBBLE_SCREENS_DIR
#define WOBBLE_SCREENS_DIR "screens"
#endif

namespace wobble {
namespace {

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL";
        t = testing::MakeEngine(std::string(WOBBLE_SOURCE_DIR) + "/data");
        gl = testing::InstallRenderer(*t.engine, 4);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(1, err)) << err;
    }
    ImageRgba8 Shot(const std::string& name) {
        ImageRgba8 img;
        EXPECT_TRUE(gl->ReadPixels(img));
        std::filesystem::create_directories(WOBBLE_SCREENS_DIR);
        EXPECT_TRUE(WritePngFile(std::string(WOBBLE_SCREENS_DIR) + "/" + name + ".png", img));
        return img;
    }
    // A tap in the middle of the screen starts the level.
    void Start() {
        t.Frames(70);
        t.platform->Press(1, {270, 480});
        t.Frames(1);
        t.platform->Release(1);
        t.Frames(1);
        ASSERT_TRUE(GameManager::instance->isLevelActive);
    }
    // Holds a finger pushed to the right for `frames` frames (the joystick shows).
    void PushRight(int frames) {
        t.platform->Press(2, {270, 300});
        t.Frames(2);
        for (int i = 0; i < frames; ++i) {
            t.platform->Move(2, {270.0f + std::min(90.0f, 6.0f * static_cast<float>(i)), 315});
            t.Frames(1);
        }
    }
    // Mean brightness of a band of rows (0..255).
    static float Brightness(const ImageRgba8& img, int y0, int y1) {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; y += 3) {
            for (int x = 0; x < img.width; x += 3) {
                testing::Pixel p = testing::At(img, x, y);
                sum += (p.r + p.g + p.b) / 3.0;
                ++n;
            }
        }
        return static_cast<float>(sum / std::max(n, 1));
    }

    testing::TestEngine t;
    GlRenderer* gl = nullptr;
};

TEST_F(ScreensTest, StartScreen) {
    t.Frames(90);
    ImageRgba8 img = Shot("start");
    // The fader has lifted: a bright sky at the top, blue over red.
    testing::Pixel top = testing::At(img, 270, 930);
    EXPECT_GT(top.b, top.r + 40);
    EXPECT_GT(Brightness(img, 0, 960), 120.0f);
    // The start camera shows the jelly up close.
    EXPECT_EQ(t.engine->cameraBrain().activeCamera(), CameraManager::instance->startCam.get());
    // The level is there, most of it out of this close view and left undrawn.
    const RenderStats& stats = gl->lastFrameStats();
    EXPECT_GT(stats.items + stats.culled, 20);
    EXPECT_GT(stats.items, 5);
    EXPECT_GT(stats.culled, stats.items);
    EXPECT_GT(gl->lastFrameStats().overlayQuads, 5);
}

TEST_F(ScreensTest, Play) {
    Start();
    Vec3 before = PlayerController::instance->transform().position();
    PushRight(80);
    ImageRgba8 img = Shot("play");
    EXPECT_EQ(t.engine->cameraBrain().activeCamera(), CameraManager::instance->gameCam.get());
    EXPECT_GT(PlayerController::instance->transform().position().x, before.x + 0.5f);
    EXPECT_GT(Brightness(img, 0, 960), 120.0f);
}

TEST_F(ScreensTest, SuccessPanel) {
    // Played to the finish gate by the route bot, as a player would.
    RouteBot bot(t.world(), *t.platform);
    ImageRgba8 playing;
    for (int i = 0; i < 4000 && !GameManager::instance->hasEnded(); ++i) {
        bot.Drive();
        t.Frames(1);
    }
    // The view as the level ends, before the panel fades in over it.
    ASSERT_TRUE(gl->ReadPixels(playing));
    if (!GameManager::instance->hasEnded()) {
        // The course could not be finished: the panel is still worth a look.
        ADD_FAILURE() << "the route bot did not finish level 1" << (bot.stuck() ? ": " + bot.stuckReason() : "");
        GameManager::instance->EndGame(true);
    }
    ASSERT_TRUE(GameManager::instance->isLevelSuccessful);
    // No more bot: it would tap continue. Wait for the payout and the bar.
    t.Frames(150);
    ImageRgba8 img = Shot("success");
    // Confetti in the air, and the dim behind the panel.
    int confetti = 0;
    for (ParticleEffect* p : t.world().FindComponents<ParticleEffect>()) confetti += p->particleCount();
    EXPECT_GT(confetti, 40);
    EXPECT_LT(Brightness(img, 300, 700), Brightness(playing, 300, 700) - 30.0f);
}

TEST_F(ScreensTest, FailPanel) {
    Start();
    PushRight(30);
    t.platform->Release(2);
    t.Frames(120);  // the jelly and the camera come to rest: the same place is the same thing
    ImageRgba8 playing;
    ASSERT_TRUE(gl->ReadPixels(playing));
    GameManager::instance->EndGame(false);
    t.Frames(90);
    ImageRgba8 img = Shot("fail");
    // The dark red dim: the level behind goes well down in brightness and
    // turns red against its blue, so the panel reads over any level.
    EXPECT_LT(Brightness(img, 250, 550), 0.5f * Brightness(playing, 250, 550));
    testing::Pixel before = testing::At(playing, 60, 620);
    testing::Pixel after = testing::At(img, 60, 620);
    EXPECT_GT(after.r - after.b, before.r - before.b + 10);
}

}  // namespace
}  // namespace wobble
