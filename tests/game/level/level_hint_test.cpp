// LevelHint: its prompt shows once, when the player comes near during play,
// and goes for good once the player has passed or left it.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/ui/panel_group.h"
#include "game/level/level_hint.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class LevelHintTest : public ::testing::Test {
protected:
    void SetUp() override {
        level.Build();
        World& w = level.world();
        w.BeginBuild();
        panel = w.CreateObject("HintPanel")->AddComponent<PanelGroup>();
        panel->alpha = 0.7f;  // the start phase hides it whatever was authored
        GameObject* obj = w.CreateObject("Hint");
        obj->transform().SetPosition(kAt);
        hint = obj->AddComponent<LevelHint>();
        hint->hintCanvas = panel;
        hint->showDistance = 3.0f;
        hint->passDistance = 1.5f;
        hint->hideDistance = 8.0f;
        w.EndBuild();
        level.PutPlayer({0, 0, 0});
        level.Frames(1);
    }
    void Go(Vec3 at, float seconds = 1.2f) {
        level.PutPlayer(at);
        level.RunSeconds(seconds);
    }

    static constexpr Vec3 kAt{10, 0, 0};
    testing::LevelRig level;
    PanelGroup* panel = nullptr;
    LevelHint* hint = nullptr;
};

TEST_F(LevelHintTest, ShowsNearTheHintOnlyWhileALevelIsPlayed) {
    EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
    Go({8.5f, 0, 0});  // near, but on the start screen
    EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
    level.StartLevel();
    Go({5, 0, 0});  // further than showDistance
    EXPECT_FLOAT_EQ(panel->alpha, 0.0f);
    EXPECT_EQ(hint->state(), LevelHint::State::Waiting);
    Go({8, 0, 0});
    EXPECT_NEAR(panel->alpha, 1.0f, 1e-3f);
    Go({11, 0, 0});  // at the piece, not past it yet
    EXPECT_NEAR(panel->alpha, 1.0f, 1e-3f);
}

struct Leave {
    const char* how;
    Vec3 to;
};

TEST_F(LevelHintTest, GoesForGoodWhenPassedOrLeft) {
    for (const Leave& leave : {Leave{"past it to the right", {11.6f, 0, 0}}, Leave{"far back to the left", {1.5f, 0, 0}},
                               Leave{"far above", {10, 8.5f, 0}}}) {
        SetUp();
        level.StartLevel();
        Go({9, 0, 0});
        ASSERT_NEAR(panel->alpha, 1.0f, 1e-3f) << leave.how;
        Go(leave.to);
        EXPECT_NEAR(panel->alpha, 0.0f, 1e-3f) << leave.how;
        EXPECT_EQ(hint->state(), LevelHint::State::Done) << leave.how;
        Go({9.5f, 0, 0});  // back at the piece: it does not come again
        EXPECT_NEAR(panel->alpha, 0.0f, 1e-3f) << leave.how;
    }
}

TEST_F(LevelHintTest, GoesWhenTheLevelEnds) {
    level.StartLevel();
    Go({9, 0, 0});
    ASSERT_NEAR(panel->alpha, 1.0f, 1e-3f);
    level.rig.gm->EndGame(true);
    level.RunSeconds(1.2f);
    EXPECT_NEAR(panel->alpha, 0.0f, 1e-3f);
}

}  // namespace
}  // namespace wobble
