// Regular, tube and sticky movement of the player: the forces, torques,
// stretch entries, capsule height and deformation resistance that one physics
// step of the controller hands to the soft body. The solver is not stepped;
// its external-force list is read back instead.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/mathf.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble {
namespace {

using testing::AppliedMotion;
using testing::ExpectVecNear;
using testing::PlayerRig;
using testing::ReadApplied;
using testing::RigOptions;

constexpr float kDt = 0.02f;
constexpr float kDegToRad = 0.017453292f;
// One Decay step at rate 8 over a physics step closes this share of the gap.
const float kEase = 1.0f - std::exp(-8.0f * kDt);

RigOptions RegularRig(float padding = 0.2f) {
    RigOptions o;
    o.regular.sidewaysCoeff = 10.0f;
    o.regular.rotationCoeff = 2.0f;
    o.regular.uprightTorque = 50.0f;
    o.regular.upInputPadding = padding;
    o.regular.upStretchCoeff = 30.0f;
    o.regular.dragCoeff = 0.5f;
    o.regular.angularDragCoeff = 0.3f;
    o.regular.deformationLimits = {0.2f, 0.9f};
    return o;
}

class RegularMovementTest : public ::testing::Test {
protected:
    void SetUp() override { rig.Build(RegularRig()); }

    // Poses the body for the next step: its rotation (held still since the
    // last step unless lastRotation says otherwise) and its measured velocity.
    void Pose(const Quat& rotation, Vec3 velocity = {}, const Quat* lastRotation = nullptr) {
        rig.playerObject->transform().SetRotation(rotation);
        rig.player->lastRot = lastRotation ? *lastRotation : rotation;
        rig.player->lastPos = rig.playerObject->transform().localPosition() - velocity * kDt;
        rig.ClearForces();
    }
    ParticleForce Entry(int group) const {
        return rig.solver->externalForces[rig.body->GroupSolverIndex(group, 0)];
    }

    PlayerRig rig;
};

TEST_F(RegularMovementTest, ZeroInputOnTheGroundDragsAndStandsTheBodyUp) {
    Quat tilted = Quat::Euler(0, 0, 30);
    Pose(tilted, {2, 0, 0});
    rig.player->isGrounded = true;
    rig.Step({0, 0});

    AppliedMotion m = ReadApplied(*rig.body);
    // Drag: -v * (0.5 * |v|) with v = (2, 0, 0).
    ExpectVecNear(m.acceleration, {-2, 0, 0}, 1e-3f, "drag");
    // The spring turns the 30 degree tilt back: 50 * 30 degrees about -z.
    ExpectVecNear(m.angular, {0, 0, -50.0f * 30.0f * kDegToRad}, 0.02f, "upright");
    EXPECT_FLOAT_EQ(rig.player->regular.uprightTorque, 50.0f);
    EXPECT_FLOAT_EQ(rig.capsule->height, 1.0f);
    EXPECT_NEAR(rig.body->deformationResistance, 0.5f + (0.9f - 0.5f) * kEase, 1e-5f);
    // isGrounded is consumed by the step.
    EXPECT_FALSE(rig.player->isGrounded);
}

TEST_F(RegularMovementTest, AngularDragWorksAgainstTheMeasuredSpin) {
    Quat last = Quat::Euler(0, 0, 20);
    Pose(Quat::Euler(0, 0, 30), {}, &last);
    rig.Step({0, 0});
    // Spinning 10 degrees per step about +z: 500 degrees/s, dragged by 0.3.
    ExpectVecNear(rig.player->angularVelocity, {0, 0, 500}, 0.5f, "measured");
    AppliedMotion m = ReadApplied(*rig.body);
    EXPECT_NEAR(m.angular.z, (-1500.0f - 150.0f) * kDegToRad, 0.05f);
}

// A body that has turned in depth (the stretch's quarter turn, or over onto
// its back) and rolls about z is still dragged against that roll, about z
// alone: a drag about another axis tips it over, and one along the roll spins
// it up until it flattens into a disc.
TEST_F(RegularMovementTest, AngularDragOpposesARollWhicheverWayTheBodyFaces) {
    for (float yaw : {-90.0f, 180.0f, 135.0f}) {
        const Quat facing = Quat::Euler(0, yaw, 0);
        Quat last = facing;
        Pose(Quat::AngleAxis(-10.0f, {0, 0, 1}) * facing, {0, 0, 0}, &last);
        rig.Step({1, 0});  // rolling right, upright spring off
        ExpectVecNear(rig.player->angularVelocity, {0, 0, -500}, 0.5f, "measured");
        AppliedMotion m = ReadApplied(*rig.body);
        // The roll's -z push (10 * 2 degrees) less the drag (0.3 * 500 degrees/s) against it.
        ExpectVecNear(m.angular, Vec3{0, 0, -20.0f + 150.0f} * kDegToRad, 0.02f, "roll and drag");
    }
}

TEST_F(RegularMovementTest, SidewaysInputFadesTheUprightSpringAndRollsTheBody) {
    struct Case {
        float x;
        float upright;
    } cases[] = {{0.25f, 25.0f}, {-0.25f, 25.0f}, {0.5f, 0.0f}, {-0.5f, 0.0f}, {0.7f, 0.0f}, {-1.0f, 0.0f}};
    for (const Case& c : cases) {
        Pose(Quat::Euler(0, 0, 30), {3, 1, 0});  // airborne: no drag whatever the velocity
        rig.Step({c.x, 0});
        EXPECT_FLOAT_EQ(rig.player->regular.uprightTorque, c.upright) << "x " << c.x;
        EXPECT_FLOAT_EQ(rig.player->regular.startingUprightTorque, 50.0f);
        AppliedMotion m = ReadApplied(*rig.body);
        ExpectVecNear(m.acceleration, {10.0f * c.x, 0, 0}, 1e-3f, "push");
        // Roll about -z with u * rotationCoeff, plus what is left of the spring.
        float expected = -(10.0f * c.x * 2.0f + c.upright * 30.0f) * kDegToRad;
        EXPECT_NEAR(m.angular.z, expected, 0.01f) << "x " << c.x;
        EXPECT_NEAR(m.angular.x, 0.0f, 1e-3f);
        EXPECT_NEAR(m.angular.y, 0.0f, 1e-3f);
    }
}

TEST_F(RegularMovementTest, StickDownSoftensTheBodyAndWeakensTheSpring) {
    struct Case {
        float y;
        float springFactor;
        float targetResistance;
    } cases[] = {{-1.0f, 0.0f, 0.2f}, {-0.5f, 0.5f, 0.55f}, {-2.0f, -1.0f, 0.2f}};
    for (const Case& c : cases) {
        rig.body->deformationResistance = 0.5f;
        Pose(Quat::Euler(0, 0, 30));
        rig.player->isGrounded = true;
        rig.Step({0, c.y});
        AppliedMotion m = ReadApplied(*rig.body);
        EXPECT_NEAR(m.angular.z, -50.0f * 30.0f * c.springFactor * kDegToRad, 0.02f) << "y " << c.y;
        EXPECT_NEAR(rig.body->deformationResistance, 0.5f + (c.targetResistance - 0.5f) * kEase, 1e-5f) << "y " << c.y;
        EXPECT_FLOAT_EQ(rig.capsule->height, 1.0f);
        ExpectVecNear(m.acceleration, {}, 1e-4f, "no push");
    }
    // Held down, the resistance settles on deformationLimits.x.
    for (int i = 0; i < 300; ++i) rig.Step({0, -1});
    EXPECT_NEAR(rig.body->deformationResistance, 0.2f, 1e-5f);
}

TEST_F(RegularMovementTest, UpInputIsRescaledPastThePaddingAndGrowsTheCapsule) {
    struct Case {
        float y;
        float capsule;
        float stretch;  // V on the top particle; 0 when nothing is written
    } cases[] = {
        {0.2f, 1.0f, 0.0f},           // at the padding: no up input
        {0.1f, 1.0f, 0.0f},           // below it
        {0.6f, 2.5f, 15.0f},          // up = 0.5
        {1.0f, 4.0f, 30.0f},          // up = 1
        {1.4f, 4.0f, 45.0f},          // up = 1.5: the capsule caps, the stretch does not
    };
    for (const Case& c : cases) {
        Pose(Quat::Identity());
        rig.player->isGrounded = true;
        rig.Step({0, c.y});
        EXPECT_NEAR(rig.capsule->height, c.capsule, 1e-4f) << "y " << c.y;
        if (c.stretch > 0.0f) {
            ParticleForce top = Entry(0), legs = Entry(1);
            EXPECT_NEAR(top.y, c.stretch, 1e-3f) << "y " << c.y;
            EXPECT_NEAR(legs.y, -c.stretch, 1e-3f) << "y " << c.y;
            EXPECT_EQ(top.x, 0.0f);
            EXPECT_EQ(top.z, 0.0f);
            EXPECT_EQ(top.w, 0.0f);
        } else {
            AppliedMotion m = ReadApplied(*rig.body);
            ExpectVecNear(m.acceleration, {}, 1e-4f, "nothing written");
            ExpectVecNear(m.angular, {}, 1e-3f, "upright already");
        }
    }
}

TEST(RegularMovementThresholds, StretchFromOneHundredthTargetTurnsAboveOneTenth) {
    // Without padding up equals y, so the thresholds can be hit exactly.
    PlayerRig rig;
    rig.Build(RegularRig(0.0f));
    struct Case {
        float y;
        bool stretch;
        bool turned;
    } cases[] = {{0.0099f, false, false}, {0.01f, true, false}, {0.1f, true, false}, {0.1001f, true, true}};
    for (const Case& c : cases) {
        // On the ground: the stretch entries.
        rig.playerObject->transform().SetRotation(Quat::Identity());
        rig.player->lastRot = Quat::Identity();
        rig.player->lastPos = rig.playerObject->transform().localPosition();
        rig.ClearForces();
        rig.player->isGrounded = true;
        rig.Step({0, c.y});
        ParticleForce top = rig.solver->externalForces[rig.body->GroupSolverIndex(0, 0)];
        if (c.stretch) {
            EXPECT_NEAR(top.y, c.y * 30.0f, 1e-4f) << "y " << c.y;
        }
        // In the air: no stretch is written, so the torque shows the target.
        rig.ClearForces();
        rig.Step({0, c.y});
        AppliedMotion m = ReadApplied(*rig.body);
        if (c.turned) {
            // A quarter turn about -y still to go: 50 * 90 degrees.
            ExpectVecNear(m.angular, {0, -50.0f * 90.0f * kDegToRad, 0}, 0.05f, "turn");
        } else {
            ExpectVecNear(m.angular, {}, 1e-3f, "identity target");
        }
        if (!c.stretch) {
            ExpectVecNear(m.acceleration, {}, 1e-5f, "below 0.01");
            EXPECT_NEAR(top.y, 0.0f, 1e-6f) << "y " << c.y;
        }
    }
}

TEST_F(RegularMovementTest, UpInTheAirGrowsAndTurnsButDoesNotStretch) {
    Pose(Quat::Identity());
    rig.player->isGrounded = false;
    rig.Step({0, 1});
    EXPECT_FLOAT_EQ(rig.capsule->height, 4.0f);
    AppliedMotion m = ReadApplied(*rig.body);
    ExpectVecNear(m.acceleration, {}, 1e-4f, "no stretch share");
    ExpectVecNear(m.angular, {0, -50.0f * 90.0f * kDegToRad, 0}, 0.05f, "turned target");
    // Once turned, the upright term is gone.
    Pose(Quat::Euler(0, -90, 0));
    rig.Step({0, 1});
    ExpectVecNear(ReadApplied(*rig.body).angular, {}, 2e-3f, "at the target");
}

TEST_F(RegularMovementTest, StretchEntriesReplaceTheForceAndTorqueShares) {
    Pose(Quat::Euler(0, 0, 10));
    rig.player->isGrounded = true;
    // Something else (a fan) wrote into the top particle's entry earlier in the step.
    rig.solver->externalForces[rig.body->GroupSolverIndex(0, 0)] = {0, 0, 7, 0};
    rig.Step({0.4f, 1.0f});
    EXPECT_EQ(Entry(0), (ParticleForce{0, 30, 0, 0}));
    EXPECT_EQ(Entry(1), (ParticleForce{0, -30, 0, 0}));
    // The four other particles keep their shares of the push: in opposite
    // pairs the torque shares cancel, leaving 4 * m * a.
    Vec3 rest{};
    for (int i = 0; i < rig.body->particleCount(); ++i) {
        if (i == 2 || i == 3) continue;
        rest += rig.solver->externalForces[rig.body->SolverIndex(i)].xyz();
    }
    ExpectVecNear(rest, {4.0f * 4.0f, 0, 0}, 1e-3f, "the others");
}

TEST_F(RegularMovementTest, NotANumberStickCountsAsNoInput) {
    Pose(Quat::Identity());
    rig.player->isGrounded = true;
    float nan = std::numeric_limits<float>::quiet_NaN();
    rig.body->deformationResistance = 0.9f;
    rig.Step({0, nan});
    EXPECT_FLOAT_EQ(rig.capsule->height, 1.0f);
    EXPECT_FLOAT_EQ(rig.body->deformationResistance, 0.9f);
    ExpectVecNear(ReadApplied(*rig.body).acceleration, {}, 1e-5f);
}

// --- tube ---

RigOptions TubeRig() {
    RigOptions o;
    o.tube.inputCoeff = 20.0f;
    o.tube.deformation = 0.7f;
    o.tube.rotationCoeff = 3.0f;
    o.tube.dragCoeff = 0.4f;
    return o;
}

TEST(TubeMovement, StickDrivesBothAxesWithDragAndRoll) {
    PlayerRig rig;
    rig.Build(TubeRig());
    rig.player->controlType = ControlType::Tube;
    rig.body->deformationResistance = 0.1f;

    // At rest and without input nothing is pushed.
    rig.Step({0, 0});
    for (int i = 0; i < rig.solver->externalForces.size(); ++i) EXPECT_EQ(rig.solver->externalForces[i], ParticleForce{});
    EXPECT_FLOAT_EQ(rig.body->deformationResistance, 0.7f);

    rig.player->lastPos = rig.playerObject->transform().localPosition() - Vec3{1, 2, 0} * kDt;
    rig.ClearForces();
    rig.Step({0.5f, 1.0f});
    AppliedMotion m = ReadApplied(*rig.body);
    float speed = std::sqrt(5.0f);
    // Drag applies whether grounded or not: -v * 0.4 * |v|.
    ExpectVecNear(m.acceleration, {10.0f - 1.0f * 0.4f * speed, 20.0f - 2.0f * 0.4f * speed, 0}, 2e-3f, "tube push");
    ExpectVecNear(m.angular, {0, 0, -(3.0f * 0.5f * 20.0f) * kDegToRad}, 1e-3f, "roll");
}

// --- sticky ---

class StickyMovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        RigOptions o;
        o.sticky.inputCoeff = 6.0f;
        o.sticky.deformation = 0.3f;
        o.sticky.rotationCoeff = 0.5f;
        o.sticky.dragCoeff = 0.2f;
        rig.Build(o);
    }
    // A sticky wall facing the player, entered through its trigger.
    StickySurface* Enter(const Quat& surfaceRotation, float stickForce) {
        BoxCollider* box = rig.AddBox("Wall", {0, 2, 1}, {4, 4, 1}, true, true);
        box->transform().SetRotation(surfaceRotation);
        StickySurface* s = box->gameObject().AddComponent<StickySurface>();
        s->stickForce = stickForce;
        rig.player->OnTriggerEnter(*box);
        return s;
    }
    PlayerRig rig;
};

TEST_F(StickyMovementTest, HoldingPressesOntoASurfaceFacingTheViewerAndKeepsTheStick) {
    // Up along -z: the wall behind the player's back plane faces the viewer.
    Enter(Quat::Euler(-90, 0, 0), 12.0f);
    ASSERT_EQ(rig.player->controlType, ControlType::Sticky);
    rig.input->touchState = TouchState::Continue;
    rig.ClearForces();
    rig.Step({0.5f, -0.5f});
    EXPECT_EQ(rig.solver->gravity, Vec3{});
    EXPECT_FLOAT_EQ(rig.body->deformationResistance, 0.3f);
    AppliedMotion m = ReadApplied(*rig.body);
    Vec3 n = rig.player->targetSurface->transform().up();
    ASSERT_NEAR(n.z, -1.0f, 1e-5f);
    // The stick is in the surface's plane already: it passes unchanged; press = -n * 12.
    ExpectVecNear(m.acceleration, Vec3{3.0f, -3.0f, 0} - n * 12.0f, 1e-3f, "press");
    // No degree conversion on the sticky roll.
    ExpectVecNear(m.angular, {0, 0, -(0.5f * 0.5f * 6.0f)}, 1e-3f, "roll");
}

TEST_F(StickyMovementTest, ASurfaceFacingUpRemovesTheStickY) {
    Enter(Quat::Identity(), 5.0f);
    rig.input->touchState = TouchState::Continue;
    rig.ClearForces();
    rig.Step({0.5f, 1.0f});
    ExpectVecNear(ReadApplied(*rig.body).acceleration, {3.0f, -5.0f, 0}, 1e-3f, "projected");
}

TEST_F(StickyMovementTest, WithoutAFingerGravityReturnsAndOnlyDragActs) {
    Enter(Quat::Euler(-90, 0, 0), 12.0f);
    for (TouchState state : {TouchState::Start, TouchState::End, TouchState::None}) {
        rig.input->touchState = state;
        rig.solver->gravity = Vec3{};
        rig.player->lastPos = rig.playerObject->transform().localPosition() - Vec3{0, -2, 0} * kDt;
        rig.ClearForces();
        rig.Step({0, 0});
        EXPECT_EQ(rig.solver->gravity, PlayerController::kGravity);
        // Drag only: -v * 0.2 * |v| with v = (0, -2, 0).
        ExpectVecNear(ReadApplied(*rig.body).acceleration, {0, 0.8f, 0}, 1e-3f, "drag");
    }
    EXPECT_EQ(rig.player->controlType, ControlType::Sticky);
}

TEST_F(StickyMovementTest, ASurfaceThatIsGoneEndsStickyMovement) {
    GameObject* other = rig.t.world().CreateObject("Gone");
    StickySurface* s = other->AddComponent<StickySurface>();
    rig.player->controlType = ControlType::Sticky;
    rig.player->targetSurface = s;
    rig.solver->gravity = Vec3{};
    rig.t.world().Destroy(other);
    rig.t.world().ProcessDestroys();
    rig.ClearForces();
    rig.Step({1, 0});
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    EXPECT_FALSE(rig.player->targetSurface);
    EXPECT_EQ(rig.solver->gravity, PlayerController::kGravity);
    EXPECT_EQ(rig.solverObject->transform().parent(), nullptr);
    // Nothing was pushed in that step.
    ExpectVecNear(ReadApplied(*rig.body).acceleration, {}, 1e-6f);
}

}  // namespace
}  // namespace wobble
