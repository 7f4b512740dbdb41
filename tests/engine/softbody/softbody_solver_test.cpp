// The soft-body solver: resting on a floor, no tunnelling through thin walls,
// robustness under random abuse, riding moving platforms, bodies carried by
// the solver object, force modes, the external-force list, the contact report,
// a body held to its depth, the volume a body keeps, and a soft body that
// slips off what it catches on instead of being drawn out after it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/math/random.h"
#include "engine/physics/rigidbody.h"
#include "tests/engine/softbody/softbody_fixture.h"

namespace wobble::testing {
namespace {

// Fresh scenes are built for each check: colliders and a body go in, the scene advances in fixed
// steps of 0.02 s, and particles or the actor's pose are read back and compared within small
// tolerances. Forces last for one step, so a steady push is added again inside the loop before
// each Step. Tests that measure movement usually let the body settle first and take their baseline
// then, so the drop isn't counted. Where a setting is said to cause something, the same scene
// often runs again without it as a control.
bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(SoftBodySolverTest, DroppedBodyComesToRestOnTheFloorWithoutSinking) {
    SoftBodyScene s;
    s.AddFloor(0.0f);
    SoftBodyActor* body = s.AddJelly({0, 1.2f, 0});
    ASSERT_GT(body->particleCount(), 150);
    s.Step(150);  // 3 s
    // The body is watched for one more second and the worst reading is kept, so one that still
    // rocks or briefly dips can't pass on a single lucky sample.
    float worstRms = 0.0f, lowest = 1e30f;
    float y0 = body->CenterOfMass().y;
    for (int i = 0; i < 50; ++i) {
        s.Step();
        worstRms = std::fmax(worstRms, s.RmsSpeed());
        lowest = std::fmin(lowest, s.LowestParticleBottom());
    }
    EXPECT_LT(worstRms, 0.01f);
    EXPECT_GT(lowest, -0.01f) << "particles sink into the floor";
    EXPECT_NEAR(body->CenterOfMass().y, y0, 0.01f);
    EXPECT_GT(y0, 0.35f) << "the body keeps most of its height";
    // The actor's object sits at the body's centre.
    Vec3 c = body->CenterOfMass();
    EXPECT_NEAR((body->transform().position() - c).Magnitude(), 0.0f, 1e-4f);
}

TEST(SoftBodySolverTest, NoParticlePassesThroughAThinWallAtTwentyUnitsPerSecond) {
    for (float angle : {0.0f, 30.0f}) {
        SoftBodyScene s;
        s.solver->gravity = {0, 0, 0};
        s.AddBox("wall", {1.0f, 0, 0}, {0.05f, 6, 6}, Quat::Euler(0, angle, 0));
        SoftBodyActor* body = s.AddJelly({-1.0f, 0, 0});
        s.Step();  // places the particles
        for (int i = 0; i < s.solver->particleCount(); ++i) s.solver->SetParticleVelocity(i, {20, 0, 0});
        for (int step = 0; step < 60; ++step) {
            s.Step();
            for (int i = 0; i < s.solver->particleCount(); ++i) {
                Vec3 p = s.solver->ParticlePosition(i);
                // Signed distance to the wall's mid-plane along its normal.
                Vec3 n = Quat::Euler(0, angle, 0) * Vec3{1, 0, 0};
                // The particle's centre is tested against the wall's mid-plane, so some overlap
                // with the near face is tolerated. With the wall at 0 degrees, x = 0.9 gives -0.1
                // and passes, while x = 1.1 gives 0.1 and fails. Checking at every step also
                // catches a particle that crosses and later comes back.
                ASSERT_LT(Vec3::Dot(p - Vec3{1.0f, 0, 0}, n), 0.0f) << "particle " << i << " crossed at step " << step << ", wall at " << angle;
            }
        }
        EXPECT_LT(body->CenterOfMass().x, 1.0f);
    }
}

TEST(SoftBodySolverTest, TenThousandStepsOfRandomForcesAndHitsStayFiniteAndBounded) {
    SoftBodyScene s;
    s.AddFloor(0.0f);
    s.AddBox("left", {-4, 2, 0}, {0.2f, 6, 6});
    s.AddBox("right", {4, 2, 0}, {0.2f, 6, 6});
    BoxCollider* hammer = s.AddBox("hammer", {0, 3, 0}, {0.6f, 0.6f, 0.6f});
    SoftBodyActor* body = s.AddJelly({0, 1.0f, 0});
    // The fixed seed replays the same forces and hammer jumps on every run, so the step and
    // particle named in a failure can be reached again.
    Random rng(1234);
    float worstSpeed = 0.0f;
    for (int step = 0; step < 10000; ++step) {
        Vec3 a{rng.Range(-60.0f, 60.0f), rng.Range(-60.0f, 60.0f), rng.Range(-20.0f, 20.0f)};
        body->AddForce(a, ForceMode::Acceleration);
        body->AddTorque({rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f)}, ForceMode::Acceleration);
        if (rng.Range(0, 20) == 0) body->AddForce({rng.Range(-15.0f, 15.0f), rng.Range(-5.0f, 15.0f), 0}, ForceMode::VelocityChange);
        int p = rng.Range(0, s.solver->particleCount());
        // This write comes after AddForce and AddTorque on purpose: it replaces the share they
        // left on this particle. Placed before them, it would be added to instead, and the mix of
        // both ways of setting a force would go untested.
        s.solver->externalForces[p] = {rng.Range(-5.0f, 5.0f), rng.Range(-5.0f, 5.0f), 0, 0};
        body->deformationResistance = rng.Range(0.05f, 1.0f);
        // The hammer jumps about, sometimes right into the body.
        if (rng.Range(0, 10) == 0) {
            Vec3 c = body->CenterOfMass();
            hammer->transform().SetPosition(c + Vec3{rng.Range(-0.8f, 0.8f), rng.Range(-0.8f, 0.8f), rng.Range(-0.3f, 0.3f)});
            hammer->transform().SetRotation(Quat::Euler(rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f)));
        }
        s.Step();
        for (int i = 0; i < s.solver->particleCount(); ++i) {
            Vec3 x = s.solver->LocalParticlePosition(i), v = s.solver->LocalParticleVelocity(i);
            // This has to stand before the speed is folded in. std::fmax ignores a NaN argument
            // and returns the other one, so a broken velocity would leave no trace in worstSpeed.
            ASSERT_TRUE(Finite(x) && Finite(v)) << "step " << step << " particle " << i;
            worstSpeed = std::fmax(worstSpeed, v.Magnitude());
        }
    }
    // worstSpeed covers all particles at the end of all 10000 steps, so the cap has to hold
    // throughout and not just at the finish. The small margin is for rounding in the magnitude.
    EXPECT_LE(worstSpeed, s.solver->maxSpeed + 1e-3f);
    // Still one body: every particle near the centre, nothing flung away.
    Vec3 c = body->CenterOfMass();
    for (int i = 0; i < s.solver->particleCount(); ++i) EXPECT_LT((s.solver->ParticlePosition(i) - c).Magnitude(), 2.5f);
}

TEST(SoftBodySolverTest, AMovingPlatformCarriesARestingBody) {
    SoftBodyScene s;
    BoxCollider* platform = s.AddBox("platform", {0, -0.25f, 0}, {3, 0.5f, 3});
    platform->gameObject().AddComponent<Rigidbody>();
    SoftBodyActor* body = s.AddJelly({0, 0.7f, 0});
    // The body lands and settles for two seconds before the start point is taken, otherwise its
    // fall would count towards the vertical movement checked below.
    s.Step(100);
    Vec3 start = body->CenterOfMass();
    // Sideways at 1 unit/s for 2 s, then up at 0.5 unit/s for 1 s.
    for (int i = 0; i < 100; ++i) {
        platform->transform().Translate({0.02f, 0, 0});
        s.Step();
    }
    for (int i = 0; i < 50; ++i) {
        platform->transform().Translate({0, 0.01f, 0});
        s.Step();
    }
    Vec3 moved = body->CenterOfMass() - start;
    // The platform goes from rest to full speed within one step, so the body may slip a little
    // before friction brings it along. The tolerance of 0.15 on 2 units leaves room for that.
    EXPECT_NEAR(moved.x, 2.0f, 0.15f) << "friction carries the body along";
    EXPECT_NEAR(moved.y, 0.5f, 0.05f) << "the lift raises it without sinking";
    // The platform is 0.5 tall, so its top face lies 0.25 above its position. Particles may sink
    // 0.02 below that face.
    EXPECT_GT(s.LowestParticleBottom(), platform->transform().position().y + 0.25f - 0.02f);
}

TEST(SoftBodySolverTest, ATurningPlatformTurnsTheBodyWithIt) {
    SoftBodyScene s;
    BoxCollider* disc = s.AddBox("turntable", {0, -0.25f, 0}, {6, 0.5f, 6});
    JellyBodyParams boxy;
    boxy.roundness = 8.0f;  // a flat-bottomed body rides; a rounder one may roll
    SoftBodyActor* body = s.AddJelly({1.5f, 0.7f, 0}, boxy);
    s.Step(100);
    float a0 = std::atan2(body->CenterOfMass().z, body->CenterOfMass().x);
    float applied = 0.0f;
    for (int i = 0; i < 100; ++i) {  // spin up to 45 degrees/s about y over half a second
        // The turn per step grows from 0 to 0.9 degrees over 25 steps, so friction isn't asked to
        // start the body at once. The ramp adds 0.9 * (0 + 1 + ... + 24) / 25 = 10.8 degrees and
        // the other 75 steps add 67.5, so applied ends at about 78.3.
        float turn = 0.9f * std::fmin(1.0f, static_cast<float>(i) / 25.0f);
        disc->transform().Rotate({0, turn, 0}, false);
        applied += turn;
        s.Step();
    }
    float a1 = std::atan2(body->CenterOfMass().z, body->CenterOfMass().x);
    // The absolute value drops the sense of rotation, since an angle from atan2(z, x) need not
    // grow the same way as a turn about y. At about 78 degrees the difference also stays clear of
    // the jump atan2 makes at 180.
    float turned = std::fabs(a1 - a0) * mathf::kRad2Deg;
    EXPECT_NEAR(turned, applied, 6.0f);
    // The body must keep its distance from the axis: sliding outwards, or lagging on a curved
    // path, would show here even if the angle came out right.
    EXPECT_NEAR(std::hypot(body->CenterOfMass().x, body->CenterOfMass().z), 1.5f, 0.05f);
    // The body turns about its own vertical too, as the disc does.
    float ang;
    Vec3 axis;
    body->transform().rotation().ToAngleAxis(ang, axis);
    EXPECT_NEAR(ang * mathf::kRad2Deg, applied, 8.0f);
}

TEST(SoftBodySolverTest, MovingOrReparentingTheSolverObjectCarriesEveryParticle) {
    SoftBodyScene s;
    s.solver->gravity = {0, 0, 0};
    SoftBodyActor* body = s.AddJelly({0, 0, 0});
    s.Step(5);
    // These are world positions, read before the solver object is moved. The expected value below
    // applies shift and turn directly to them, which holds only while the object starts at the
    // origin without rotation.
    std::vector<Vec3> local;
    for (int i = 0; i < s.solver->particleCount(); ++i) local.push_back(s.solver->ParticlePosition(i));
    Quat turn = Quat::Euler(0, 0, 30);
    Vec3 shift{5, 2, -1};
    s.solverObject->transform().SetPositionAndRotation(shift, turn);
    // No step runs between the move and this check: particle positions must follow the solver
    // object's transform at once. The actor's own transform is different and catches up only in
    // the step after.
    for (int i = 0; i < s.solver->particleCount(); ++i) {
        Vec3 expected = shift + turn * local[static_cast<std::size_t>(i)];
        EXPECT_NEAR((s.solver->ParticlePosition(i) - expected).Magnitude(), 0.0f, 1e-4f);
    }
    s.Step();
    EXPECT_NEAR((body->transform().position() - shift).Magnitude(), 0.0f, 1e-3f) << "the actor follows at the next step";
    EXPECT_NEAR(std::fabs(Quat::Dot(body->transform().rotation(), turn)), 1.0f, 1e-4f);
    // Parented to a moving object, keeping its world pose.
    GameObject* carrier = s.world.CreateObject("carrier");
    s.solverObject->transform().SetParent(&carrier->transform(), true);
    carrier->transform().SetPosition({0, 10, 0});
    s.Step();
    EXPECT_NEAR(body->transform().position().y, shift.y + 10.0f, 1e-3f);
}

// A loose cloud of particles of unequal masses, no shape, no collisions.
SoftBodyActor* AddCloud(SoftBodyScene& s) {
    // With gravity and both kinds of damping off, and no stiffness set further down, the forces a
    // test adds are the only thing that changes a particle's velocity, so expected values can be
    // worked out by hand.
    s.solver->gravity = {0, 0, 0};
    s.solver->damping = 0.0f;
    s.solver->internalDamping = 0.0f;
    GameObject* o = s.world.CreateObject("cloud", &s.solverObject->transform());
    auto* a = o->AddComponent<SoftBodyActor>();
    SoftBodyBlueprint bp;
    const float masses[] = {0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    // The five particles sit one unit apart along x, and their masses add up to 15.5. The heavy
    // end pulls the centre of mass to x = 49 / 15.5, about 3.16, well away from the middle
    // particle.
    for (int i = 0; i < 5; ++i) bp.particles.push_back({{static_cast<float>(i), 0, 0}, masses[i], 0.1f});
    // The group lists actor particles 0 and 2, so the second place in the group is not actor
    // particle 1. A mix-up of the two kinds of index therefore shows.
    bp.groups.push_back({{0, 2}});
    a->SetBlueprint(bp);
    a->deformationResistance = 0.0f;
    s.Step();
    return a;
}

TEST(SoftBodySolverTest, AccelerationModeGivesEveryParticleTheSameAccelerationWhateverItsMass) {
    SoftBodyScene s;
    SoftBodyActor* a = AddCloud(s);
    a->AddForce({3, -1, 2}, ForceMode::Acceleration);
    s.Step();
    for (int i = 0; i < a->particleCount(); ++i) {
        // The expected x velocity is 3 * 0.02 = 0.06 for the 0.5 mass and the 8 mass alike. If the
        // mass were not cancelled out, the two would differ sixteenfold.
        Vec3 v = a->ParticleVelocity(i);
        // Velocities come from position changes, so they carry float rounding of the positions.
        EXPECT_NEAR(v.x, 3 * SoftBodyScene::kDt, 3e-4f) << i;
        EXPECT_NEAR(v.y, -1 * SoftBodyScene::kDt, 3e-4f) << i;
        EXPECT_NEAR(v.z, 2 * SoftBodyScene::kDt, 3e-4f) << i;
    }
    // Force mode moves the whole body by F / M.
    s.Step();
    Vec3 before = a->LinearVelocity();
    a->AddForce({15.5f, 0, 0}, ForceMode::Force);  // total mass 15.5
    s.Step();
    // The earlier push left the cloud moving at 0.06 along x, so only the change counts. A force
    // of 15.5 on a mass of 15.5 gives 1 unit/s², hence 0.02 after one step.
    EXPECT_NEAR((a->LinearVelocity() - before).x, 1.0f * SoftBodyScene::kDt, 3e-4f);
    // Torque in acceleration mode spins about the centre of mass: alpha x r for every particle.
    SoftBodyScene s2;
    SoftBodyActor* b = AddCloud(s2);
    Vec3 c = b->CenterOfMass();
    b->AddTorque({0, 0, 2}, ForceMode::Acceleration);
    s2.Step();
    for (int i = 0; i < b->particleCount(); ++i) {
        // The offset is read after the step, when the particle has already moved. That is at most
        // about 2 * 3.16 * 0.02 * 0.02 = 0.0025 units, which shifts the expected velocity by
        // roughly 1e-4, well inside the tolerance.
        Vec3 r = b->ParticlePosition(i) - c;
        Vec3 expected = Vec3::Cross({0, 0, 2}, r) * SoftBodyScene::kDt;
        EXPECT_NEAR((b->ParticleVelocity(i) - expected).Magnitude(), 0.0f, 2e-3f) << i;
    }
}

TEST(SoftBodySolverTest, ExternalForcesAreClearedAfterAStepAndADirectWriteReplacesAddedShares) {
    SoftBodyScene s;
    SoftBodyActor* a = AddCloud(s);
    a->AddForce({0, 2, 0}, ForceMode::Acceleration);
    int target = a->GroupSolverIndex(0, 1);  // group 0's second particle: actor particle 2, mass 2
    ASSERT_EQ(target, a->SolverIndex(2));
    EXPECT_EQ(s.solver->externalForces[target], (ParticleForce{0, 4, 0, 0})) << "m * a accumulated";
    s.solver->externalForces[target] = {0, -6, 0, 0};
    s.Step();
    for (int i = 0; i < s.solver->externalForces.size(); ++i) EXPECT_EQ(s.solver->externalForces[i], ParticleForce{}) << i;
    for (int i = 0; i < a->particleCount(); ++i) {
        // Replacing gives particle 2 a velocity of -6 / 2 * 0.02 = -0.06, and the others keep 2 *
        // 0.02 = 0.04. Had the write been added to the 4 already there, particle 2 would end at
        // -0.02 instead.
        float expected = i == 2 ? -6.0f / 2.0f * SoftBodyScene::kDt : 2.0f * SoftBodyScene::kDt;
        EXPECT_NEAR(a->ParticleVelocity(i).y, expected, 3e-4f) << i;
    }
    // Nothing carries over into the next step.
    Vec3 v = a->ParticleVelocity(0);
    s.Step();
    // Nothing slows or pulls the cloud, so its velocity must stay as it was. A force left over
    // from the last step would add another 0.04 here.
    EXPECT_NEAR((a->ParticleVelocity(0) - v).Magnitude(), 0.0f, 1e-6f);
}

TEST(SoftBodySolverTest, ContactReportComesOnceAStepWithCollidersThatMapBack) {
    SoftBodyScene s;
    BoxCollider* floor = s.AddFloor(0.0f);
    BoxCollider* fog = s.AddBox("fog", {0, 0.5f, 0}, {3, 1, 3});
    fog->isTrigger = true;
    SoftBodyActor* body = s.AddJelly({0, 1.5f, 0});
    // lastCount starts at -1 so that an event that was never raised can't be mistaken for a report
    // with no contacts.
    int raises = 0, lastCount = -1;
    bool sawTrigger = false, allFloor = true;
    float closest = 1e30f;
    s.solver->CollisionEvent.Subscribe(EventKey::Tagged(&raises, 1), [&](SoftBodySolver& solver, const SoftBodyContactReport& r) {
        ++raises;
        lastCount = r.size();
        for (const SoftBodyContact& c : r) {
            Collider* col = solver.ColliderOf(c);
            if (col == fog) sawTrigger = true;
            if (col != floor) allFloor = false;
            EXPECT_EQ(s.physics.ColliderAt(c.colliderIndex), col);
            EXPECT_GE(c.particle, 0);
            EXPECT_LT(c.particle, solver.particleCount());
            EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f);
            closest = std::fmin(closest, c.distance);
        }
    });
    s.Step(200);
    // The count includes the steps when the body was still falling and touched nothing, so the
    // event is tied to the step and not to having contacts.
    EXPECT_EQ(raises, 200);
    EXPECT_GT(lastCount, 0);
    EXPECT_FALSE(sawTrigger) << "trigger volumes are not contacts";
    EXPECT_TRUE(allFloor);
    EXPECT_LT(closest, 0.001f);
    EXPECT_LT(body->CenterOfMass().y, 0.7f) << "the body fell through the trigger onto the floor";
    // In mid-air the report still comes, empty.
    body->AddForce({0, 400, 0}, ForceMode::VelocityChange);
    s.Step(3);
    EXPECT_EQ(raises, 203);
    EXPECT_EQ(lastCount, 0);
}

TEST(SoftBodySolverTest, BodyRestsOnATiltedBoxThroughFriction) {
    SoftBodyScene s;
    Quat tilt = Quat::Euler(0, 0, 20);
    s.AddBox("slope", {0, -0.5f, 0}, {10, 1, 4}, tilt);
    JellyBodyParams boxy;
    boxy.roundness = 8.0f;
    GameObject* holder = s.world.CreateObject("holder", &s.solverObject->transform());
    holder->transform().SetPositionAndRotation({0, 0.7f, 0}, tilt);  // placed flat on the slope
    auto* body = holder->AddComponent<SoftBodyActor>();
    body->SetBlueprint(BuildJellyBody(boxy));
    s.Step(100);
    // The first two seconds let the body settle into the slope. Only the creep during the next two
    // seconds is held against static friction.
    Vec3 p0 = body->CenterOfMass();
    s.Step(100);
    EXPECT_LT((body->CenterOfMass() - p0).Magnitude(), 0.05f) << "static friction holds it on a 20 degree slope";
    // Friction is switched off on the same resting body, so nothing else differs between holding
    // and sliding. The slope is turned by +20 degrees about z, which lifts its +x side, so
    // downhill is towards lower x.
    s.solver->staticFriction = s.solver->dynamicFriction = 0.0f;
    s.Step(50);
    EXPECT_LT(body->CenterOfMass().x, p0.x - 0.3f) << "without friction it slides down";
}

TEST(SoftBodySolverTest, ActorFollowsTheBodysCentreAndBestFitRotation) {
    SoftBodyScene s;
    s.solver->gravity = {0, 0, 0};
    s.solver->damping = 0.0f;
    Quat turn = Quat::Euler(0, 0, 40);
    Vec3 shift{1, 2, 0};
    GameObject* o = s.world.CreateObject("body", &s.solverObject->transform());
    o->transform().SetPositionAndRotation(shift, turn);
    auto* body = o->AddComponent<SoftBodyActor>();
    body->SetBlueprint(BuildJellyBody(JellyBodyParams{}));
    s.Step();
    EXPECT_NEAR((body->transform().position() - shift).Magnitude(), 0.0f, 1e-3f);
    // A quaternion and its negative describe the same rotation, so the dot product may come out
    // near -1 for a perfect match. The absolute value accepts both.
    EXPECT_NEAR(std::fabs(Quat::Dot(body->transform().rotation(), turn)), 1.0f, 1e-5f);
    // Spin the whole body at 2 rad/s about z: the actor turns with it and stays at the centre.
    Vec3 c = body->CenterOfMass();
    // Each particle gets the velocity of a rigid spin, the cross product of the angular velocity
    // with its offset from the centre. SolverIndex turns the actor's particle number into the
    // solver's, which SetParticleVelocity expects.
    for (int i = 0; i < body->particleCount(); ++i) {
        Vec3 r = body->ParticlePosition(i) - c;
        s.solver->SetParticleVelocity(body->SolverIndex(i), Vec3::Cross({0, 0, 2}, r));
    }
    s.Step(10);
    float ang;
    Vec3 axis;
    (body->transform().rotation() * turn.Inverse()).ToAngleAxis(ang, axis);
    // Multiplying by the inverse of the starting turn leaves just the rotation gained since: 2
    // rad/s over 10 steps of 0.02 s is 0.4 rad.
    EXPECT_NEAR(ang, 2.0f * 10 * SoftBodyScene::kDt, 0.03f);
    EXPECT_NEAR(std::fabs(axis.z), 1.0f, 1e-3f);
    EXPECT_NEAR((body->transform().position() - c).Magnitude(), 0.0f, 0.01f);
}

TEST(SoftBodySolverTest, RunsAreDeterministic) {
    // Scene, body and random generator are all created inside the lambda, so the second run
    // inherits nothing from the first through them.
    auto run = [] {
        SoftBodyScene s;
        s.AddFloor(0.0f);
        SoftBodyActor* body = s.AddJelly({0, 1.0f, 0});
        Random rng(7);
        for (int i = 0; i < 150; ++i) {
            body->AddForce({rng.Range(-20.0f, 20.0f), 0, 0}, ForceMode::Acceleration);
            s.Step();
        }
        std::vector<float> out;
        for (int i = 0; i < s.solver->particleCount(); ++i) {
            Vec3 p = s.solver->LocalParticlePosition(i);
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    // The floats are compared exactly, without a tolerance, because even a last-digit difference
    // means the runs parted. A NaN also fails this, as it never equals itself.
    EXPECT_EQ(run(), run());
}

TEST(SoftBodySolverTest, SystemStepsEveryLiveSolverOnce) {
    SoftBodyScene s;
    GameObject* other = s.world.CreateObject("solver2");
    auto* second = other->AddComponent<SoftBodySolver>();
    int firstRaises = 0, secondRaises = 0;
    s.solver->CollisionEvent.Subscribe(EventKey::Tagged(&firstRaises, 1),
                                       [&](SoftBodySolver&, const SoftBodyContactReport&) { ++firstRaises; });
    second->CollisionEvent.Subscribe(EventKey::Tagged(&secondRaises, 1),
                                     [&](SoftBodySolver&, const SoftBodyContactReport&) { ++secondRaises; });
    ASSERT_EQ(s.system.solvers().size(), 2u);
    s.Step(3);
    // A disabled solver must be passed over while the other goes on: the first counts 3 + 2 = 5
    // raises and the second stays at 3.
    second->enabled = false;
    s.Step(2);
    EXPECT_EQ(firstRaises, 5);
    EXPECT_EQ(secondRaises, 3);
    s.world.Destroy(other);
    s.world.ProcessDestroys();
    EXPECT_EQ(s.system.solvers().size(), 1u);
}

}  // namespace
}  // namespace wobble::testing

namespace wobble::testing {
namespace {

// Angle between two orientations, degrees.
float AngleOf(const Quat& a, const Quat& b) {
    // The dot product of two unit quaternions is the cosine of half the angle between them, hence
    // the doubling: 60 degrees apart gives 0.866, whose arccosine is 30. The absolute value treats
    // q and -q as one orientation, and the cap at 1 keeps rounding from pushing acos out of its
    // range, where it returns NaN. The result lies between 0 and 180.
    return 2.0f * std::acos(std::fmin(1.0f, std::fabs(Quat::Dot(a.Normalized(), b.Normalized())))) * mathf::kRad2Deg;
}

TEST(SoftBodySolverTest, ALockedDepthKeepsTheBodyOnItsPlaneWhateverPushesIt) {
    // The unlocked run is the control: it proves that the same push really would carry the body
    // off its plane, so the locked result means something.
    for (bool lock : {false, true}) {
        SoftBodyScene s;
        s.AddFloor(0.0f);
        s.solver->lockDepth = lock;
        SoftBodyActor* body = s.AddJelly({0, 0.6f, 0.5f});  // its plane is z = 0.5
        s.Step(25);
        const Vec3 start = body->CenterOfMass();
        Quat turned0 = body->transform().rotation();
        for (int i = 0; i < 75; ++i) {
            // Along the course, into the depth, tumbling towards the viewer and turning about the vertical.
            body->AddForce({6, 0, 8}, ForceMode::Acceleration);
            body->AddTorque({10, 8, 0}, ForceMode::Acceleration);
            s.Step();
        }
        Vec3 c = body->CenterOfMass();
        EXPECT_GT(c.x - start.x, 1.0f) << "lock " << lock << ": the push along the course moves it";
        if (lock) {
            EXPECT_NEAR(c.z, 0.5f, 0.02f) << "it left its plane";
            EXPECT_NEAR(start.z, 0.5f, 0.02f);
            // It still turns, and its particles still move in depth.
            EXPECT_GT(AngleOf(turned0, body->transform().rotation()), 20.0f);
        } else {
            EXPECT_GT(c.z - start.z, 1.0f) << "without the lock the depth push carries it";
        }
    }
}

TEST(SoftBodySolverTest, CarryingTheBodyByItsSolverObjectIntoAWallDoesNotPushItIn) {
    // A jump moves the solver object along its arc, step by step; a wall in the way must stop the body.
    SoftBodyScene s;
    s.solver->gravity = {0, 0, 0};
    BoxCollider* wall = s.AddBox("wall", {2.0f, 0, 0}, {0.3f, 3, 3});
    s.AddJelly({0, 0, 0});
    s.Step(5);
    PhysicsWorld& pw = s.physics;
    float deepest = 0.0f;
    for (int step = 0; step < 40; ++step) {
        s.solverObject->transform().Translate({0.25f, 0, 0});  // 12.5 units/s
        s.Step();
        const WorldShape& shape = pw.Shape(wall->physicsIndex()).current;
        for (int i = 0; i < s.solver->particleCount(); ++i) {
            float r = s.solver->ParticleRadius(i);
            // Depth is measured in radii: 0 when the particle just touches the wall, 0.5 when it
            // is half a radius in, and 1 when its centre lies on the surface. Going above 1 takes
            // a negative distance.
            deepest = std::fmax(deepest, (r - ClosestSurfacePoint(shape, s.solver->ParticlePosition(i)).distance) / r);
        }
    }
    EXPECT_LE(deepest, 1.0f) << "a particle's centre went into the wall";
    float front = -1e30f;
    for (int i = 0; i < s.solver->particleCount(); ++i) front = std::fmax(front, s.solver->ParticlePosition(i).x);
    // The wall is 0.3 thick and centred at x = 2, so its near face is at 1.85. No particle centre
    // may reach it, although the solver object itself has travelled 10 units by now.
    EXPECT_LT(front, 1.85f) << "the body went through the wall";
    // A move too far for one step is a teleport: it carries the body and sweeps nothing.
    const float before = s.solver->ParticlePosition(0).x + s.solver->ParticleVelocity(0).x * SoftBodyScene::kDt;
    // The object stands at x = 10 after its 40 moves, so the jump is 30 units. The particle should
    // land at its old place plus that jump, plus the one step of drift already included in before.
    const float jump = 40.0f - s.solverObject->transform().position().x;
    s.solverObject->transform().SetPosition({40, 0, 0});
    s.Step();
    EXPECT_NEAR(s.solver->ParticlePosition(0).x, before + jump, 0.05f);
}

// A lid comes down on a jelly resting on the floor and squashes it to half its height.
struct Squash {
    // The three extents run between particle centres, without their radii. The volume is a ratio
    // to the rest volume, so 1 means fully kept.
    float height = 0.0f, width = 0.0f, depth = 0.0f, volume = 0.0f;
};
// The body settles for two seconds with its pressure and compliance already set, and the lid
// starts from the height it has then, so each setting is pressed to half of its own resting
// height. Measurements are taken with the lid still down.
Squash PressToHalfHeight(float pressure, float compliance = 0.0f) {
    SoftBodyScene s;
    s.AddFloor(0.0f);
    SoftBodyActor* body = s.AddJelly({0, 0.55f, 0});
    body->pressure = pressure;
    body->volumeCompliance = compliance;
    s.Step(100);
    float top = -1e30f;
    for (int i = 0; i < s.solver->particleCount(); ++i) top = std::fmax(top, s.solver->ParticlePosition(i).y + s.solver->ParticleRadius(i));
    BoxCollider* lid = s.AddBox("lid", {0, top + 0.5f, 0}, {6, 1, 6});
    const float low = top * 0.5f;
    for (int i = 0; i <= 100; ++i) {
        // The lid's underside goes from top to low in a straight line over 75 steps, then stays
        // there while the body adjusts. At i = 30 the fraction is 0.4, which puts it at 0.8 of
        // top. The lid is 1 tall, so its centre is set 0.5 higher.
        float y = top + (low - top) * std::fmin(1.0f, static_cast<float>(i) / 75.0f);
        lid->transform().SetPosition({0, y + 0.5f, 0});
        s.Step();
    }
    Squash q;
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    for (int i = 0; i < s.solver->particleCount(); ++i) {
        Vec3 p = s.solver->ParticlePosition(i);
        lo = Vec3::Min(lo, p);
        hi = Vec3::Max(hi, p);
    }
    q.height = hi.y - lo.y;
    q.width = hi.x - lo.x;
    q.depth = hi.z - lo.z;
    q.volume = body->Volume() / body->RestVolume();
    return q;
}

TEST(SoftBodySolverTest, ASquashedBodyKeepsItsVolumeAndSpreads) {
    const JellyBodyParams p;
    Squash kept = PressToHalfHeight(1.0f);
    EXPECT_NEAR(kept.volume, 1.0f, 0.05f);
    // At half the height, a kept volume needs twice the footprint, about 1.41 times as much along
    // each horizontal axis if it spreads evenly. The bound of 1.25 leaves room for rounded sides
    // and for extents taken between centres.
    EXPECT_GT(kept.width, p.size.x * 1.25f);
    EXPECT_GT(kept.depth, p.size.z * 1.25f);
    // Without a volume to keep, the same press squeezes it out of the body.
    Squash lost = PressToHalfHeight(0.0f);
    EXPECT_LT(lost.volume, 0.8f);
    EXPECT_LT(lost.width, kept.width - 0.2f);
    // A compliant volume gives under the lid, but keeps more than none.
    Squash soft = PressToHalfHeight(1.0f, 1e-3f);
    // The compliant body has to fall between the other two results, which shows that compliance
    // softens the volume constraint without switching it off.
    EXPECT_LT(soft.volume, kept.volume - 0.02f);
    EXPECT_GT(soft.volume, lost.volume);
}

// Pressure acts as the target ratio of volume to rest volume, so 1.25 should swell the body to
// 1.25 times its rest volume and 0.8 should shrink it. Gravity is off and there are no colliders,
// so nothing outside the body affects the ratio.
TEST(SoftBodySolverTest, PressureSetsTheVolumeTheBodyKeeps) {
    for (float pressure : {0.8f, 1.0f, 1.25f}) {
        SoftBodyScene s;
        s.solver->gravity = {0, 0, 0};
        SoftBodyActor* body = s.AddJelly({0, 0, 0});
        body->pressure = pressure;
        s.Step(100);
        EXPECT_NEAR(body->Volume() / body->RestVolume(), pressure, 0.03f) << "pressure " << pressure;
        for (int i = 0; i < s.solver->particleCount(); ++i) ASSERT_TRUE(Finite(s.solver->ParticlePosition(i)));
    }
}

// A soft jelly dropped with its edge over the end of a bar tips off it. Its
// particles left on the bar are pulled far from their place in the body and
// slip, so it falls whole; gripping there, they would hang the rest of the
// body from the bar in a long drip.
TEST(SoftBodySolverTest, ASoftBodyCaughtOnTheEndOfABarFallsOffItWhole) {
    for (float overhang : {0.2f, 0.4f}) {
        SoftBodyScene s;
        s.AddBox("bar", {0, 2.0f, 0}, {3, 0.3f, 3});
        JellyBodyParams p;
        p.clusterSpan = 1;  // small clusters: the softest build, as the player's jelly
        SoftBodyActor* body = s.AddJelly({1.5f + overhang, 2.65f, 0}, p);
        body->deformationResistance = 0.08f;
        float restHeight = 0.0f, tallest = 0.0f;
        for (int i = 0; i < 200; ++i) {
            s.Step();
            float lo = 1e30f, hi = -1e30f;
            for (int k = 0; k < s.solver->particleCount(); ++k) {
                lo = std::fmin(lo, s.solver->ParticlePosition(k).y);
                hi = std::fmax(hi, s.solver->ParticlePosition(k).y);
            }
            if (i == 0) restHeight = hi - lo;
            tallest = std::fmax(tallest, hi - lo);
        }
        EXPECT_LT(body->CenterOfMass().y, -10.0f) << "overhang " << overhang << ": it hangs from the bar";
        EXPECT_LT(tallest, restHeight * 2.0f) << "overhang " << overhang << ": it was drawn out";
    }
}

// A particle put on the far side of a thin wall from its body is pulled back
// towards its place in the body within a step, much further than its velocity
// would take it; the wall still stops it.
TEST(SoftBodySolverTest, AParticlePulledBackToItsBodyThroughAThinWallIsStoppedByIt) {
    SoftBodyScene s;
    s.AddFloor(0.0f);
    BoxCollider* wall = s.AddBox("wall", {1.2f, 1.5f, 0}, {0.1f, 3, 4});
    SoftBodyActor* body = s.AddJelly({0, 0.55f, 0});
    body->deformationResistance = 1.0f;  // pulled all the way back within the step
    s.Step(50);
    // The particle furthest to the right, 0.5 past the wall.
    int far = 0;
    for (int i = 1; i < body->particleCount(); ++i) {
        if (body->ParticlePosition(i).x > body->ParticlePosition(far).x) far = i;
    }
    const int k = body->SolverIndex(far);
    const Vec3 at = s.solver->ParticlePosition(k);
    s.solver->SetParticlePosition(k, {1.75f, at.y, at.z});
    const float face = wall->transform().position().x + 0.05f;
    const float r = s.solver->ParticleRadius(k);
    for (int i = 0; i < 30; ++i) {
        s.Step();
        const Vec3 p = s.solver->ParticlePosition(k);
        ASSERT_GT(p.x, face + r * 0.5f) << "step " << i << ": it went into the wall (at x " << p.x << ")";
    }
}

}  // namespace
}  // namespace wobble::testing
