/*
 * Checks the maths helpers of TarvoUtilities and the list, quaternion and lookup helpers of
 * TarvoExtensions against small inputs worked by hand. Comparisons carry a tolerance where
 * rounding may creep in. The list tests assert only what holds for whichever elements Random
 * picks. The last test builds a World, because its lookup depends on which object carries the
 * Rigidbody.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/random.h"
#include "game/util/tarvo_extensions.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {
namespace {

TEST(DecayTest, Table) {
    struct Case {
        float from, to, lambda, dt, expected;
    } cases[] = {
        {5, 5, 3, 0.1f, 5},
        {1e6f, 1e6f + 0.5f, 0, 0.1f, 1e6f + 0.5f},  // relative snap
        {1, 1.5f, 0, 0.1f, 1},                       // no rate, no snap: unchanged
        {0, 10, -1, 0.1f, 0},                        // negative rate: k clamps to 0
        {0, 10, 1, -0.1f, 0},
        {0, 10, 1000, 0.1f, 10},
        {0, 1, 1, 1, 1 - std::exp(-1.0f)},
    };
    for (const Case& c : cases) {
        // Floats near 1e6 lie 0.0625 apart, so the snap row's gap of 0.5 is 8 steps, more than the
        // 4 that EXPECT_FLOAT_EQ forgives: leaving the value at from would fail.
        EXPECT_FLOAT_EQ(TarvoUtilities::Decay(c.from, c.to, c.lambda, c.dt), c.expected)
            << c.from << " " << c.to << " " << c.lambda << " " << c.dt;
    }
    // Two half steps equal one whole step.
    float a = TarvoUtilities::Decay(TarvoUtilities::Decay(0, 1, 5, 0.05f), 1, 5, 0.05f);
    // Each half step covers 1 - e^-0.25 = 0.2212 of the gap left, so two reach 0.2212 + 0.7788 *
    // 0.2212 = 0.3935, which is 1 - e^-0.5.
    EXPECT_NEAR(a, TarvoUtilities::Decay(0, 1, 5, 0.1f), 1e-6f);
    Vec3 v = TarvoUtilities::Decay(Vec3(0, 5, 0), Vec3(1, 5, -2), 1000, 1);
    EXPECT_EQ(v, Vec3(1, 5, -2));
}

// Once the step is long enough that the approach is complete (k rounds to 1),
// the result is the target itself, not the target plus rounding of the gap.
TEST(DecayTest, AStepThatCompletesTheApproachReturnsTheTargetExactly) {
    struct Case {
        float from, to, lambda, dt;
    } cases[] = {
        {1000, 0.1f, 100, 1},  {1000, 0.1f, 1000, 0.1f}, {-3.7f, 123.456f, 1e6f, 1},
        {1e-3f, -7.77e5f, 50, 2}, {0.3f, 1e7f, 6000, 1.0f / 60.0f}, {-1e9f, 0.7f, 100, 1},
        {0.5f, 0.1f, 20, 1},  // e^-20 is below a float's rounding of 1
    };
    for (const Case& c : cases) {
        // EXPECT_EQ, because from + (to - from) is not good enough: for 1000 to 0.1 the gap rounds
        // to a multiple of 2^-14 and the sum comes out near 0.099976.
        EXPECT_EQ(TarvoUtilities::Decay(c.from, c.to, c.lambda, c.dt), c.to)
            << c.from << " -> " << c.to << " at " << c.lambda << " x " << c.dt;
    }
    Vec3 v = TarvoUtilities::Decay(Vec3(1000, -1000, 0.3f), Vec3(0.1f, 0.7f, 1e7f), 100, 1);
    EXPECT_EQ(v, Vec3(0.1f, 0.7f, 1e7f));
}

TEST(ParabolicLerpTest, EndsMidpointAndOvershoot) {
    Vec3 s{0, 1, 0}, e{10, 3, 2};
    EXPECT_EQ(TarvoUtilities::ParabolicLerp(s, e, 7, 0), s);
    Vec3 end = TarvoUtilities::ParabolicLerp(s, e, 7, 1);
    EXPECT_NEAR(end.y, 3, 1e-5f);
    Vec3 mid = TarvoUtilities::ParabolicLerp(s, e, 7, 0.5f);
    EXPECT_NEAR(mid.x, 5, 1e-5f);
    EXPECT_NEAR(mid.y, 2 + 3.5f, 1e-5f);
    Vec3 past = TarvoUtilities::ParabolicLerp(s, e, 2, 1.5f);
    EXPECT_NEAR(past.x, 10, 1e-5f);  // horizontal clamps
    // The offsets asserted here fit 2 * height * t * (1 - t): 3.5 at the middle for height 7, and
    // 2 * 2 * 1.5 * -0.5 = -3 here, added to the end's y of 3.
    EXPECT_NEAR(past.y, 3 - 1.5f * 2, 1e-5f);  // the arc offset does not
}

TEST(ShortestRotationTest, TakesTheShortWayAndComposes) {
    Quat q = Quat::Euler(10, 20, 30);
    Quat negQ{-q.x, -q.y, -q.z, -q.w};
    for (const Quat& r : {TarvoUtilities::ShortestRotation(q, q), TarvoUtilities::ShortestRotation(q, negQ)}) {
        // q and -q are the same rotation, so both results must be the identity, whose w may be 1
        // or -1.
        EXPECT_NEAR(std::fabs(r.w), 1.0f, 1e-6f);
    }
    Quat to = Quat::Euler(0, 0, 170);
    Quat d = TarvoUtilities::ShortestRotation(Quat::Euler(0, 0, -170), to);
    float rad;
    Vec3 axis;
    d.ToAngleAxis(rad, axis);
    EXPECT_NEAR(rad * 57.29578f, 20.0f, 1e-3f);  // 20 degrees, not 340
    Quat applied = d * Quat::Euler(0, 0, -170);
    EXPECT_NEAR(std::fabs(Quat::Dot(applied, to)), 1.0f, 1e-5f);
}

TEST(UtilitiesTest, ClosestPointAndColourRamp) {
    // The arguments are direction, point on the line, query: (5, 7, 3) - (0, 1, 0) has 5 along x,
    // which is added to (0, 1, 0).
    EXPECT_EQ(TarvoUtilities::ClosestPointOnLine({1, 0, 0}, {0, 1, 0}, {5, 7, 3}), Vec3(5, 1, 0));
    // A non-unit direction is not normalised: the offset comes out L^2 too long.
    EXPECT_EQ(TarvoUtilities::ClosestPointOnLine({2, 0, 0}, {0, 0, 0}, {1, 0, 0}), Vec3(4, 0, 0));
    // Halfway is full red plus full green, not half of each, and t outside 0 to 1 holds the end
    // colours.
    struct Case {
        float t;
        Rgba c;
    } cases[] = {{0, {1, 0, 0, 1}}, {0.5f, {1, 1, 0, 1}}, {1, {0, 1, 0, 1}}, {-3, {1, 0, 0, 1}}, {4, {0, 1, 0, 1}}};
    for (const Case& c : cases) {
        Rgba got = TarvoUtilities::LerpFromRedToGreen(c.t);
        EXPECT_NEAR(got.r, c.c.r, 1e-4f) << c.t;
        EXPECT_NEAR(got.g, c.c.g, 1e-4f) << c.t;
        EXPECT_NEAR(got.b, c.c.b, 1e-4f) << c.t;
        EXPECT_EQ(got.a, 1.0f);
    }
}

TEST(ExtensionsTest, ListHelpers) {
    Random random(3);
    std::vector<int> empty;
    EXPECT_EQ(TarvoExtensions::GetRandom(random, empty), 0);
    EXPECT_EQ(TarvoExtensions::PopRandom(random, empty), 0);
    TarvoExtensions::Shuffle(random, empty);
    std::vector<int> one{9};
    TarvoExtensions::Shuffle(random, one);
    EXPECT_EQ(one, std::vector<int>{9});
    std::vector<int> dup{4, 4, 4};
    // Equal elements make the value certain whichever is drawn; the size then shows that one
    // element goes, not every 4.
    EXPECT_EQ(TarvoExtensions::PopRandom(random, dup), 4);
    EXPECT_EQ(dup.size(), 2u);
    std::vector<int> all{1, 2, 3, 4, 5, 6, 7, 8};
    TarvoExtensions::Shuffle(random, all);
    std::vector<int> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, the list must match the input: nothing lost or doubled, with no claim about the
    // shuffled order.
    EXPECT_EQ(sorted, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(TarvoExtensions::ScalarMultiply({1, 2, 3, 4}, -1), Quat(-1, -2, -3, -4));
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

struct Marker : Component {};

TEST(ExtensionsTest, TryGetRigidbodyComponentLooksOnTheBodysObjectOnly) {
    World w;
    GameObject* bodyObj = w.CreateObject("body");
    bodyObj->AddComponent<Rigidbody>();
    Marker* marker = bodyObj->AddComponent<Marker>();
    GameObject* child = w.CreateObject("child", &bodyObj->transform());
    Collider* childCollider = child->AddComponent<Collider>();
    child->AddComponent<Marker>();  // on the collider's own object: not where the lookup goes
    Marker* found = nullptr;
    // The child has no Rigidbody of its own, so the body is the parent's; comparing pointers tells
    // that Marker from the child's.
    EXPECT_TRUE(TarvoExtensions::TryGetRigidbodyComponent(*childCollider, found));
    EXPECT_EQ(found, marker);

    GameObject* loose = w.CreateObject("loose");
    Collider* looseCollider = loose->AddComponent<Collider>();
    loose->AddComponent<Marker>();
    // Starts non-null so that the null check below proves a failed lookup clears it.
    found = marker;
    EXPECT_FALSE(TarvoExtensions::TryGetRigidbodyComponent(*looseCollider, found));
    EXPECT_EQ(found, nullptr);

    GameObject* plain = w.CreateObject("plainBody");
    plain->AddComponent<Rigidbody>();
    Collider* plainCollider = plain->AddComponent<Collider>();
    EXPECT_FALSE(TarvoExtensions::TryGetRigidbodyComponent(*plainCollider, found));
}

}  // namespace
}  // namespace wobble
