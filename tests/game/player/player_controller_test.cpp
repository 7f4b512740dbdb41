// The player controller's core: create and start, the per-step measurements,
// mode switches from contact reports and sticky triggers, damage and the
// appearance stages, and the jump routine.
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/mathf.h"
#include "game/util/tarvo_utilities.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble {
namespace {

using testing::ExpectVecNear;
using testing::PlayerRig;
using testing::ReadApplied;
using testing::RigOptions;

// Drives a controller built by PlayerRig through its entry points (solver collision events,
// trigger callbacks, TakeDamage, JumpToTarget) and reads the outcome back from the controller,
// solver, game manager and haptic and effect counters. A rig must be built before its player,
// solver or game manager is used, and a hit counts only between StartGame and the level's end.
// Reports, triggers and hits are checked right after the call, while a jump goes on over later
// frames. The controller's mode links the groups: it decides whether a contact report is heeded,
// and triggers, fatal hits and jumps all change it.
constexpr float kDt = 0.02f;

TEST(PlayerControllerCore, CreateAndStartPrepareTheController) {
    RigOptions o;
    o.regular.uprightTorque = 40.0f;
    o.regular.startingUprightTorque = 999.0f;  // authored, but the spring's base is uprightTorque
    PlayerRig rig;
    rig.Build(o);
    EXPECT_EQ(PlayerController::instance.get(), rig.player);
    EXPECT_EQ(rig.player->softbody.get(), rig.body);
    EXPECT_FLOAT_EQ(rig.player->regular.startingUprightTorque, 40.0f);
    EXPECT_EQ(rig.player->stretchGroup, 0);
    EXPECT_EQ(rig.player->legsGroup, 1);
    EXPECT_EQ(rig.ActiveStage(), 0);
    EXPECT_EQ(rig.player->skinIndex, 0);
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    // Exactly one subscription: a second would handle each report twice.
    EXPECT_EQ(rig.solver->CollisionEvent.Count(), 1u);
}

TEST(PlayerControllerCore, APlayerDestroyedWithoutItsSolverNoLongerHearsItsReports) {
    PlayerRig rig;
    rig.Build();
    // The solver sits on its own object and outlives the player here, so the player has to take
    // its subscription with it. Otherwise the next Raise would call into a destroyed controller.
    rig.t.world().Destroy(rig.playerObject);
    rig.t.world().ProcessDestroys();
    EXPECT_EQ(rig.solver->CollisionEvent.Count(), 0u);
    rig.solver->CollisionEvent.Raise(*rig.solver, {});  // nothing left to call
}

TEST(PlayerControllerCore, MeasuresVelocityAndTheWorldAngularVelocity) {
    PlayerRig rig;
    rig.Build();
    // The measurements run in None as well, and this mode adds no forces, which the last check of
    // the test relies on.
    rig.player->controlType = ControlType::None;
    Transform& tr = rig.playerObject->transform();
    Quat last = Quat::Euler(0, 90, 0);
    // The 10 degree turn is multiplied on the left, so it is a turn about the world's z axis. On
    // the right it would turn about the body's own z, which the quarter turn has moved.
    Quat now = Quat::AngleAxis(10, {0, 0, 1}) * last;
    tr.SetRotation(now);
    tr.SetLocalPosition({0.5f, 0.25f, 0});
    rig.player->lastRot = last;
    // Works back from the wanted velocity: lastPos becomes (0.48, 0.29, 0), and (0.5 - 0.48) /
    // 0.02 = 1 while (0.25 - 0.29) / 0.02 = -2.
    rig.player->lastPos = Vec3{0.5f, 0.25f, 0} - Vec3{1, -2, 0} * kDt;
    rig.Step({0, 0});
    ExpectVecNear(rig.player->velocity, {1, -2, 0}, 1e-3f, "velocity");
    // 10 degrees about world z in one step is 500 degrees/s about z, whatever
    // way the body faces: here it has made the stretch's quarter turn about
    // the vertical, which would carry z onto x if the spin were turned by it.
    ExpectVecNear(rig.player->angularVelocity, Vec3{0, 0, 500.0f}, 0.5f, "angular velocity");
    // The step remembers the pose it ended with.
    ExpectVecNear(rig.player->lastPos, {0.5f, 0.25f, 0}, 1e-6f);
    // A dot product of 1 means the same rotation with the same sign; the negated quaternion is the
    // same rotation but would give -1.
    EXPECT_NEAR(Quat::Dot(rig.player->lastRot, now), 1.0f, 1e-6f);
    // In None nothing is pushed.
    for (int i = 0; i < rig.solver->externalForces.size(); ++i) EXPECT_EQ(rig.solver->externalForces[i], ParticleForce{});
}

// --- contact reports ---

class ContactReportTest : public ::testing::Test {
protected:
    // Contacts name colliders by physics index, so the fixture keeps indices. The index of "Gone"
    // is read before its object is destroyed, which leaves a number that once was valid. Only the
    // layer tells tube from ground; the positions don't matter, because the reports are written by
    // hand.
    void SetUp() override {
        rig.Build();
        ground = rig.AddBox("Ground", {0, -5, 0}, {10, 1, 1}, false, false, 0)->physicsIndex();
        tube = rig.AddBox("Tube", {5, -5, 0}, {1, 10, 1}, false, false, PlayerController::kTubeLayer)->physicsIndex();
        BoxCollider* gone = rig.AddBox("Gone", {9, -5, 0}, {1, 1, 1}, false, false, 0);
        vanished = gone->physicsIndex();
        rig.t.world().Destroy(&gone->gameObject());
        rig.t.world().ProcessDestroys();
    }
    // Passes a pointer and a count into the caller's vector, so an empty vector becomes a report
    // with no contacts. The tests check the mode straight after, which relies on handlers running
    // inside Raise.
    void Report(const std::vector<SoftBodyContact>& contacts) {
        rig.solver->CollisionEvent.Raise(*rig.solver, {contacts.data(), static_cast<int>(contacts.size())});
    }
    static SoftBodyContact Touch(int collider, float distance = 0.0f) {
        SoftBodyContact c;
        c.colliderIndex = collider;
        c.distance = distance;
        return c;
    }
    PlayerRig rig;
    // Start at -1 so that a box that got no index is caught by the ASSERT_GE checks instead of
    // passing for an unknown collider.
    int ground = -1, tube = -1, vanished = -1;
};

// Contacts are scanned in order: ground sets isGrounded and the scan goes on, a tube selects Tube
// and ends it. Hence ground then tube gives Tube and grounded, but tube then ground gives Tube and
// not grounded. With no tube in reach the result is Regular, even when the mode was Tube.
TEST_F(ContactReportTest, ReportsSwitchBetweenRegularAndTube) {
    ASSERT_GE(ground, 0);
    ASSERT_GE(tube, 0);
    // A contact counts below a distance of 0.001: 0.0009 touches, 0.001 does not, and a negative
    // distance is an overlap that counts. Indices that lead to no live collider are skipped.
    struct Case {
        const char* what;
        ControlType from;
        std::vector<SoftBodyContact> contacts;
        ControlType to;
        bool grounded;
    } cases[] = {
        {"ground", ControlType::Regular, {Touch(ground)}, ControlType::Regular, true},
        {"ground then tube", ControlType::Regular, {Touch(ground), Touch(tube)}, ControlType::Tube, true},
        {"tube first stops the scan", ControlType::Regular, {Touch(tube), Touch(ground)}, ControlType::Tube, false},
        {"empty report in the air", ControlType::Tube, {}, ControlType::Regular, false},
        {"tube out of reach", ControlType::Tube, {Touch(tube, 0.001f)}, ControlType::Regular, false},
        {"tube just touching", ControlType::Regular, {Touch(tube, 0.0009f)}, ControlType::Tube, false},
        {"overlapping ground", ControlType::Tube, {Touch(ground, -0.05f)}, ControlType::Regular, true},
        {"gone and unknown colliders", ControlType::Regular, {Touch(vanished), Touch(9999), Touch(-1)}, ControlType::Regular, false},
    };
    for (const Case& c : cases) {
        rig.player->controlType = c.from;
        // Starts from the opposite of the expected flag, so a report that never writes isGrounded
        // fails the case.
        rig.player->isGrounded = !c.grounded;
        Report(c.contacts);
        EXPECT_EQ(rig.player->controlType, c.to) << c.what;
        EXPECT_EQ(rig.player->isGrounded, c.grounded) << c.what;
    }
}

// Both starting values of isGrounded are tried because a single one could hide a write: an obeyed
// ground report shows only against false, an obeyed empty report only against true.
TEST_F(ContactReportTest, StickyAndNoneIgnoreReports) {
    for (ControlType mode : {ControlType::Sticky, ControlType::None}) {
        for (bool grounded : {false, true}) {
            rig.player->controlType = mode;
            rig.player->isGrounded = grounded;
            Report({Touch(tube)});
            Report({});
            Report({Touch(ground)});
            EXPECT_EQ(rig.player->controlType, mode);
            EXPECT_EQ(rig.player->isGrounded, grounded);
        }
    }
}

// --- sticky triggers ---

class StickyTriggerTest : public ::testing::Test {
protected:
    void SetUp() override { rig.Build(); }
    // Builds a box with a StickySurface on its own object; the two flags let a test remove either
    // the trigger or the body, one condition at a time.
    BoxCollider* Surface(const std::string& name, Vec3 at, bool trigger = true, bool withBody = true) {
        BoxCollider* box = rig.AddBox(name, at, {3, 3, 3}, trigger, withBody);
        if (withBody) {
            box->gameObject().AddComponent<StickySurface>()->stickForce = 10.0f;
        } else {
            box->gameObject().AddComponent<StickySurface>();
        }
        return box;
    }
    PlayerRig rig;
};

TEST_F(StickyTriggerTest, EnteringASurfaceHoldsTheBodyAndCarriesItsSolver) {
    BoxCollider* wall = Surface("Wall", {4, 3, 1});
    // With a turned parent, attaching the solver while keeping its local pose would shift it in
    // the world, so the "kept in place" check can tell the two apart.
    wall->transform().SetRotation(Quat::Euler(0, 0, 25));
    Vec3 solverBefore = rig.solverObject->transform().position();
    for (ControlType from : {ControlType::Regular, ControlType::Tube, ControlType::None}) {
        rig.player->controlType = from;
        // Without the reset, the surface left from the previous pass would satisfy the
        // targetSurface check by itself.
        rig.player->targetSurface.reset();
        int pulses = rig.t.platform->mediumPulses();
        rig.player->OnTriggerEnter(*wall);
        EXPECT_EQ(rig.player->controlType, ControlType::Sticky);
        EXPECT_EQ(rig.player->targetSurface.get(), wall->gameObject().GetComponent<StickySurface>());
        EXPECT_EQ(rig.t.platform->mediumPulses(), pulses + 1);
        EXPECT_EQ(rig.solverObject->transform().parent(), &wall->transform());
        ExpectVecNear(rig.solverObject->transform().position(), solverBefore, 1e-4f, "kept in place");
    }
    // Carried along: moving the surface moves the solver.
    wall->transform().SetPosition({5, 3, 1});
    ExpectVecNear(rig.solverObject->transform().position(), solverBefore + Vec3{1, 0, 0}, 1e-4f, "carried");
}

// Each box misses exactly one condition: the first is not a trigger, the second has no body, the
// third has no StickySurface. A refused contact must leave no trace, not even a haptic pulse.
TEST_F(StickyTriggerTest, OnlyTriggersWithASurfaceOnTheirBodyCount) {
    BoxCollider* solid = Surface("Solid", {4, 3, 1}, false, true);
    BoxCollider* bodiless = Surface("NoBody", {4, 3, 1}, true, false);
    BoxCollider* plain = rig.AddBox("Plain", {4, 3, 1}, {1, 1, 1}, true, true);
    for (BoxCollider* c : {solid, bodiless, plain}) {
        rig.player->OnTriggerEnter(*c);
        EXPECT_EQ(rig.player->controlType, ControlType::Regular) << c->gameObject().name;
        EXPECT_FALSE(rig.player->targetSurface);
    }
    EXPECT_EQ(rig.t.platform->mediumPulses(), 0);
    EXPECT_EQ(rig.solverObject->transform().parent(), nullptr);
}

TEST_F(StickyTriggerTest, OnlyLeavingTheHeldSurfaceEndsStickyMovement) {
    BoxCollider* first = Surface("First", {4, 3, 1});
    BoxCollider* second = Surface("Second", {-4, 3, 1});
    rig.player->OnTriggerEnter(*first);
    rig.player->OnTriggerEnter(*second);  // the newer surface takes over
    ASSERT_EQ(rig.player->targetSurface.get(), second->gameObject().GetComponent<StickySurface>());
    EXPECT_EQ(rig.solverObject->transform().parent(), &second->transform());
    // Zeroed by hand so both exits can be read from gravity: leaving the old surface must keep it
    // at zero, leaving the held one must write kGravity.
    rig.solver->gravity = Vec3{};

    // Where surfaces overlap, the exit from the older one can arrive after the newer one has taken
    // over. The exit therefore has to be compared with targetSurface, or the player would drop off
    // the surface that holds it.
    rig.player->OnTriggerExit(*first);
    EXPECT_EQ(rig.player->controlType, ControlType::Sticky);
    EXPECT_EQ(rig.player->targetSurface.get(), second->gameObject().GetComponent<StickySurface>());
    EXPECT_EQ(rig.solver->gravity, Vec3{});

    Vec3 before = rig.solverObject->transform().position();
    rig.player->OnTriggerExit(*second);
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    EXPECT_FALSE(rig.player->targetSurface);
    EXPECT_EQ(rig.solver->gravity, PlayerController::kGravity);
    EXPECT_EQ(rig.solverObject->transform().parent(), nullptr);
    ExpectVecNear(rig.solverObject->transform().position(), before, 1e-5f, "kept in place");
}

// --- damage ---

class DamageTest : public ::testing::Test {
protected:
    // Health and stage count go in through the options, so they must be set before rig.Build. The
    // subscription comes after it, because it needs the rig's game manager.
    void Build(int health, int stages) {
        RigOptions o;
        o.health = health;
        o.stages = stages;
        rig.Build(o);
        rig.gm->LevelFailedEvent.Subscribe(EventKey::Tagged(this, 1), [this] { ++failed; });
    }
    // Reads what has been applied to the body so far. These tests run no step, so ClearForces must
    // come before a second hit whose push is to be read alone.
    Vec3 Push() const { return ReadApplied(*rig.body).acceleration; }
    PlayerRig rig;
    int failed = 0;
};

TEST_F(DamageTest, TheLastHealthPointShowsTheLastStageAndFailsTheLevel) {
    Build(1, 2);
    rig.gm->StartGame();
    Vec3 p = rig.playerObject->transform().position();
    // The height of 5 has to be dropped before normalizing. Kept in, it would make the length
    // about 7.07 instead of 5 and weaken the horizontal push.
    rig.player->TakeDamage(p + Vec3{-3, 5, 4}, 5.0f);
    EXPECT_EQ(rig.t.platform->heavyPulses(), 1);
    // Horizontal, away from the origin: (3, 0, -4) / 5.
    ExpectVecNear(Push(), Vec3{0.6f, 0, -0.8f} * 5.0f, 1e-3f, "push");
    EXPECT_EQ(rig.effectPlays->count, 1);
    EXPECT_EQ(rig.player->health, 0);
    EXPECT_EQ(rig.ActiveStage(), 1);
    EXPECT_EQ(rig.player->controlType, ControlType::None);
    EXPECT_FALSE(rig.gm->isLevelActive);
    EXPECT_TRUE(rig.gm->hasEnded());
    EXPECT_FALSE(rig.gm->isLevelSuccessful);
    EXPECT_EQ(failed, 1);

    // A second hit in the same frame finds no level running.
    rig.ClearForces();
    rig.player->TakeDamage(p + Vec3{-3, 0, 0}, 5.0f);
    EXPECT_EQ(rig.t.platform->heavyPulses(), 1);
    EXPECT_EQ(rig.player->health, 0);
    EXPECT_EQ(rig.effectPlays->count, 1);
    ExpectVecNear(Push(), {}, 1e-6f, "no push");
    EXPECT_EQ(failed, 1);
}

// Three health points need four stages, the unhurt one plus one for each hit: health goes 3, 2, 1,
// 0 while the stage goes 0, 1, 2, 3. The level fails only on the hit that reaches 0.
TEST_F(DamageTest, EachSurvivedHitAdvancesOneStage) {
    Build(3, 4);
    rig.gm->StartGame();
    Vec3 origin = rig.playerObject->transform().position() + Vec3{2, 0, 0};
    rig.player->TakeDamage(origin, 1.0f);
    EXPECT_EQ(rig.ActiveStage(), 1);
    EXPECT_EQ(rig.player->health, 2);
    rig.player->TakeDamage(origin, 1.0f);
    EXPECT_EQ(rig.ActiveStage(), 2);
    EXPECT_EQ(rig.player->skinIndex, 2);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(rig.gm->isLevelActive);
    rig.player->TakeDamage(origin, 1.0f);
    EXPECT_EQ(rig.ActiveStage(), 3);
    EXPECT_EQ(rig.player->health, 0);
    EXPECT_EQ(rig.player->controlType, ControlType::None);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(rig.t.platform->heavyPulses(), 3);
    EXPECT_EQ(rig.effectPlays->count, 3);
}

TEST_F(DamageTest, HitsWithoutAHorizontalDirectionOrForceStillCostHealth) {
    // Four hits on five health points leave one, so the level stays active and no case is ignored
    // because an earlier one was fatal.
    Build(5, 6);
    rig.gm->StartGame();
    Vec3 p = rig.playerObject->transform().position();
    // The third origin is only 5e-6 off to the side. Normalizing so short an offset would turn it
    // into a push of full strength, so it counts as no direction at all.
    struct Case {
        const char* what;
        Vec3 origin;
        float force;
    } cases[] = {{"straight above", p + Vec3{0, 5, 0}, 8.0f},
                 {"straight below", p - Vec3{0, 3, 0}, 8.0f},
                 {"within 1e-5", p + Vec3{5e-6f, 1, 0}, 8.0f},
                 {"a hammer: force 0", p + Vec3{-2, 0, 0}, 0.0f}};
    int health = 5;
    for (const Case& c : cases) {
        rig.ClearForces();
        rig.player->TakeDamage(c.origin, c.force);
        ExpectVecNear(Push(), {}, 1e-6f, c.what);
        // The expected values run 4, 3, 2, 1. The decrement inside the macro is sound because
        // EXPECT_EQ evaluates its arguments once.
        EXPECT_EQ(rig.player->health, --health) << c.what;
    }
    EXPECT_EQ(rig.t.platform->heavyPulses(), 4);
}

// Covers both sides of the active level. The force is not zero, so a push that slipped past the
// check would show up in the last line.
TEST_F(DamageTest, HitsOutsideAnActiveLevelAreIgnored) {
    Build(3, 4);
    Vec3 origin = rig.playerObject->transform().position() + Vec3{-1, 0, 0};
    rig.player->TakeDamage(origin, 9.0f);  // before the level starts
    rig.gm->StartGame();
    rig.gm->EndGame(true);
    rig.player->TakeDamage(origin, 9.0f);  // after it ended
    EXPECT_EQ(rig.t.platform->heavyPulses(), 0);
    EXPECT_EQ(rig.player->health, 3);
    EXPECT_EQ(rig.effectPlays->count, 0);
    EXPECT_EQ(rig.ActiveStage(), 0);
    ExpectVecNear(Push(), {}, 1e-6f);
}

// The second hit asks for stage 2 when only 0 and 1 exist: the old stage is hidden, none replaces
// it, and ActiveStage gives -1. Health still falls as usual, from 4 to 2.
TEST_F(DamageTest, TooFewStagesLeaveEveryStageHidden) {
    Build(4, 2);
    rig.gm->StartGame();
    Vec3 origin = rig.playerObject->transform().position() + Vec3{-1, 0, 0};
    rig.player->TakeDamage(origin, 1.0f);
    EXPECT_EQ(rig.ActiveStage(), 1);
    rig.player->TakeDamage(origin, 1.0f);
    EXPECT_EQ(rig.ActiveStage(), -1);
    EXPECT_EQ(rig.player->health, 2);
}

// --- jump ---

class JumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Build();
        // A value unlike the 0.75 used in flight, so the landing check can tell that the earlier
        // damping came back.
        rig.solver->damping = 0.1f;
        target = rig.t.world().CreateObject("Target");
        target->transform().SetPosition({6, 1, 0});
    }
    void Frame() { rig.t.Frames(1, kDt); }
    PlayerRig rig;
    GameObject* target = nullptr;
};

TEST_F(JumpTest, FliesTheArcForOneAndAHalfSecondsThenLandsInRegular) {
    const Vec3 start = rig.playerObject->transform().position();
    // The jump moves the solver's object, while the arc is worked out from the player's position.
    // This offset, fixed at take-off, carries one over to the other.
    const Vec3 offset = rig.solverObject->transform().position() - start;
    // Copied before take-off, since the target is moved later and the arc must still lead here.
    const Vec3 end = target->transform().position();
    int pulses = rig.t.platform->mediumPulses();
    // The routine's first stage runs inside this call: mode, gravity, damping and the move at t =
    // 0 are all in place before any frame has passed.
    rig.player->JumpToTarget(target->transform());
    EXPECT_EQ(rig.t.platform->mediumPulses(), pulses + 1);
    EXPECT_EQ(rig.player->controlType, ControlType::None);
    EXPECT_EQ(rig.solver->gravity, Vec3{});
    EXPECT_FLOAT_EQ(rig.solver->damping, 0.75f);
    ExpectVecNear(rig.solverObject->transform().position(), start + offset, 1e-5f, "first move at t = 0");

    // A target that moves after take-off does not bend the arc.
    target->transform().SetPosition({-20, 9, 0});

    float elapsed = kDt;  // the first stage already counted its step
    float lastMoveTime = 0.0f;
    // Adds kDt step by step instead of multiplying, so rounding builds up as in a running timer
    // and the loop agrees with the routine on which step is the last below 1.5.
    while (elapsed < 1.5f) {
        Frame();
        Vec3 expected = TarvoUtilities::ParabolicLerp(start, end, 7.0f, elapsed / 1.5f) + offset;
        ExpectVecNear(rig.solverObject->transform().position(), expected, 1e-4f, "at " + std::to_string(elapsed));
        EXPECT_EQ(rig.player->controlType, ControlType::None);
        EXPECT_EQ(rig.solver->gravity, Vec3{});
        EXPECT_FLOAT_EQ(rig.solver->damping, 0.75f);
        lastMoveTime = elapsed;
        elapsed += kDt;
    }
    // The last move used the largest accumulated time below 1.5 s.
    EXPECT_LT(lastMoveTime, 1.5f);
    EXPECT_GT(lastMoveTime, 1.5f - kDt);
    // No move is made at t = 1, so the solver is let go slightly short of the arc's end; the
    // tolerance of 0.5 allows for that gap.
    Vec3 released = rig.solverObject->transform().position();
    EXPECT_LT(Vec3::Distance(released, end + offset), 0.5f);
    // Mid-flight the arc stood 3.5 above the straight line.
    EXPECT_NEAR(TarvoUtilities::ParabolicLerp(start, end, 7.0f, 0.5f).y - (start.y + end.y) * 0.5f, 3.5f, 1e-4f);

    Frame();  // the landing step
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    EXPECT_FLOAT_EQ(rig.solver->damping, 0.1f);
    EXPECT_EQ(rig.solver->gravity, PlayerController::kGravity);
    ExpectVecNear(rig.solverObject->transform().position(), released, 1e-6f, "released where the last move put it");
}

TEST_F(JumpTest, AJumpFromStickyLeavesTheSurfaceFirst) {
    BoxCollider* wall = rig.AddBox("Wall", {2, 2, 1}, {2, 2, 2}, true, true);
    wall->gameObject().AddComponent<StickySurface>();
    rig.player->OnTriggerEnter(*wall);
    ASSERT_EQ(rig.solverObject->transform().parent(), &wall->transform());
    rig.player->JumpToTarget(target->transform());
    EXPECT_EQ(rig.solverObject->transform().parent(), nullptr);
    EXPECT_FALSE(rig.player->targetSurface);
    EXPECT_EQ(rig.player->controlType, ControlType::None);
    // Leaving a surface restores kGravity, so the jump has to zero gravity after the detach; in
    // the other order the body would fall during the flight.
    EXPECT_EQ(rig.solver->gravity, Vec3{});
}

// Uses its own rig because JumpTest builds one with default options, and health must be 1 before
// the build for a single hit to be fatal.
TEST(JumpFlight, ContactReportsAreIgnoredInFlightAndAFatalHitStillLandsInRegular) {
    RigOptions o;
    o.health = 1;
    o.stages = 2;
    PlayerRig dying;
    dying.Build(o);
    GameObject* spot = dying.t.world().CreateObject("Spot");
    spot->transform().SetPosition({3, 2, 0});
    BoxCollider* tubeBox = dying.AddBox("Tube", {0, 0, 0}, {1, 1, 1}, false, false, PlayerController::kTubeLayer);
    dying.gm->StartGame();
    dying.player->JumpToTarget(spot->transform());
    SoftBodyContact c;
    c.colliderIndex = tubeBox->physicsIndex();
    // In Regular a tube contact could switch the mode to Tube; in flight the mode is None, so the
    // report changes nothing.
    dying.solver->CollisionEvent.Raise(*dying.solver, {&c, 1});
    EXPECT_EQ(dying.player->controlType, ControlType::None);
    dying.player->TakeDamage(spot->transform().position() + Vec3{5, 0, 0}, 1.0f);
    EXPECT_FALSE(dying.gm->isLevelActive);
    // 80 frames of 0.02 s make 1.6 s, enough to pass the 1.5 s flight and its landing step. The
    // fatal hit also set None, but the jump keeps running after the level ends and its landing
    // writes Regular over it.
    for (int i = 0; i < 80; ++i) dying.t.Frames(1, kDt);
    EXPECT_EQ(dying.player->controlType, ControlType::Regular);
    EXPECT_EQ(dying.solver->gravity, PlayerController::kGravity);
}

}  // namespace
}  // namespace wobble
