// The debug drawing service: primitives land in world space with the colour
// and matrix in force, buffers never grow past what Reserve gave them, and a
// service that was never sized (every normal run) keeps nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "engine/render/debug_draw.h"
#include "engine/render/mesh_builder.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::ExpectNear;

// Reserve is never called here, so neither buffer has room. The line and the cube are both
// refused, and each refusal is counted, which gives the 2 in dropped().
TEST(DebugDrawTest, NotReservedDrawsNothing) {
    DebugDraw dd;
    EXPECT_FALSE(dd.enabled());
    dd.BeginFrame();
    dd.DrawLine({0, 0, 0}, {1, 0, 0});
    dd.DrawCube({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(dd.lines().empty());
    EXPECT_TRUE(dd.shapes().empty());
    EXPECT_EQ(dd.dropped(), 2u);
}

TEST(DebugDrawTest, LinesAndRaysCarryColourAndMatrix) {
    DebugDraw dd;
    dd.Reserve(16, 4);
    dd.BeginFrame();
    dd.SetColor({1, 0, 0, 1});
    // The second argument is an offset from the origin, length included, so the ray ends at (1, 2,
    // 3) + (0, 3, 0) = (1, 5, 3). It is recorded before the matrix is set, and the later state
    // changes must not reach back to it.
    dd.DrawRay({1, 2, 3}, {0, 3, 0});
    dd.SetColor({0, 0, 1, 0.5f});
    dd.SetMatrix(Mat4::TRS({10, 0, 0}, Quat::AngleAxis(90.0f, {0, 0, 1}), {2, 2, 2}));
    dd.DrawLine({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(dd.lines().size(), 2u);
    ExpectNear(dd.lines()[0].a, {1, 2, 3});
    ExpectNear(dd.lines()[0].b, {1, 5, 3});
    EXPECT_EQ(dd.lines()[0].color, Rgba(1, 0, 0, 1));
    // Scaled by 2 and turned a quarter about z: local +x lands on world +y.
    ExpectNear(dd.lines()[1].a, {10, 0, 0});
    // The matrix scales, then turns, then moves: (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then
    // (10, 2, 0).
    ExpectNear(dd.lines()[1].b, {10, 2, 0});
    EXPECT_EQ(dd.lines()[1].color, Rgba(0, 0, 1, 0.5f));
}

TEST(DebugDrawTest, BeginFrameEmptiesAndResetsState) {
    DebugDraw dd;
    dd.Reserve(4, 4);
    dd.SetColor({0, 1, 0, 1});
    dd.SetMatrix(Mat4::TRS({5, 5, 5}, Quat::Identity(), {1, 1, 1}));
    // Drawn under the old state so that BeginFrame has something to empty.
    dd.DrawLine({0, 0, 0}, {1, 1, 1});
    dd.BeginFrame();
    EXPECT_TRUE(dd.lines().empty());
    EXPECT_EQ(dd.color(), Rgba::White());
    // The matrix is checked through its effect: had the old one survived BeginFrame, this line
    // would start at (5, 5, 5).
    dd.DrawLine({0, 0, 0}, {1, 0, 0});
    ExpectNear(dd.lines()[0].a, {0, 0, 0});
}

TEST(DebugDrawTest, FullBuffersDropWithoutGrowing) {
    DebugDraw dd;
    dd.Reserve(10, 2);
    dd.BeginFrame();
    // The address is taken before any drawing. If a push moved the storage, the comparison below
    // would show it.
    const DebugLine* before = dd.lines().data();
    for (int i = 0; i < 25; ++i) dd.DrawLine({0, 0, 0}, {1, 0, 0});
    for (int i = 0; i < 5; ++i) dd.DrawSphere({0, 0, 0}, 1.0f);
    EXPECT_EQ(dd.lines().size(), 10u);
    EXPECT_EQ(dd.shapes().size(), 2u);
    // Lines and shapes share one counter: 25 - 10 = 15 lines and 5 - 2 = 3 spheres make 18.
    EXPECT_EQ(dd.dropped(), 18u);
    EXPECT_EQ(dd.lines().data(), before);  // the same storage: nothing was reallocated
    EXPECT_EQ(dd.lines().capacity(), 10u);
}

TEST(DebugDrawTest, WireCubeHasItsTwelveEdges) {
    DebugDraw dd;
    dd.Reserve(64, 4);
    dd.BeginFrame();
    // The second argument is the full size, so the half extents are 1, 2 and 3. Corners lie at x 0
    // or 2, y -2 or 2, and z -3 or 3.
    dd.DrawWireCube({1, 0, 0}, {2, 4, 6});
    ASSERT_EQ(dd.lines().size(), 12u);
    std::set<std::tuple<int, int, int, int, int, int>> edges;
    for (const DebugLine& l : dd.lines()) {
        // Every edge runs along exactly one axis, between two corners.
        Vec3 d = l.b - l.a;
        int axes = (std::fabs(d.x) > 1e-5f) + (std::fabs(d.y) > 1e-5f) + (std::fabs(d.z) > 1e-5f);
        EXPECT_EQ(axes, 1);
        for (const Vec3& p : {l.a, l.b}) {
            EXPECT_NEAR(std::fabs(p.x - 1.0f), 1.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(p.y), 2.0f, 1e-5f);
            EXPECT_NEAR(std::fabs(p.z), 3.0f, 1e-5f);
        }
        // Rounding to whole numbers gives the set exact keys; float noise could otherwise make one
        // edge look like two. The corners are whole numbers, so nothing is lost.
        edges.insert({static_cast<int>(std::lround(l.a.x)), static_cast<int>(std::lround(l.a.y)),
                      static_cast<int>(std::lround(l.a.z)), static_cast<int>(std::lround(l.b.x)),
                      static_cast<int>(std::lround(l.b.y)), static_cast<int>(std::lround(l.b.z))});
    }
    EXPECT_EQ(edges.size(), 12u);
}

TEST(DebugDrawTest, CirclesAndWireSpheresStayOnTheirRadius) {
    DebugDraw dd;
    dd.Reserve(256, 4);
    dd.BeginFrame();
    dd.DrawWireCircle({0, 1, 0}, {0, 0, 1}, 2.0f, 8);
    ASSERT_EQ(dd.lines().size(), 8u);
    for (const DebugLine& l : dd.lines()) {
        EXPECT_NEAR((l.a - Vec3{0, 1, 0}).Magnitude(), 2.0f, 1e-4f);
        EXPECT_NEAR(l.a.z, 0.0f, 1e-5f);  // across the normal
    }
    ExpectNear(dd.lines().back().b, dd.lines().front().a);  // closed
    dd.BeginFrame();
    dd.DrawWireSphere({3, 0, 0}, 0.5f);
    // Three closed loops of kSphereSegments lines each give this count.
    EXPECT_EQ(dd.lines().size(), static_cast<std::size_t>(3 * DebugDraw::kSphereSegments));
    for (const DebugLine& l : dd.lines()) EXPECT_NEAR((l.b - Vec3{3, 0, 0}).Magnitude(), 0.5f, 1e-4f);
    dd.BeginFrame();
    // No segments, and then a normal with no direction, leave no circle to draw. Both calls must
    // add nothing to the buffer BeginFrame has just emptied.
    dd.DrawWireCircle({0, 0, 0}, {0, 1, 0}, 1.0f, 0);
    dd.DrawWireCircle({0, 0, 0}, {0, 0, 0}, 1.0f, 8);
    EXPECT_TRUE(dd.lines().empty());
}

TEST(DebugDrawTest, SolidShapesAndMeshesKeepTheirPlacement) {
    DebugDraw dd;
    dd.Reserve(4, 8);
    dd.BeginFrame();
    // The handle stays in scope for the whole test, since DrawMesh is given only the bare pointer.
    MeshHandle box = mesh_builder::Box();
    dd.SetColor({0, 1, 1, 0.5f});
    dd.SetMatrix(Mat4::TRS({0, 4, 0}, Quat::Identity(), {1, 1, 1}));
    dd.DrawCube({1, 0, 0}, {2, 2, 2});
    dd.DrawSphere({0, 0, 0}, 0.25f);
    dd.DrawMesh(box.get(), {0, 0, 5}, Quat::Identity());
    // A null mesh is skipped without taking a slot, so four calls leave three shapes.
    dd.DrawMesh(nullptr, {0, 0, 0}, Quat::Identity());
    ASSERT_EQ(dd.shapes().size(), 3u);
    EXPECT_EQ(dd.shapes()[0].kind, DebugShape::Kind::Cube);
    // The unit cube's corner is scaled to (1, 1, 1), moved by the centre to (2, 1, 1), then raised
    // by the matrix to (2, 5, 1).
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0.5f, 0.5f, 0.5f}), {2, 5, 1});
    EXPECT_EQ(dd.shapes()[1].kind, DebugShape::Kind::Sphere);
    ExpectNear(dd.shapes()[1].model.MultiplyPoint({0.5f, 0, 0}), {0.25f, 4, 0});  // unit diameter
    EXPECT_EQ(dd.shapes()[2].mesh, box.get());
    ExpectNear(dd.shapes()[2].model.MultiplyPoint({0, 0, 0}), {0, 4, 5});
    for (const DebugShape& s : dd.shapes()) EXPECT_EQ(s.color, Rgba(0, 1, 1, 0.5f));
}

}  // namespace
}  // namespace wobble
