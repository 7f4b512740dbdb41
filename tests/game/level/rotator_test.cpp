// Rotator: its rate in frame updates or physics steps, about the world's
// axes or its own.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/rotator.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

using testing::AngleBetween;

struct RotatorCase {
    const char* what;
    bool useFixedUpdate;
    Space space;
};

class RotatorTest : public ::testing::TestWithParam<RotatorCase> {};

TEST_P(RotatorTest, AQuarterTurnAboutTheChosenVerticalPerSecond) {
    const RotatorCase& c = GetParam();
    testing::LevelRig level;
    level.Build();
    const Quat tilt = Quat::Euler(0, 0, 40);
    GameObject* parent = level.world().CreateObject("Parent");
    parent->transform().SetRotation(Quat::Euler(10, 0, 0));
    GameObject* obj = level.Child(parent, "Spinner");
    obj->transform().SetRotation(tilt);
    const Quat start = obj->transform().rotation();
    auto* r = obj->AddComponent<Rotator>();
    r->useFixedUpdate = c.useFixedUpdate;
    r->anglesPerSec = {0, 90, 0};
    r->space = c.space;

    // One frame of 0.01 s holds no physics step: only the frame rotator turns.
    level.Frames(1, 0.01f);
    EXPECT_NEAR(AngleBetween(obj->transform().rotation(), start), c.useFixedUpdate ? 0.0f : 0.9f, 1e-2f) << c.what;
    // 1 s in all: 100 frames, 50 physics steps.
    level.Frames(99, 0.01f);
    const Quat turn = Quat::Euler(0, 90, 0);
    // World: the turn on the left of the world orientation; self: on the right.
    Quat expected = c.space == Space::World ? turn * start : start * turn;
    EXPECT_NEAR(AngleBetween(obj->transform().rotation(), expected), 0.0f, 0.05f) << c.what;
    // The other space would be somewhere else on this tilted object.
    Quat other = c.space == Space::World ? start * turn : turn * start;
    EXPECT_GT(AngleBetween(obj->transform().rotation(), other), 10.0f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(PhasesAndSpaces, RotatorTest,
                         ::testing::Values(RotatorCase{"frame, world", false, Space::World},
                                           RotatorCase{"frame, self", false, Space::Self},
                                           RotatorCase{"physics, world", true, Space::World},
                                           RotatorCase{"physics, self", true, Space::Self}));

}  // namespace
}  // namespace wobble
