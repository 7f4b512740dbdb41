// TarvoGizmos: what each operation draws, read back from the debug drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/debug_draw.h"
#include "game/util/tarvo_gizmos.h"
#include "game/util/tarvo_utilities.h"
#include "tests/support/spies.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::ExpectNear;

// Registers the meshes but no DebugDraw, so a missing mesh cannot be what keeps these calls quiet.
// Each one has to cope with Get returning null.
TEST(TarvoGizmosOutsideTheEditorTest, EveryOperationDrawsNothing) {
    DebugDraw idle;  // sized, but not the world's
    idle.Reserve(64, 64);
    BuiltinResources store;
    World world;
    world.Provide<BuiltinResources>(&store);
    GameObject* o = world.CreateObject("o");
    ASSERT_EQ(world.Get<DebugDraw>(), nullptr);
    TarvoGizmos::DrawMesh(world, GizmoMesh::Arrow, {0, 0, 0}, Quat::Identity());
    TarvoGizmos::DrawMesh(world, GizmoMesh::Arrow, &o->transform());
    TarvoGizmos::DrawTransformHandles(world, &o->transform());
    TarvoGizmos::DrawWireCircle(world, &o->transform(), 1.0f, 8);
    TarvoGizmos::DrawParabola(world, {0, 0, 0}, {1, 0, 0}, 5.0f, 15);
    TarvoGizmos::DrawTransformGizmo(world, &o->transform(), 1.0f, 1.0f);
    EXPECT_TRUE(idle.lines().empty());
    EXPECT_TRUE(idle.shapes().empty());
}

// Gives each test a world with its own debug drawing and mesh store. The tests call TarvoGizmos
// and read back what landed in dd, whose lines and shapes pile up until BeginFrame empties them,
// so a test that checks twice calls it in between.
class TarvoGizmosTest : public ::testing::Test {
protected:
    void SetUp() override {
        dd.Reserve(1024, 64);
        dd.BeginFrame();
        world.Provide<DebugDraw>(&dd);
        world.Provide<BuiltinResources>(&store);
        TarvoGizmos::ResetCacheForTests();  // meshes of this test's store
    }
    // The cache outlives a single test, so it is emptied here as well, while the store its meshes
    // came from still exists.
    void TearDown() override { TarvoGizmos::ResetCacheForTests(); }
    // Members are destroyed in reverse order, so the world goes before the drawing and the store
    // it was given pointers to. Keep it declared last.
    DebugDraw dd;
    BuiltinResources store;
    World world;
};

TEST_F(TarvoGizmosTest, WireCircleOfFourIsTheSquareThroughTheAxes) {
    TarvoGizmos::DrawWireCircle(world, {1, 2, 3}, Quat::Identity(), 2.0f, 4);
    ASSERT_EQ(dd.lines().size(), 4u);
    const Vec3 c{1, 2, 3};
    // The circle starts at local +z and turns towards +x. With the centre added, side 0 runs from
    // (1, 2, 5) to (3, 2, 3).
    const Vec3 corners[4] = {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}, {-2, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        ExpectNear(dd.lines()[static_cast<std::size_t>(i)].a, c + corners[i]);
        // The modulo closes the ring: side 3 ends on corner 0 again.
        ExpectNear(dd.lines()[static_cast<std::size_t>(i)].b, c + corners[(i + 1) % 4]);
    }
}

TEST_F(TarvoGizmosTest, WireCircleFollowsTheRotationAndSkipsNoSides) {
    // Tilted a quarter about x: the circle stands in the xy plane.
    TarvoGizmos::DrawWireCircle(world, {0, 0, 0}, Quat::AngleAxis(90.0f, {1, 0, 0}), 1.0f, 16);
    ASSERT_EQ(dd.lines().size(), 16u);
    for (const DebugLine& l : dd.lines()) {
        EXPECT_NEAR(l.a.z, 0.0f, 1e-4f);
        EXPECT_NEAR(l.a.Magnitude(), 1.0f, 1e-4f);
    }
    dd.BeginFrame();
    // A count of zero or below, or a null transform, draws nothing at all.
    TarvoGizmos::DrawWireCircle(world, {0, 0, 0}, Quat::Identity(), 1.0f, 0);
    TarvoGizmos::DrawWireCircle(world, {0, 0, 0}, Quat::Identity(), 1.0f, -3);
    TarvoGizmos::DrawWireCircle(world, nullptr, 1.0f, 8);
    EXPECT_TRUE(dd.lines().empty());
}

TEST_F(TarvoGizmosTest, ParabolaOfFifteenStepsPeaksAndClosesOnTheEnd) {
    dd.SetColor({0, 1, 0, 1});
    TarvoGizmos::DrawParabola(world, {0, 0, 0}, {10, 0, 0}, 5.0f, 15);
    // Fifteen loop points at t = 0/15 to 14/15 give a line each, and one more line closes on the
    // end. So line i ends at t = i/15 for i up to 14.
    ASSERT_EQ(dd.lines().size(), 16u);
    // The first line has no length; the last loop point is at t = 14/15.
    ExpectNear(dd.lines()[0].a, {0, 0, 0});
    ExpectNear(dd.lines()[0].b, {0, 0, 0});
    ExpectNear(dd.lines()[14].b, TarvoUtilities::ParabolicLerp({0, 0, 0}, {10, 0, 0}, 5.0f, 14.0f / 15.0f), 1e-3f);
    // Compared without a tolerance, so the closing line must finish on the given end itself and
    // not on a point that carries rounding.
    EXPECT_EQ(dd.lines()[15].b, Vec3(10, 0, 0));  // exactly
    float highest = 0.0f;
    std::size_t at = 0;
    for (std::size_t i = 0; i < dd.lines().size(); ++i) {
        if (dd.lines()[i].b.y > highest) {
            highest = dd.lines()[i].b.y;
            at = i;
        }
    }
    // The height at t is 2 * 5 * t * (1 - t), which gives 10 * 7/15 * 8/15 = 2.4889 here. The true
    // top of 2.5 at t = 0.5 falls between two steps.
    EXPECT_NEAR(highest, 2.4889f, 1e-3f);  // t = 7/15 and 8/15, just under height / 2
    // The two points mirror each other, so rounding alone decides which one is higher.
    EXPECT_TRUE(at == 7 || at == 8) << at;
    EXPECT_NEAR(dd.lines()[7].b.y, dd.lines()[8].b.y, 1e-3f);
    for (const DebugLine& l : dd.lines()) EXPECT_EQ(l.color, Rgba(0, 1, 0, 1));
}

// With zero or negative steps only the closing line is left, and it runs from start to end
// whatever the height.
TEST_F(TarvoGizmosTest, ParabolaWithoutStepsIsOneStraightLine) {
    for (int resolution : {0, -4}) {
        dd.BeginFrame();
        TarvoGizmos::DrawParabola(world, {1, 1, 1}, {4, 2, 0}, 5.0f, resolution);
        ASSERT_EQ(dd.lines().size(), 1u);
        EXPECT_EQ(dd.lines()[0].a, Vec3(1, 1, 1));
        EXPECT_EQ(dd.lines()[0].b, Vec3(4, 2, 0));
    }
}

TEST_F(TarvoGizmosTest, TransformHandlesShowTheAxesAndKeepTheColour) {
    GameObject* o = world.CreateObject("o");
    o->transform().SetPosition({1, 2, 3});
    o->transform().SetRotation(Quat::Euler(20, 40, 60));
    // An unusual colour, alpha included, so that putting back some default instead of the caller's
    // colour would show.
    dd.SetColor({0.3f, 0.3f, 0.3f, 0.7f});
    TarvoGizmos::DrawTransformHandles(world, &o->transform());
    EXPECT_EQ(dd.color(), Rgba(0.3f, 0.3f, 0.3f, 0.7f));
    ASSERT_EQ(dd.shapes().size(), 3u);
    const Transform& t = o->transform();
    // Listed in drawing order, paired by index with the axes below: blue forward, green up, red
    // right.
    const Rgba colours[3] = {{0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    const Vec3 axes[3] = {t.forward(), t.up(), t.right()};
    for (int i = 0; i < 3; ++i) {
        const DebugShape& s = dd.shapes()[static_cast<std::size_t>(i)];
        EXPECT_EQ(s.color, colours[i]);
        EXPECT_EQ(s.mesh, store.LoadMesh("GizmoMesh/Arrow").get());
        // The arrow mesh points along its own +z: where its tip lands is the axis shown.
        ExpectNear(s.model.MultiplyPoint({0, 0, 1}), t.position() + axes[i]);
    }
    dd.BeginFrame();
    TarvoGizmos::DrawTransformHandles(world, nullptr);
    EXPECT_TRUE(dd.shapes().empty());
}

TEST_F(TarvoGizmosTest, MeshesDrawAtTheObjectWithUnitScale) {
    GameObject* o = world.CreateObject("o");
    o->transform().SetPosition({0, 5, 0});
    o->transform().SetRotation(Quat::AngleAxis(90.0f, {0, 1, 0}));
    o->transform().SetLocalScale({3, 3, 3});
    dd.SetColor({1, 0.5f, 0, 1});
    TarvoGizmos::DrawMesh(world, GizmoMesh::Prism, &o->transform());
    TarvoGizmos::DrawMesh(world, GizmoMesh::Question, nullptr);
    // Only the prism counts, since a null transform adds no shape.
    ASSERT_EQ(dd.shapes().size(), 1u);
    const DebugShape& s = dd.shapes()[0];
    EXPECT_EQ(s.color, Rgba(1, 0.5f, 0, 1));
    EXPECT_EQ(s.mesh, store.LoadMesh("GizmoMesh/Prism").get());
    // The quarter turn about y takes +z to +x, one unit from the object at (0, 5, 0). Had the
    // local scale of 3 been applied, the point would be (3, 5, 0).
    ExpectNear(s.model.MultiplyPoint({0, 0, 1}), {1, 5, 0});  // turned, not scaled
}

TEST_F(TarvoGizmosTest, AMissingMeshDrawsNothingAndIsNotLookedForAgain) {
    testing::LoadCountingResources counting;
    counting.Remove("GizmoMesh/Question");
    // Takes the place of the fixture's store. The counts below rely on SetUp having emptied the
    // cache, as a mesh already cached would not be loaded here.
    world.Provide<BuiltinResources>(&counting);
    TarvoGizmos::DrawMesh(world, GizmoMesh::Question, {0, 0, 0}, Quat::Identity());
    TarvoGizmos::DrawMesh(world, GizmoMesh::Question, {1, 0, 0}, Quat::Identity());
    EXPECT_TRUE(dd.shapes().empty());
    // The failed lookup is remembered too, so the second draw does not ask the store again.
    EXPECT_EQ(counting.loads, 1);
    // Meshes that exist are also loaded once, however often they are drawn.
    for (int i = 0; i < 5; ++i) TarvoGizmos::DrawMesh(world, GizmoMesh::Disk, {0, 0, 0}, Quat::Identity());
    // One load for the missing mesh plus one for the disk.
    EXPECT_EQ(counting.loads, 2);
    EXPECT_EQ(dd.shapes().size(), 5u);
}

TEST_F(TarvoGizmosTest, TransformGizmoIsABallAndAForwardRay) {
    GameObject* o = world.CreateObject("o");
    o->transform().SetPosition({2, 0, 0});
    o->transform().SetRotation(Quat::AngleAxis(-90.0f, {0, 1, 0}));
    TarvoGizmos::DrawTransformGizmo(world, &o->transform(), 0.4f, 3.0f);
    ASSERT_EQ(dd.shapes().size(), 1u);
    EXPECT_EQ(dd.shapes()[0].kind, DebugShape::Kind::Sphere);
    // The sphere's own radius is 0.5, so a radius of 0.4 means a scale of 0.8 and the point lands
    // at 2 + 0.4. It stays on +x although the object is turned, so the ball ignores the rotation.
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0.5f, 0, 0}), {2.4f, 0, 0});
    ASSERT_EQ(dd.lines().size(), 1u);
    // The turn of -90 degrees points forward along -x, so a ray of length 3 ends at (-1, 0, 0).
    ExpectNear(dd.lines()[0].b, Vec3{2, 0, 0} + o->transform().forward() * 3.0f);
}

}  // namespace
}  // namespace wobble
