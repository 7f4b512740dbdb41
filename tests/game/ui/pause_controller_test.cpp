// The pause: the game's clock and its sounds stop while the pause menu is up,
// and play resumes exactly where it stood (the same world as a game that
// never paused); leaving the game pauses a running level; a scene that goes
// while paused leaves the clock running for the next.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/softbody/softbody_actor.h"
#include "engine/ui/button.h"
#include "engine/ui/panel_group.h"
#include "game/player/player_controller.h"
#include "game/testtools/route_bot.h"
#include "game/ui/pause_controller.h"
#include "tests/game/ui/overlay_rig.h"

namespace wobble {
namespace {

// The player on a floor, with the level's managers and overlay.
std::string Course() {
    return R"({"prefab": "camera_rig", "id": "cameras"},
              {"prefab": "level_ground", "name": "Floor", "transform": {"position": [20, 0, 0], "scale": [60, 1, 4]}},
              {"prefab": "player", "id": "playerRig", "transform": {"position": [0, 0.55, 0]}})";
}

// One game: booted, started, a finger steering right.
struct Game {
    testing::OverlayRig rig;
    void Start() {
        rig.Write(2, "[]", Course());
        rig.Boot(1);
        rig.Seconds(1.2f);
        rig.gm().StartGame();
        rig.t.platform->Press(0, {270, 300});
        rig.Frames(2);
        rig.t.platform->Move(0, {340, 310});
    }
    std::vector<Vec3> Particles() {
        std::vector<Vec3> out;
        SoftBodyActor& body = *PlayerController::instance->softbody;
        for (int i = 0; i < body.particleCount(); ++i) out.push_back(body.ParticlePosition(i));
        return out;
    }
    std::vector<Vec3> Velocities() {
        std::vector<Vec3> out;
        SoftBodyActor& body = *PlayerController::instance->softbody;
        for (int i = 0; i < body.particleCount(); ++i) out.push_back(body.ParticleVelocity(i));
        return out;
    }
    // Every object's local pose, bit for bit, in hierarchy order; but for the
    // jelly's bob, which the movement animator eases while the game is paused
    // (its frame delta counts as a thousandth of a second then).
    std::vector<std::string> Poses() {
        std::vector<std::string> out;
        const Transform* stages = rig.Find("Stages") ? &rig.Find("Stages")->transform() : nullptr;
        rig.world().ForEachObject([&](GameObject& o) {
            if (stages != nullptr && (&o.transform() == stages || o.transform().IsChildOf(stages))) return;
            const Vec3 p = o.transform().localPosition();
            const Quat q = o.transform().localRotation();
            const Vec3 s = o.transform().localScale();
            const float v[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
            std::string line = o.name;
            for (float f : v) {
                std::uint32_t b = 0;
                std::memcpy(&b, &f, sizeof b);
                line += " " + std::to_string(b);
            }
            out.push_back(line + (o.activeSelf() ? " on" : " off"));
        });
        return out;
    }
    PauseController& pause() { return *PauseController::instance; }
    Button& ButtonAt(const std::string& path) { return *rig.At(path).GetComponent<Button>(); }
};

TEST(PauseTest, PauseStopsTheClockAndTheSoundsAndResumesExactly) {
    // A game that never pauses, 130 frames of play (one game at a time: the
    // managers' slots are the program's).
    std::vector<Vec3> straightParticles, straightVelocities;
    std::vector<std::string> straightPoses;
    double straightTime = 0.0;
    {
        Game straight;
        straight.Start();
        straight.rig.Frames(130);
        straightParticles = straight.Particles();
        straightVelocities = straight.Velocities();
        straightPoses = straight.Poses();
        straightTime = straight.rig.world().time().preciseTime;
    }
    // The same play with three seconds of pause after 40 frames.
    Game paused;
    paused.Start();
    paused.rig.Frames(40);
    // The pause button, as a tap would run it.
    paused.ButtonAt("GamePanel/PauseButton").Tap();
    ASSERT_TRUE(paused.pause().paused());
    const Time before = paused.rig.world().time();
    const std::vector<Vec3> still = paused.Particles();
    AudioSystem& audio = paused.rig.t.engine->audio();
    EXPECT_TRUE(audio.paused());
    const std::size_t playedBefore = audio.totalPlayed();
    // In the pause menu, the finger still down: nothing of the game moves.
    paused.rig.Frames(180);
    const Time& during = paused.rig.world().time();
    EXPECT_EQ(during.preciseTime, before.preciseTime);
    EXPECT_EQ(during.physicsStepCount, before.physicsStepCount);
    EXPECT_EQ(during.preciseFixedTime, before.preciseFixedTime);
    EXPECT_EQ(paused.Particles(), still);
    EXPECT_EQ(audio.totalPlayed(), playedBefore);
    EXPECT_TRUE(audio.paused());
    // The menu itself came up on wall-clock time and takes presses.
    PanelGroup& menu = *paused.rig.At("PauseMenu").GetComponent<PanelGroup>();
    EXPECT_EQ(menu.alpha, 1.0f);
    EXPECT_TRUE(menu.receivesPresses);

    paused.ButtonAt("PauseMenu/Card/ResumeButton").Tap();
    EXPECT_FALSE(paused.pause().paused());
    EXPECT_FALSE(audio.paused());
    EXPECT_EQ(paused.rig.world().time().timeScale, 1.0f);
    // After as much play again, the paused game is where the one that never
    // paused is, to the bit: the body, the clock and every object of the level.
    paused.rig.Frames(90);
    EXPECT_EQ(paused.Particles(), straightParticles);
    EXPECT_EQ(paused.Velocities(), straightVelocities);
    EXPECT_EQ(paused.rig.world().time().preciseTime, straightTime);
    EXPECT_EQ(paused.Poses(), straightPoses);
    EXPECT_EQ(menu.alpha, 0.0f);
    EXPECT_FALSE(menu.receivesPresses);
}

TEST(PauseTest, OnlyARunningLevelPauses) {
    Game g;
    g.rig.Write(2, "[]", Course());
    g.rig.Boot(1);
    g.rig.Seconds(1.2f);
    g.pause().Pause();  // the start screen: nothing to pause
    EXPECT_FALSE(g.pause().paused());
    g.rig.gm().StartGame();
    g.rig.Frames(2);
    g.rig.gm().EndGame(true);
    g.pause().Pause();  // the success screen
    EXPECT_FALSE(g.pause().paused());
    EXPECT_EQ(g.rig.world().time().timeScale, 1.0f);
}

TEST(PauseTest, LeavingTheGamePausesARunningLevel) {
    Game g;
    g.Start();
    g.rig.Frames(10);
    HeadlessPlatform& platform = *g.rig.t.platform;
    platform.NoteFocusLost();  // the window loses the focus, the page is hidden
    g.rig.Frames(1);
    EXPECT_TRUE(g.pause().paused());
    EXPECT_EQ(g.rig.world().time().timeScale, 0.0f);
    // Coming back, the game waits in its pause menu for the player.
    g.rig.Frames(30);
    EXPECT_TRUE(g.pause().paused());
    g.ButtonAt("PauseMenu/Card/ResumeButton").Tap();
    g.rig.Frames(5);
    EXPECT_FALSE(g.pause().paused());
    platform.NoteFocusLost();
    g.rig.Frames(1);
    EXPECT_TRUE(g.pause().paused());
    g.pause().Resume();
    // A leave before the level started is forgotten, not kept for later.
    g.rig.gm().RestartStage();
    g.rig.Frames(1);
    platform.NoteFocusLost();
    g.rig.Seconds(1.2f);
    g.rig.gm().StartGame();
    g.rig.Frames(10);
    EXPECT_FALSE(g.pause().paused());
    // The level designer's window plays on beside the editor of its level.
    g.rig.world().SetRunningInEditor(true);
    platform.NoteFocusLost();
    g.rig.Frames(2);
    EXPECT_FALSE(g.pause().paused());
}

TEST(PauseTest, ASceneLeftWhilePausedHandsTheClockAndTheSoundsBack) {
    Game g;
    g.Start();
    g.rig.Frames(10);
    g.pause().Pause();
    ASSERT_EQ(g.rig.world().time().timeScale, 0.0f);
    g.rig.world().LoadScene(1);  // the editor's hot reload does this
    g.rig.Frames(1);
    EXPECT_FALSE(PauseController::IsPaused());
    EXPECT_EQ(g.rig.world().time().timeScale, 1.0f);
    EXPECT_FALSE(g.rig.t.engine->audio().paused());
    // And the restart of the pause menu does too.
    g.rig.Seconds(1.2f);
    g.rig.gm().StartGame();
    g.rig.Frames(5);
    g.pause().Pause();
    g.ButtonAt("PauseMenu/Card/RestartButton").Tap();
    g.rig.Frames(1);
    EXPECT_FALSE(g.rig.gm().isLevelActive);
    EXPECT_EQ(g.rig.world().time().timeScale, 1.0f);
    EXPECT_FALSE(g.rig.t.engine->audio().paused());
}

TEST(PauseTest, TheRouteBotComesBackFromAPauseAndPlaysOn) {
    // A page that loses the focus while the bot plays (a browser test, a
    // second tab): the bot taps resume, as a player coming back would.
    testing::OverlayRig rig;
    rig.Write(2, "[]", Course() + R"(, {"name": "Route", "components": [{"type": "LevelRoute", "clearTime": 10,
        "steps": [{"action": "walk", "target": [15, 0, 0], "tolerance": 0.5, "timeout": 20}]}]})");
    rig.Boot(1);
    RouteBot bot(rig.world(), *rig.t.platform);
    auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            bot.Drive();
            rig.Frames(1);
        }
    };
    drive(150);
    ASSERT_TRUE(rig.gm().isLevelActive);
    const float x = PlayerController::instance->transform().position().x;
    rig.t.platform->NoteFocusLost();
    rig.Frames(1);
    ASSERT_TRUE(PauseController::IsPaused());
    drive(3);
    EXPECT_FALSE(PauseController::IsPaused());
    drive(200);
    EXPECT_GT(PlayerController::instance->transform().position().x, x + 1.0f) << "the walk went on";
    EXPECT_FALSE(bot.stuck()) << bot.stuckReason();
}

}  // namespace
}  // namespace wobble
