// Level 1 is the tutorial: it is won by doing what its prompts say, and not
// by holding right; each prompt is up where its action is needed (the down
// prompt as the jelly squeezes through the crack, the up prompt as it
// stretches to the key); the key camera frames both the key and the locked
// gate in the middle of its shot; and a player who follows the route clears
// it in well under half a minute.
#include <gtest/gtest.h>

#include <string>

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/transform.h"
#include "engine/math/random.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/level/finish_gate_manager.h"
#include "game/level/key_controller.h"
#include "game/level/tutorial_manager.h"
#include "game/player/player_controller.h"
#include "game/testtools/route_bot.h"
#include "tests/game/testtools/game_levels.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

constexpr int kTutorial = 1;
constexpr int kWidth = 540, kHeight = 960;
// The counters and the level label cover the top of the screen.
constexpr float kOverlayTop = 0.8f * kHeight;

class TutorialLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        t = testing::MakeEngine(testing::GameDataDir(), "", kWidth, kHeight);
        t.world().random().Seed(0x5eed);
        std::string err;
        ASSERT_TRUE(t.engine->Boot(kTutorial, err)) << err;
        t.Frames(1);
        tutorial = t.world().FindComponents<TutorialManager>().front();
        ASSERT_NE(tutorial, nullptr);
    }
    Vec3 Jelly() const { return PlayerController::instance->transform().position(); }
    // Where a world point shows on the screen, through the rendering camera.
    Vec3 OnScreen(const Vec3& p) {
        Camera* cam = t.engine->cameraBrain().MainCamera();
        return cam != nullptr ? cam->WorldToScreenPoint(p, kWidth, kHeight) : Vec3{-1, -1, -1};
    }
    static bool Framed(const Vec3& s) {
        return s.z > 0.0f && s.x > 0.05f * kWidth && s.x < 0.95f * kWidth && s.y > 0.05f * kHeight && s.y < kOverlayTop;
    }

    testing::TestEngine t;
    TutorialManager* tutorial = nullptr;
};

TEST_F(TutorialLevelTest, HoldingRightDoesNotWinIt) {
    t.Frames(70);
    t.platform->Press(1, {270, 480});
    t.Frames(1);
    t.platform->Release(1);
    t.Frames(2);
    ASSERT_TRUE(GameManager::instance->isLevelActive);
    const float range = JoystickManager::instance->stickRange * kWidth;
    t.platform->Press(0, {270, 300});
    t.Frames(1);
    t.platform->Move(0, Vec2{270, 300} + Vec2{1, 0} * range);
    float furthest = 0.0f;
    for (int f = 0; f < 60 * 60 && !GameManager::instance->hasEnded(); ++f) {
        t.Frames(1);
        furthest = std::fmax(furthest, Jelly().x);
    }
    EXPECT_FALSE(GameManager::instance->hasEnded()) << "a minute of holding right ended the level";
    EXPECT_GT(furthest, 10.0f) << "the stick did not roll the jelly";
    EXPECT_GT(Jelly().y, -0.5f) << "holding right took the jelly down through the crack";
}

TEST_F(TutorialLevelTest, PromptsStandWhereTheirActionsAreAndTheKeyShotFramesKeyAndGate) {
    RouteBot bot(t.world(), *t.platform);
    KeyController* key = t.world().FindComponents<KeyController>().front();
    const Vec3 keyAt = key->transform().position();
    const Vec3 gateAt = FinishGateManager::instance->transform().position() + Vec3{0, 1.5f, 0};
    const Vec3 lockAt = FinishGateManager::instance->lockMesh->transform().position();
    bool wasUp = true, squeezedWithPrompt = false, squeezed = false;
    bool reachedWithPrompt = false, reached = false;
    int shotFrames = -1;
    bool framedKey = false, framedGate = false, framedLock = false;
    float downAtSqueeze = -1.0f, upAtKey = -1.0f;
    for (int f = 0; f < 60 * 40 && bot.levelsWon() == 0 && bot.levelsLost() == 0 && !bot.stuck(); ++f) {
        bot.Drive();
        t.Frames(1);
        const Vec3 p = Jelly();
        // The squeeze: the jelly drops below the upper floor.
        if (wasUp && p.y < -0.3f && !squeezed) {
            squeezed = true;
            downAtSqueeze = tutorial->downCanvas->alpha;
            squeezedWithPrompt = downAtSqueeze > 0.5f;
        }
        wasUp = p.y > -0.3f;
        // The stretch: the key is taken.
        if (!reached && FinishGateManager::instance->registeredKeys.empty()) {
            reached = true;
            upAtKey = tutorial->upCanvas->alpha;
            reachedWithPrompt = upAtKey > 0.5f;
        }
        // The middle of the key shot (2.5 s): the view has blended to the key camera.
        if (shotFrames < 0 && tutorial->keyCam->priority > 50) shotFrames = 0;
        if (shotFrames >= 0 && ++shotFrames == 75) {
            framedKey = Framed(OnScreen(keyAt));
            framedGate = Framed(OnScreen(gateAt));
            framedLock = Framed(OnScreen(lockAt));
        }
    }
    ASSERT_EQ(bot.levelsWon(), 1) << bot.stuckReason();
    EXPECT_LT(bot.lastPlaySeconds(), 30.0) << "the tutorial takes too long";
    EXPECT_EQ(PlayerController::instance->health, 3) << "the tutorial hurt";
    ASSERT_TRUE(squeezed);
    EXPECT_TRUE(squeezedWithPrompt) << "the down prompt was at " << downAtSqueeze << " as the jelly squeezed through";
    ASSERT_TRUE(reached);
    EXPECT_TRUE(reachedWithPrompt) << "the up prompt was at " << upAtKey << " as the jelly stretched to the key";
    ASSERT_GE(shotFrames, 75) << "the key camera never cut in";
    EXPECT_TRUE(framedKey) << "the key is not in the key shot";
    EXPECT_TRUE(framedGate) << "the gate is not in the key shot";
    EXPECT_TRUE(framedLock) << "the gate's lock is not in the key shot";
}

}  // namespace
}  // namespace wobble
