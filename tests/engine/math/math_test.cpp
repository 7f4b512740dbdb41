/*
 * Checks vector normalisation, quaternion rotation and conversion, matrix transforms, colour
 * conversion and the random generator against hand-worked values and algebraic identities. The
 * tests share no state and can run in any order. Vector results mostly pass through one helper
 * that compares the components within a tolerance, so a failure shows which axis is off.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/math/mat4.h"
#include "engine/math/quat.h"
#include "engine/math/random.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace wobble {
namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(VecTest, NormalisingTinyVectorsGivesZero) {
    struct Case {
        Vec3 v;
        Vec3 expected;
    } cases[] = {
        {{3, 0, 4}, {0.6f, 0, 0.8f}},
        {{1e-5f, 0, 0}, {0, 0, 0}},       // exactly the threshold: zero
        {{2e-5f, 0, 0}, {1, 0, 0}},       // just above it: a real direction
        {{0, 0, 0}, {0, 0, 0}},
        {{6e-6f, 6e-6f, 0}, {0, 0, 0}},   // length 8.5e-6
    };
    for (const auto& c : cases) ExpectNear(c.v.Normalized(), c.expected);
    EXPECT_EQ(Vec2(1e-6f, 0).Normalized(), Vec2(0, 0));
    EXPECT_EQ(Vec2(0, -2).Normalized(), Vec2(0, -1));
}

TEST(QuatTest, TurnsFollowTheWorldConventions) {
    // A quarter turn about y takes +x to -z; about z takes +x to +y; about x takes +y to +z.
    ExpectNear(Quat::Euler(0, 90, 0) * Vec3(1, 0, 0), {0, 0, -1});
    ExpectNear(Quat::Euler(0, 0, 90) * Vec3(1, 0, 0), {0, 1, 0});
    ExpectNear(Quat::Euler(90, 0, 0) * Vec3(0, 1, 0), {0, 0, 1});
    // Euler order: z first, then x, then y.
    Quat e = Quat::Euler(30, 40, 50);
    // Products apply right to left, so the z turn, written last, acts first. The dot product of
    // two unit quaternions is 1 only when both the rotation and the sign agree.
    Quat manual = Quat::AngleAxis(40, {0, 1, 0}) * Quat::AngleAxis(30, {1, 0, 0}) * Quat::AngleAxis(50, {0, 0, 1});
    EXPECT_NEAR(Quat::Dot(e, manual), 1.0f, 1e-6f);
}

TEST(QuatTest, EulerRoundTripAndAngleAxis) {
    const Vec3 angles[] = {{10, 20, 30}, {0, 270, 0}, {-45, 10, 170}, {80, -120, 5}};
    for (const Vec3& a : angles) {
        Quat q = Quat::Euler(a);
        Quat back = Quat::Euler(q.ToEuler());
        // q and -q are the same rotation, so the sign of the dot product is dropped. Comparing
        // rotations also allows for other angles coming back, since 270 and -90 about y are one
        // turn.
        EXPECT_NEAR(std::fabs(Quat::Dot(q, back)), 1.0f, 1e-5f) << a.x << " " << a.y << " " << a.z;
    }
    float rad;
    Vec3 axis;
    // The axis has length 2 on purpose: the axis read back must have unit length.
    Quat::AngleAxis(120, {0, 0, 2}).ToAngleAxis(rad, axis);
    EXPECT_NEAR(rad, 120.0f * 0.017453292f, 1e-5f);
    ExpectNear(axis, {0, 0, 1});
    // A zero turn has no particular axis, so only the angle is checked.
    Quat::Identity().ToAngleAxis(rad, axis);
    EXPECT_EQ(rad, 0.0f);
}

TEST(QuatTest, InverseUndoesAndProductComposes) {
    Quat a = Quat::Euler(10, 50, -20);
    Quat b = Quat::Euler(-70, 5, 33);
    Vec3 v{0.3f, -2, 5};
    ExpectNear(a.Inverse() * (a * v), v);
    ExpectNear((a * b) * v, a * (b * v));
    ExpectNear(Quat::LookRotation({1, 0, 0}) * Vec3(0, 0, 1), {1, 0, 0});
}

TEST(Mat4Test, TrsAndInverse) {
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(0, 90, 0), {2, 2, 2});
    // Scale, then turn, then move: (1,0,0) becomes (2,0,0), then (0,0,-2), then (1,2,1).
    ExpectNear(m.MultiplyPoint({1, 0, 0}), {1, 2, 1});
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint({0.5f, -1, 7})), {0.5f, -1, 7}, 1e-4f);
}

TEST(RgbaTest, GammaDecodingAndHsv) {
    EXPECT_NEAR(Rgba::GammaToLinear(0.5f), 0.214041f, 1e-5f);
    // Values this small fall on the straight part of the sRGB curve, a plain division by 12.92.
    EXPECT_NEAR(Rgba::GammaToLinear(0.04f), 0.04f / 12.92f, 1e-7f);
    Rgba yellow = Rgba::FromHsv(1.0f / 6.0f, 1, 1);
    EXPECT_NEAR(yellow.r, 1, 1e-5f);
    EXPECT_NEAR(yellow.g, 1, 1e-5f);
    EXPECT_NEAR(yellow.b, 0, 1e-5f);
}

TEST(RandomTest, RangesHoldTheirBoundsAndRepeat) {
    Random r(42);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int v = r.Range(3, 10);
        ASSERT_GE(v, 3);
        ASSERT_LT(v, 10);
        seen.insert(v);
        float f = r.Range(0.1f, 0.4f);
        // The float range may return its upper bound; the integer range above may not.
        ASSERT_GE(f, 0.1f);
        ASSERT_LE(f, 0.4f);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value of [3, 10) comes up
    EXPECT_EQ(r.Range(5, 5), 5);  // empty range: the lower bound
    Random a(7), b(7);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(a.NextU32(), b.NextU32());
    EXPECT_EQ(Random(1).Range(0.0f, 0.0f), 0.0f);
}

}  // namespace
}  // namespace wobble
