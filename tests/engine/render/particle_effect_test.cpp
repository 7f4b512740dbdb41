// CPU particles: bursts and rates, lifetimes, gravity, size and colour over
// life, playing with children, stopping emission and repeatability.
#include <gtest/gtest.h>

#include "engine/render/particle_effect.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Every test gets a fresh World, which owns the objects; the pointers Make returns are only
// borrowed from it. Make adds the component before the test changes its settings, so a setting
// that OnCreate reads needs another OnCreate call.
class ParticleTest : public ::testing::Test {
protected:
    ParticleEffect* Make(const std::string& name = "fx", Transform* parent = nullptr) {
        GameObject* o = w.CreateObject(name, parent);
        return o->AddComponent<ParticleEffect>();
    }
    World w;
};

TEST_F(ParticleTest, ABurstComesOutAtOnceAndDiesWithItsLifetime) {
    ParticleEffect* p = Make();
    p->burstCount = 12;
    p->lifetime = 0.5f;
    p->duration = 0.2f;
    p->Play();
    // The burst comes out inside Play itself, before any time is simulated.
    EXPECT_EQ(p->particleCount(), 12);
    EXPECT_TRUE(p->isEmitting());
    // At 0.3 s emission is past its 0.2 s duration, but the particles are still within their 0.5 s
    // lifetime. The next call brings them to 0.6 s and ends them.
    p->Simulate(0.3f);
    EXPECT_EQ(p->particleCount(), 12);
    p->Simulate(0.3f);
    EXPECT_EQ(p->particleCount(), 0);
    EXPECT_FALSE(p->isEmitting());  // not looping: emission ended after `duration`
    EXPECT_FALSE(p->IsAlive());
}

TEST_F(ParticleTest, RateEmitsThatManyASecondWhileEmitting) {
    ParticleEffect* p = Make();
    p->rate = 20.0f;
    p->looping = true;
    p->lifetime = 100.0f;
    p->Play();
    // 50 steps of 0.02 s make one second, so a rate of 20 gives about 20 particles. The tolerance
    // of one allows for rounding in the summed steps. A lifetime of 100 s means none die during
    // the test.
    for (int i = 0; i < 50; ++i) p->Simulate(0.02f);
    EXPECT_NEAR(p->particleCount(), 20, 1);
    p->StopEmitting();
    for (int i = 0; i < 50; ++i) p->Simulate(0.02f);
    EXPECT_NEAR(p->particleCount(), 20, 1);  // the ones out live on
    EXPECT_TRUE(p->IsAlive());
}

TEST_F(ParticleTest, PlayAndStopReachTheChildrenUnlessToldNot) {
    ParticleEffect* parent = Make("parent");
    ParticleEffect* child = Make("child", &parent->transform());
    // The child starts inactive, and the parent's Play must still reach it and bring out its burst
    // of 3.
    child->gameObject().SetActive(false);
    child->burstCount = 3;
    // The spies have to be in place before the first Play, or their counts would miss it.
    testing::PlaySpy parentPlays(*parent), childPlays(*child);
    parent->Play();
    EXPECT_EQ(childPlays.count, 1);
    EXPECT_EQ(child->particleCount(), 3);
    parent->StopEmitting();
    EXPECT_FALSE(child->isEmitting());
    parent->Play(false);
    EXPECT_EQ(parentPlays.count, 2);
    EXPECT_EQ(childPlays.count, 1);
    // Clear reaches the children as well: the child's 3 particles were still alive after
    // StopEmitting.
    parent->Clear();
    EXPECT_EQ(child->particleCount(), 0);
}

TEST_F(ParticleTest, GravityDragSizeAndColourFollowTheSettings) {
    ParticleEffect* p = Make();
    p->transform().SetPosition({1, 2, 3});
    p->burstCount = 1;
    p->speed = 0.0f;
    p->gravity = 1.0f;
    p->lifetime = 2.0f;
    p->startSize = 1.0f;
    p->endSize = 0.0f;
    p->startColor = {1, 0, 0, 1};
    p->endColor = {0, 0, 1, 0};
    p->Play();
    ASSERT_EQ(p->particleCount(), 1);
    EXPECT_EQ(p->particles()[0].position, (Vec3{1, 2, 3}));
    // One second of a two-second life puts the size and every colour channel halfway. Gravity of 1
    // means 9.81 units per second squared, so the fall is about 4.9; the position check uses 4.5
    // to leave room for the error of stepping.
    for (int i = 0; i < 50; ++i) p->Simulate(0.02f);  // one second
    const Particle& q = p->particles()[0];
    EXPECT_NEAR(q.velocity.y, -9.81f, 1e-3f);
    EXPECT_LT(q.position.y, 2.0f - 4.5f);
    EXPECT_NEAR(p->SizeOf(q), 0.5f, 1e-4f);
    Rgba c = p->ColorOf(q);
    EXPECT_NEAR(c.r, 0.5f, 1e-4f);
    EXPECT_NEAR(c.b, 0.5f, 1e-4f);
    EXPECT_NEAR(c.a, 0.5f, 1e-4f);

    ParticleEffect* d = Make("drag");
    d->burstCount = 1;
    d->speed = 10.0f;
    d->spreadAngle = 0.0f;
    d->drag = 2.0f;
    d->Play();
    d->Simulate(0.5f);
    // Drag decays the speed exponentially: 10 * e^(-2 * 0.5) is about 3.68. One large step must
    // land on that value too, so the result can't depend on a fine time step.
    EXPECT_NEAR(d->particles()[0].velocity.y, 10.0f * std::exp(-1.0f), 1e-3f);
}

TEST_F(ParticleTest, DirectionSpreadAndTheObjectsTurnShapeTheVelocities) {
    ParticleEffect* p = Make();
    p->transform().SetRotation(Quat::Euler(0, 0, -90));  // +y turns to +x
    p->burstCount = 50;
    p->speed = 2.0f;
    p->spreadAngle = 10.0f;
    p->Play();
    for (const Particle& q : p->particles()) {
        EXPECT_NEAR(q.velocity.Magnitude(), 2.0f, 1e-4f);
        // Velocity x over speed is the cosine of the angle from +x. The limit is 10.5 degrees
        // rather than 10, which leaves room for rounding.
        EXPECT_GT(q.velocity.x / 2.0f, std::cos(10.5f * 3.14159f / 180.0f));
    }
}

TEST_F(ParticleTest, MaxParticlesCapsEmission) {
    ParticleEffect* p = Make();
    p->maxParticles = 10;
    p->burstCount = 50;
    w.BeginBuild();
    w.EndBuild();
    // Called by hand once maxParticles is set, so that it runs with the cap of 10 in place.
    p->OnCreate();
    p->Play();
    EXPECT_EQ(p->particleCount(), 10);
}

TEST_F(ParticleTest, TheSameSeedRepeatsTheSameParticles) {
    auto run = [&](int seed) {
        World local;
        auto* p = local.CreateObject("fx")->AddComponent<ParticleEffect>();
        p->seed = seed;
        // The seed has to be set before OnCreate runs. Each run also has its own World, so nothing
        // carries over from one to the next.
        p->OnCreate();
        p->burstCount = 5;
        p->spreadAngle = 180.0f;
        p->Play();
        // The fifth velocity depends on the random draws before it, so a match covers more than
        // the first draw. It is returned by value because the World dies with the lambda.
        return p->particles()[4].velocity;
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(ParticleTest, AnEmitBoxStartsParticlesAnywhereInsideItAndNowhereElse) {
    w.BeginBuild();
    GameObject* o = w.CreateObject("fx");
    o->transform().SetPosition({5, 1, 0});
    o->transform().SetRotation(Quat::Euler(0, 0, 90));
    auto* p = o->AddComponent<ParticleEffect>();
    p->emitBox = {4, 0, 1};
    p->emitRadius = 10.0f;  // the box wins
    p->burstCount = 200;
    // Raised to match the burst, so the cap can't cut it short.
    p->maxParticles = 200;
    p->speed = 0.0f;
    w.EndBuild();
    p->Play();
    ASSERT_EQ(p->particleCount(), 200);
    float lo = 1e9f, hi = -1e9f;
    for (const Particle& q : p->particles()) {
        // Taking each position back into the object's space undoes its move and turn. The box is
        // given in full sizes, so 4, 0, 1 allows 2, 0 and 0.5 either side of the centre.
        const Vec3 local = o->transform().InverseTransformPoint(q.position);
        EXPECT_LE(std::fabs(local.x), 2.0f + 1e-4f);
        EXPECT_NEAR(local.y, 0.0f, 1e-4f);
        EXPECT_LE(std::fabs(local.z), 0.5f + 1e-4f);
        lo = std::min(lo, local.x);
        hi = std::max(hi, local.x);
    }
    // Spread over the box's whole length, turned with the object (its x is the world's y).
    EXPECT_LT(lo, -1.5f);
    // With 200 evenly spread points, the chance of none falling in the last eighth of the length
    // is practically nil.
    EXPECT_GT(hi, 1.5f);
}

}  // namespace
}  // namespace wobble
