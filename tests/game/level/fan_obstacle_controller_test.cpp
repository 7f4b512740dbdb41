// FanObstacleController: it holds the player's body while the body is inside
// (a haptic pulse on entry, even for a fan that blows nothing), pushes it
// along its own up axis, and adds the push in every physics step of the stay.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/fan_obstacle_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

using testing::ExpectVecNear;
using testing::ReadApplied;

class FanTest : public ::testing::Test {
protected:
    void Build(float force, Vec3 volumeSize = {4, 4, 4}) {
        level.Build(true);
        fanObject = level.Volume("Fan", kFanAt, volumeSize);
        fan = fanObject->AddComponent<FanObstacleController>();
        fan->flightForce = force;
        pcs = fanObject->GetComponent<PlayerCollisionSignaller>();
    }
    void Step() { level.Frames(1, 0.02f); }  // one physics step per frame

    static constexpr Vec3 kFanAt{10, 0, 0};
    testing::LevelRig level;
    GameObject* fanObject = nullptr;
    FanObstacleController* fan = nullptr;
    PlayerCollisionSignaller* pcs = nullptr;
};

TEST_F(FanTest, AFanWithoutForceHoldsTheBodyAndStillPulses) {
    Build(0.0f);
    int pulses = level.platform().mediumPulses();
    level.PutPlayer(kFanAt);
    Step();
    ASSERT_TRUE(pcs->isPlayerInside);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
    EXPECT_EQ(fan->softbody.get(), level.rig.body);
    level.rig.ClearForces();
    fan->OnPhysicsStep();
    ExpectVecNear(ReadApplied(*level.rig.body).acceleration, {0, 0, 0}, 1e-6f, "push");
    level.PlayerAway();
    Step();
    EXPECT_FALSE(fan->softbody);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
}

TEST_F(FanTest, ThePushFollowsTheFansOwnUpAxis) {
    struct Case {
        const char* what;
        Quat rotation;
        Vec3 expected;
    } cases[] = {
        {"upright", Quat::Identity(), {0, 12, 0}},
        {"upside down", Quat::Euler(0, 0, 180), {0, -12, 0}},
        {"on its side", Quat::Euler(0, 0, 90), Quat::Euler(0, 0, 90) * Vec3{0, 12, 0}},
        {"tilted", Quat::Euler(30, 0, 20), Quat::Euler(30, 0, 20) * Vec3{0, 12, 0}},
    };
    Build(12.0f);
    pcs->OnTriggerEnter(*level.rig.capsule);
    for (const Case& c : cases) {
        fanObject->transform().SetRotation(c.rotation);
        level.rig.ClearForces();
        fan->OnPhysicsStep();
        testing::AppliedMotion m = ReadApplied(*level.rig.body);
        ExpectVecNear(m.acceleration, c.expected, 1e-4f, c.what);
        // The same acceleration for every particle: no turn.
        ExpectVecNear(m.angular, {0, 0, 0}, 1e-4f, c.what);
    }
    // Outside, nothing.
    pcs->OnTriggerExit(*level.rig.capsule);
    level.rig.ClearForces();
    fan->OnPhysicsStep();
    ExpectVecNear(ReadApplied(*level.rig.body).acceleration, {0, 0, 0}, 1e-6f, "after exit");
}

TEST_F(FanTest, EveryPhysicsStepOfTheStayIsPushedAndNoneAfter) {
    Build(10.0f, {40, 40, 40});
    level.rig.player->controlType = ControlType::None;  // the player adds no forces of its own
    level.rig.solver->damping = 0.0f;
    level.PutPlayer(kFanAt);
    Step();  // the enter is reported at the end of this step
    ASSERT_TRUE(pcs->isPlayerInside);
    const float v0 = level.rig.body->LinearVelocity().y;
    const int pushed = 20;
    for (int i = 0; i < pushed; ++i) Step();
    const float v1 = level.rig.body->LinearVelocity().y;
    EXPECT_NEAR(v1 - v0, 10.0f * 0.02f * pushed, 0.02f);
    // The fan goes away: the exit ends the push at once.
    fanObject->transform().SetPosition({200, 0, 0});
    Step();
    ASSERT_FALSE(pcs->isPlayerInside);
    const float v2 = level.rig.body->LinearVelocity().y;
    EXPECT_NEAR(v2 - v1, 10.0f * 0.02f, 0.01f);  // the step that found the exit was still pushed
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_NEAR(level.rig.body->LinearVelocity().y, v2, 1e-3f);
}

}  // namespace
}  // namespace wobble
