// LeverController: each lever is pulled once; every pull opens the one door
// again (the camera cut repeats and the door slides a further 3.5).
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/lever_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

using testing::AngleBetween;

// Fixture with one door at z 0 and two levers at x 5 and 10, all watching the same door. A test
// calls Build first, since the pointers are null until then, and then pulls levers by moving the
// player through their trigger volumes.
class LeverTest : public ::testing::Test {
protected:
    void Build() {
        level.Build();
        door = level.AddDoor({0, 0, 0});
        first = level.AddLever({5, 0, 0});
        second = level.AddLever({10, 0, 0});
        door->DoorOpenedEvent.Subscribe(EventKey::Tagged(this, 1), [this](DoorController* d) {
            ++opened;
            EXPECT_EQ(d, door);
        });
        level.StartLevel();
        level.Frames(2);
    }
    // Three frames of 1/60 s span at least two 0.02 s physics steps, enough to report the enter.
    // Moving away again ends the stay, so a later visit to the same lever is a fresh enter.
    void Visit(Vec3 at) {
        level.PutPlayer(at);
        level.Frames(3);
        level.PlayerAway();
        level.Frames(3);
    }
    // The door starts at z 0, so this reads directly as the total distance slid.
    float DoorZ() const { return door->doorMesh->transform().position().z; }
    // Asks the camera brain which camera it chose, so a priority change that had no effect would
    // show.
    VirtualCamera* Shown() { return level.rig.t.engine->cameraBrain().activeCamera(); }

    testing::LevelRig level;
    DoorController* door = nullptr;
    LeverController* first = nullptr;
    LeverController* second = nullptr;
    int opened = 0;
};

TEST_F(LeverTest, TwoLeversEachPulledOnceEachOpeningTheDoorAgain) {
    Build();
    EXPECT_EQ(Shown(), level.gameCam);
    const int pulses = level.platform().mediumPulses();
    testing::PlaySpy firstPlays(*first->openEffect);

    Visit({5, 0, 0});
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
    EXPECT_FALSE(first->redLeverMesh->activeSelf());
    EXPECT_TRUE(first->greenLeverMesh->activeSelf());
    EXPECT_EQ(firstPlays.count, 1);
    EXPECT_TRUE(second->redLeverMesh->activeSelf());  // the other lever is untouched
    // A visit takes only 0.1 s, so these checks fall inside the cut: 100 beats the game camera's
    // 50, and the later 0 loses to it.
    EXPECT_EQ(level.doorCam->priority, 100);
    EXPECT_EQ(Shown(), level.doorCam);
    EXPECT_FALSE(level.rig.joystick->isActive());
    level.RunSeconds(2.6f);
    EXPECT_NEAR(DoorZ(), 3.5f, 1e-5f);
    EXPECT_EQ(level.doorCam->priority, 0);
    EXPECT_EQ(Shown(), level.gameCam);
    EXPECT_TRUE(level.rig.joystick->isActive());
    // The arm swung to 45 degrees about its own x.
    EXPECT_NEAR(AngleBetween(first->leverMesh->transform().localRotation(), Quat::Euler(45, 0, 0)), 0.0f, 0.05f);

    // Touching the pulled lever again does nothing.
    Visit({5, 0, 0});
    // Waits as long as a real opening takes, so a wrongly repeated slide would show as 7 instead
    // of 3.5.
    level.RunSeconds(2.6f);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
    EXPECT_EQ(firstPlays.count, 1);
    EXPECT_NEAR(DoorZ(), 3.5f, 1e-5f);
    EXPECT_EQ(Shown(), level.gameCam);

    // The second lever opens the one door again.
    Visit({10, 0, 0});
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 2);
    EXPECT_FALSE(second->redLeverMesh->activeSelf());
    EXPECT_TRUE(second->greenLeverMesh->activeSelf());
    EXPECT_EQ(Shown(), level.doorCam);
    EXPECT_FALSE(level.rig.joystick->isActive());
    level.RunSeconds(2.6f);
    // The second slide starts from where the first ended: 3.5 + 3.5 = 7.
    EXPECT_NEAR(DoorZ(), 7.0f, 1e-5f);
    EXPECT_EQ(Shown(), level.gameCam);
    EXPECT_TRUE(level.rig.joystick->isActive());
}

}  // namespace
}  // namespace wobble
