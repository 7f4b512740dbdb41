// JumperController: the stick must be above 0.8 to throw the player, once per
// stay; the exit re-arms the pad.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/jumper_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

// A pad level: a tall volume with the target on the pad itself, so the jump
// (a real flight of the soft body) never leaves it.
struct PadLevel {
    void Build() {
        level.Build(true);
        padObject = level.Volume("Pad", kPadAt, {4, 40, 4});
        target = level.Child(padObject, "Target");
        pad = padObject->AddComponent<JumperController>();
        pad->jumpTarget = target;
    }
    void Frames(int n, float stickY) {
        for (int i = 0; i < n; ++i) {
            level.rig.joystick->screenDelta = {0.0f, stickY};
            level.Frames(1);
        }
    }
    int Jumps() { return level.platform().mediumPulses() - basePulses; }

    static constexpr Vec3 kPadAt{5, 0, 0};
    testing::LevelRig level;
    GameObject* padObject = nullptr;
    GameObject* target = nullptr;
    JumperController* pad = nullptr;
    int basePulses = 0;
};

class JumperTest : public ::testing::Test, protected PadLevel {};

TEST_F(JumperTest, TheStickMustBeStrictlyAbovePointEight) {
    struct Case {
        float stickY;
        bool jumps;
    } cases[] = {{0.0f, false}, {0.5f, false}, {0.8f, false}, {0.81f, true}, {1.0f, true}};
    for (const Case& c : cases) {
        PadLevel fixture;  // a fresh level per case
        fixture.Build();
        fixture.basePulses = fixture.level.platform().mediumPulses();
        fixture.level.PutPlayer(kPadAt);
        fixture.Frames(10, c.stickY);
        EXPECT_EQ(fixture.pad->alreadyJumped, c.jumps) << c.stickY;
        EXPECT_EQ(fixture.Jumps(), c.jumps ? 1 : 0) << c.stickY;
        if (c.jumps) {
            EXPECT_EQ(fixture.level.rig.player->controlType, ControlType::None) << "in flight";
        }
    }
}

TEST_F(JumperTest, OneJumpPerStayReArmedByTheExit) {
    Build();
    basePulses = level.platform().mediumPulses();
    // Outside, the stick does nothing.
    Frames(5, 1.0f);
    EXPECT_EQ(Jumps(), 0);
    // Standing on the pad with the stick released, then pushing up: one jump.
    level.PutPlayer(kPadAt);
    Frames(10, 0.0f);
    EXPECT_TRUE(pad->pcs->isPlayerInside);
    EXPECT_EQ(Jumps(), 0);
    Frames(1, 0.9f);
    EXPECT_EQ(Jumps(), 1);
    const float groundY = level.PlayerPosition().y;
    Frames(45, 0.9f);
    EXPECT_GT(level.PlayerPosition().y, groundY + 2.0f);  // up in the arc, still inside
    EXPECT_TRUE(pad->pcs->isPlayerInside);
    // The flight (1.5 s) lands on the pad again; the stick stays up: no second jump.
    Frames(75, 0.9f);
    EXPECT_TRUE(pad->pcs->isPlayerInside);
    EXPECT_EQ(Jumps(), 1);
    EXPECT_TRUE(pad->alreadyJumped);
    // Leaving re-arms it; walking back in with the stick up throws at once.
    level.PlayerAway();
    Frames(3, 0.9f);
    EXPECT_FALSE(pad->alreadyJumped);
    level.PutPlayer(kPadAt);
    Frames(3, 0.9f);
    EXPECT_EQ(Jumps(), 2);
}

}  // namespace
}  // namespace wobble
