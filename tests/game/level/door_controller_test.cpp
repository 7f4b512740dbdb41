// DoorController: the view and the stick are taken for 2.5 s; the door
// slides 3.5 along world z from 1.5 s to 2.5 s after the call.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/door_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class DoorTest : public ::testing::Test {
protected:
    void Build() {
        level.Build();
        door = level.AddDoor(kDoorAt);
        level.StartLevel();
        level.Frames(2);
        ASSERT_TRUE(level.rig.joystick->isActive());
    }
    Vec3 DoorAt() const { return door->doorMesh->transform().position(); }
    JoystickManager& joystick() { return *level.rig.joystick; }

    static constexpr Vec3 kDoorAt{3, 1, 2};
    testing::LevelRig level;
    DoorController* door = nullptr;
};

TEST_F(DoorTest, TheJoystickComesBackAfterTwoAndAHalfSeconds) {
    Build();
    int opened = 0;
    door->DoorOpenedEvent.Subscribe(EventKey::Tagged(this, 1), [&](DoorController* d) {
        ++opened;
        EXPECT_EQ(d, door);
        EXPECT_EQ(level.doorCam->priority, 100);  // raised after the cut and the freeze
        EXPECT_FALSE(joystick().isActive());
    });
    const double t0 = level.now();
    door->OpenDoor();
    EXPECT_EQ(opened, 1);
    joystick().screenDelta = {0.5f, 0.5f};  // nothing can move it while frozen
    level.RunSeconds(1.45f);
    EXPECT_EQ(DoorAt(), kDoorAt);  // the slide waits 1.5 s
    level.RunSeconds(static_cast<float>(t0 + 2.0 - level.now()));
    EXPECT_GT(DoorAt().z, kDoorAt.z + 0.5f);
    EXPECT_LT(DoorAt().z, kDoorAt.z + 3.5f);
    EXPECT_FLOAT_EQ(DoorAt().x, kDoorAt.x);
    EXPECT_FLOAT_EQ(DoorAt().y, kDoorAt.y);
    level.RunSeconds(static_cast<float>(t0 + 2.45 - level.now()));
    EXPECT_FALSE(joystick().isActive());
    EXPECT_EQ(level.doorCam->priority, 100);
    level.RunSeconds(static_cast<float>(t0 + 2.52 - level.now()));
    EXPECT_TRUE(joystick().isActive());
    EXPECT_EQ(level.doorCam->priority, 0);
    EXPECT_EQ(DoorAt(), kDoorAt + Vec3(0, 0, 3.5f));
}

TEST_F(DoorTest, WithoutAMeshTheViewAndTheStickStillComeBack) {
    Build();
    level.world().Destroy(door->doorMesh.get());
    level.Frames(1);
    door->OpenDoor();
    level.RunSeconds(2.55f);
    EXPECT_TRUE(joystick().isActive());
    EXPECT_EQ(level.doorCam->priority, 0);
}

// The level may end during the door's shot (a hit, the gate): the view comes
// back, but the stick stays off over the end panel.
TEST_F(DoorTest, ALevelThatEndedDuringTheShotKeepsTheStickOff) {
    Build();
    door->OpenDoor();
    level.RunSeconds(1.0f);
    level.rig.gm->EndGame(false);
    level.RunSeconds(1.6f);
    EXPECT_FALSE(joystick().isActive());
    EXPECT_EQ(level.doorCam->priority, 0);
}

}  // namespace
}  // namespace wobble
