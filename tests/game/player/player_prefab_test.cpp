// The player prefab as level data builds it, and how the stick feels on a
// flat floor: pushing sideways rolls the jelly that way, up stretches it tall,
// down squashes it soft, and letting go stands it upright again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_effect.h"
#include "game/util/tarvo_utilities.h"
#include "tests/game/player/player_feel_rig.h"

namespace wobble {
namespace {

using testing::BodyShape;
using testing::PlayerFeelRig;

class PlayerPrefabTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Build();
        if (HasFatalFailure()) return;
        rig.Hold({0, 0}, 1.0f);  // let it settle on the floor
        rest = rig.Shape();
    }

    // Holds the stick and adds up how far the body turned about -z (the way a
    // body rolling to the right turns), in degrees.
    float HoldAndMeasureRoll(Vec2 stick, float seconds) {
        float roll = 0.0f;
        Quat last = rig.body->transform().rotation();
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            rig.Hold(stick, 1.0f / 60.0f);
            Quat now = rig.body->transform().rotation();
            float radians = 0.0f;
            Vec3 axis{};
            TarvoUtilities::ShortestRotation(last, now).ToAngleAxis(radians, axis);
            roll += radians * mathf::kRad2Deg * Vec3::Dot(axis, {0, 0, -1});
            last = now;
        }
        return roll;
    }
    // Mean height over the second half of a hold.
    float HoldAndMeasureHeight(Vec2 stick, float seconds, BodyShape* end = nullptr) {
        int frames = static_cast<int>(std::lround(seconds * 60.0f));
        float sum = 0.0f;
        int n = 0;
        for (int i = 0; i < frames; ++i) {
            rig.Hold(stick, 1.0f / 60.0f);
            if (i >= frames / 2) {
                sum += rig.Shape().height;
                ++n;
            }
            EXPECT_LT(rig.Shape().bottom, 0.15f) << "left the floor";
        }
        if (end) *end = rig.Shape();
        return sum / static_cast<float>(n);
    }

    PlayerFeelRig rig;
    BodyShape rest;
};

TEST_F(PlayerPrefabTest, BuildsAJellyWithItsStagesTriggerAndEffect) {
    PlayerController& p = *rig.player;
    EXPECT_EQ(p.health, 3);
    EXPECT_EQ(p.controlType, ControlType::Regular);
    ASSERT_EQ(p.skins.size(), 4u);
    EXPECT_TRUE(p.skins[0]->activeSelf());
    for (std::size_t i = 1; i < p.skins.size(); ++i) EXPECT_FALSE(p.skins[i]->activeSelf());
    ASSERT_TRUE(p.capsuleTrigger);
    EXPECT_TRUE(p.capsuleTrigger->isTrigger);
    EXPECT_EQ(&p.capsuleTrigger->gameObject(), &p.gameObject());
    EXPECT_NE(p.GetComponent<Rigidbody>(), nullptr);
    ASSERT_TRUE(p.damageEffect);
    EXPECT_EQ(p.damageEffect->gameObject().name, "DamageEffect");
    EXPECT_GT(p.damageEffect->burstCount, 0);  // the damage puff's settings, from its prefab
    // A few hundred particles, the top and the legs as groups 0 and 1.
    EXPECT_GE(rig.body->particleCount(), 150);
    EXPECT_LE(rig.body->particleCount(), 600);
    ASSERT_GE(rig.body->groupCount(), 2);
    EXPECT_GT(rig.body->GetGroup(0).particles.size(), 20u);
    EXPECT_GT(rig.body->GetGroup(1).particles.size(), 20u);
    EXPECT_GT(rig.body->ParticlePosition(rig.body->GetGroup(0).particles[0]).y,
              rig.body->ParticlePosition(rig.body->GetGroup(1).particles[0]).y);
    // The solver is the player's parent and the body rests on the floor, upright.
    EXPECT_EQ(rig.body->solver()->transform().childCount(), 1);
    EXPECT_EQ(&rig.body->solver()->gameObject(), &p.transform().parent()->gameObject());
    EXPECT_LT(rest.lean, 2.0f);
    EXPECT_NEAR(rest.bottom, 0.08f, 0.03f);
    EXPECT_NEAR(rest.centre.x, 0.0f, 0.05f);
}

TEST_F(PlayerPrefabTest, PushingRightRollsTheJellyRight) {
    float roll = HoldAndMeasureRoll({1, 0}, 1.0f);
    BodyShape s = rig.Shape();
    EXPECT_GT(s.centre.x - rest.centre.x, 2.0f);
    EXPECT_LT(s.centre.x - rest.centre.x, 6.0f);
    // Rolling, not sliding: more than half a turn in the direction of travel.
    EXPECT_GT(roll, 180.0f);
    EXPECT_LT(s.bottom, 0.15f);
    EXPECT_NEAR(s.centre.z, 0.0f, 0.1f);
}

TEST_F(PlayerPrefabTest, PushingLeftRollsTheJellyLeft) {
    float roll = HoldAndMeasureRoll({-1, 0}, 1.0f);
    EXPECT_LT(rig.Shape().centre.x - rest.centre.x, -2.0f);
    EXPECT_LT(roll, -180.0f);
}

// A push up and to the side both stretches and rolls: from a low diagonal to
// a steep one the jelly keeps rolling that way at a good share of the speed
// of a straight push, and stays on the floor.
class PlayerDiagonalPushTest : public ::testing::TestWithParam<float> {};

// How far the jelly rolls in the second of two seconds of holding the stick,
// on a fresh floor (one rig at a time: each holds the game's single managers).
float SecondSecondRoll(Vec2 stick) {
    PlayerFeelRig rig;
    rig.Build();
    rig.Hold({0, 0}, 1.0f);
    rig.Hold(stick, 1.0f);
    const float x1 = rig.Shape().centre.x;
    for (int i = 0; i < 60; ++i) {
        rig.Hold(stick, 1.0f / 60.0f);
        EXPECT_LT(rig.Shape().bottom, 0.3f) << "it hopped off the floor";
    }
    return rig.Shape().centre.x - x1;
}

TEST_P(PlayerDiagonalPushTest, APushUpAndToTheSideStillRolls) {
    const float degrees = GetParam();
    const float straight = SecondSecondRoll({1, 0});
    ASSERT_GT(straight, 2.0f);
    for (float side : {1.0f, -1.0f}) {
        const float r = degrees * mathf::kDeg2Rad;
        const float speed = SecondSecondRoll({side * std::cos(r), std::sin(r)}) * side;
        EXPECT_GT(speed, straight * 0.4f) << degrees << " degrees up " << (side > 0 ? "right" : "left") << ": " << speed
                                          << " m/s against " << straight << " straight";
    }
}

INSTANTIATE_TEST_SUITE_P(StickAngles, PlayerDiagonalPushTest, ::testing::Values(30.0f, 45.0f, 60.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                             return std::to_string(static_cast<int>(info.param)) + "DegreesUp";
                         });

TEST_F(PlayerPrefabTest, ALightPushLeansWithoutRolling) {
    // At |x| < 0.5 the upright spring still holds: the body leans and creeps.
    float roll = HoldAndMeasureRoll({0.3f, 0}, 1.0f);
    EXPECT_GT(roll, 5.0f);
    EXPECT_LT(roll, 90.0f);
    EXPECT_GT(rig.Shape().centre.x, rest.centre.x);
}

TEST_F(PlayerPrefabTest, UpStretchesItTall) {
    BodyShape end;
    float height = HoldAndMeasureHeight({0, 1}, 1.0f, &end);
    EXPECT_GT(height, rest.height * 1.25f);
    EXPECT_NEAR(end.centre.x, rest.centre.x, 0.2f);
    EXPECT_FLOAT_EQ(rig.player->capsuleTrigger->height, 4.0f);
    // Letting go brings it back to its resting height.
    rig.Hold({0, 0}, 1.0f);
    EXPECT_NEAR(rig.Shape().height, rest.height, rest.height * 0.1f);
    EXPECT_FLOAT_EQ(rig.player->capsuleTrigger->height, 1.0f);
}

// At its softest the jelly still holds together (it must not hang from a
// ledge in a long drip or be sliced by a passing bar), so it sinks to about
// four fifths of its height rather than puddling.
TEST_F(PlayerPrefabTest, DownSquashesItSoft) {
    BodyShape end;
    float height = HoldAndMeasureHeight({0, -1}, 1.0f, &end);
    EXPECT_LT(height, rest.height * 0.82f);
    EXPECT_NEAR(rig.body->deformationResistance, rig.player->regular.deformationLimits.x, 0.01f);
    EXPECT_NEAR(end.centre.x, rest.centre.x, 0.2f);
    rig.Hold({0, 0}, 1.0f);
    EXPECT_NEAR(rig.Shape().height, rest.height, rest.height * 0.1f);
    EXPECT_NEAR(rig.body->deformationResistance, rig.player->regular.deformationLimits.y, 0.01f);
}

TEST_F(PlayerPrefabTest, ReleaseStandsItUprightAgain) {
    rig.Hold({1, 0}, 1.0f);
    ASSERT_GT(rig.Shape().centre.x, 2.0f);
    rig.Hold({0, 0}, 1.5f);
    BodyShape settled = rig.Shape();
    EXPECT_LT(settled.lean, 10.0f);
    // It has come to rest rather than rolling on.
    rig.Hold({0, 0}, 0.5f);
    BodyShape later = rig.Shape();
    EXPECT_LT(std::fabs(later.centre.x - settled.centre.x), 0.3f);
    EXPECT_LT(later.lean, 10.0f);
    EXPECT_NEAR(later.height, rest.height, rest.height * 0.12f);
}

TEST_F(PlayerPrefabTest, TheFloorKeepsItGroundedAndInRegularMode) {
    int grounded = 0;
    for (int i = 0; i < 30; ++i) {
        rig.Hold({0, 0}, 1.0f / 60.0f);
        // The contact report runs after the controller's step and before the next one.
        if (rig.player->isGrounded) ++grounded;
    }
    EXPECT_EQ(grounded, 30);
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
}

}  // namespace
}  // namespace wobble
