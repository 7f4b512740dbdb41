// The level elements' authoring aids: colours, sizes and places, read back
// from the debug drawing, and nothing at all while a reference is missing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/debug_draw.h"
#include "game/level/fan_obstacle_controller.h"
#include "game/level/hammer_controller.h"
#include "game/level/jumper_controller.h"
#include "game/level/movable_platform.h"
#include "game/player/player_controller.h"
#include "game/util/tarvo_utilities.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

using testing::ExpectNear;

// The name of the marker mesh a shape drew ("" for none).
std::string MarkerOf(const DebugShape& s) { return s.mesh != nullptr ? s.mesh->name : std::string(); }

// Runs without a level rig: each test builds a few objects in a bare world, calls
// OnEditorDebugDraw by hand and reads back the lines and shapes that dd recorded. No frame loop
// turns here, so whatever depends on frames or cleared drawing has to be set up by the test
// itself.
class ElementGizmosTest : public ::testing::Test {
protected:
    void SetUp() override {
        dd.Reserve(256, 32);
        dd.BeginFrame();
        world.Provide<DebugDraw>(&dd);
        world.Provide<BuiltinResources>(&store);
    }
    // Places the object after parenting it. The parents used in this file sit at the origin,
    // unrotated and unscaled, so the given point reads the same in world and parent space.
    GameObject* Make(const char* name, Vec3 at, Transform* parent = nullptr) {
        GameObject* o = world.CreateObject(name, parent);
        o->transform().SetPosition(at);
        return o;
    }
    // The world holds bare pointers to dd and store. Members are destroyed in reverse order, so
    // keep both declared before world: they then outlive it and its components.
    DebugDraw dd;
    BuiltinResources store;
    World world;
};

TEST_F(ElementGizmosTest, HammerShowsWhereTheHeadsUpAxisEndsItsSwing) {
    GameObject* hammer = Make("Hammer", {0, 0, 0});
    GameObject* head = Make("Head", {1, 2, 0}, &hammer->transform());
    head->transform().SetRotation(Quat::AngleAxis(30.0f, {0, 0, 1}));
    auto* h = hammer->AddComponent<HammerController>();
    h->swingAngle = 60.0f;
    h->OnEditorDebugDraw();
    EXPECT_TRUE(dd.lines().empty());  // no head yet
    h->head = head;
    h->OnEditorDebugDraw();
    // 30 + 60 degrees about z from up: the axis points along -x.
    ASSERT_EQ(dd.lines().size(), 1u);
    ExpectNear(dd.lines()[0].a, {1, 2, 0});
    // The line is 3 long: x goes from 1 to 1 - 3 = -2, and y stays 2 because at 90 degrees the
    // axis has no vertical part left.
    ExpectNear(dd.lines()[0].b, {-2, 2, 0});
    EXPECT_EQ(dd.lines()[0].color, Rgba(1, 0, 0, 1));
    ASSERT_EQ(dd.shapes().size(), 1u);
    EXPECT_EQ(dd.shapes()[0].kind, DebugShape::Kind::Sphere);
    EXPECT_EQ(dd.shapes()[0].color, Rgba(1, 0, 0, 1));
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0, 0, 0}), {-2, 2, 0});
    // The sphere model has diameter 1, so local x = 0.5 lies on its surface; -1.75 is 0.25 away
    // from the centre at -2.
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0.5f, 0, 0}), {-1.75f, 2, 0});  // radius 0.25
}

TEST_F(ElementGizmosTest, FanCubeFollowsTheTriggerObjectNotTheVolumeSize) {
    GameObject* fan = Make("Fan", {0, 0, 0});
    GameObject* vol = Make("Volume", {3, 1, 0}, &fan->transform());
    vol->transform().SetRotation(Quat::AngleAxis(45.0f, {0, 0, 1}));
    vol->transform().SetLocalScale({2, 4, 1});
    auto* box = vol->AddComponent<BoxCollider>();
    // Size and centre are set far from the unit defaults on purpose: if the drawing used either,
    // the corner or the middle checked below would move.
    box->size = {10, 10, 10};
    box->center = {5, 5, 5};
    auto* f = fan->AddComponent<FanObstacleController>();
    f->OnEditorDebugDraw();
    EXPECT_TRUE(dd.shapes().empty());
    f->trigger = box;
    f->OnEditorDebugDraw();
    ASSERT_EQ(dd.shapes().size(), 1u);
    const DebugShape& s = dd.shapes()[0];
    EXPECT_EQ(s.kind, DebugShape::Kind::Cube);
    EXPECT_EQ(s.color, Rgba(0, 1, 1, 0.5f));
    // The unit cube's corner lands where the object's own space puts it.
    const Vec3 corner{0.5f, 0.5f, 0.5f};
    // Worked through: the scale makes the corner (1, 2, 0.5), the 45 degree turn makes it about
    // (-0.71, 2.12, 0.5), and the position brings it to about (2.29, 3.12, 0.5). Unequal scales
    // with a turn also catch a wrong order of the two.
    ExpectNear(s.model.MultiplyPoint(corner), vol->transform().TransformPoint(corner));
    ExpectNear(s.model.MultiplyPoint({0, 0, 0}), {3, 1, 0});
}

TEST_F(ElementGizmosTest, JumpPadDrawsTheMarkTheArcAndItsVolume) {
    GameObject* pad = Make("Pad", {0, 0, 0});
    GameObject* target = Make("Target", {6, 3, 0});
    GameObject* inner = Make("Inner", {0, 0.5f, 0}, &pad->transform());
    inner->SetActive(false);  // found all the same
    inner->transform().SetLocalScale({3, 1, 1});
    inner->AddComponent<BoxCollider>();
    auto* j = pad->AddComponent<JumperController>();
    j->OnEditorDebugDraw();
    EXPECT_TRUE(dd.lines().empty());
    EXPECT_TRUE(dd.shapes().empty());
    j->jumpTarget = target;
    // Yellow matches neither the cube's green nor the red of other gizmos, so the checks can tell
    // what takes the current colour from what sets its own.
    dd.SetColor({1, 1, 0, 1});
    j->OnEditorDebugDraw();
    ASSERT_EQ(dd.shapes().size(), 2u);
    EXPECT_EQ(MarkerOf(dd.shapes()[0]), "GizmoMesh/Prism");
    EXPECT_EQ(dd.shapes()[0].color, Rgba(1, 1, 0, 1));
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0, 0, 0}), {6, 3, 0});
    // Fifteen steps of height 5 and the closing line, in the colour in force.
    ASSERT_EQ(dd.lines().size(), 16u);
    ExpectNear(dd.lines()[8].b, TarvoUtilities::ParabolicLerp({0, 0, 0}, {6, 3, 0}, 5.0f, 8.0f / 15.0f), 1e-3f);
    ExpectNear(dd.lines()[15].b, {6, 3, 0});
    for (const DebugLine& l : dd.lines()) EXPECT_EQ(l.color, Rgba(1, 1, 0, 1));
    EXPECT_EQ(dd.shapes()[1].kind, DebugShape::Kind::Cube);
    EXPECT_EQ(dd.shapes()[1].color, Rgba(0, 1, 0, 0.5f));
    // The x scale of 3 on the inner object stretches the half-unit to 1.5, and its height of 0.5
    // carries over.
    ExpectNear(dd.shapes()[1].model.MultiplyPoint({0.5f, 0, 0}), {1.5f, 0.5f, 0});
}

TEST_F(ElementGizmosTest, JumpPadWithoutABoxDrawsNoCube) {
    GameObject* pad = Make("Pad", {0, 0, 0});
    pad->AddComponent<BoxCollider>()->enabled = false;  // a box on the pad itself comes first
    GameObject* target = Make("Target", {2, 0, 0});
    auto* j = pad->AddComponent<JumperController>();
    j->jumpTarget = target;
    j->OnEditorDebugDraw();
    // The marker plus a cube: a disabled collider still counts as the pad's volume.
    EXPECT_EQ(dd.shapes().size(), 2u);
    // Empties the recorded drawing, so the count for the second pad starts from zero instead of
    // adding to the two shapes above.
    dd.BeginFrame();
    GameObject* bare = Make("Bare", {0, 0, 0});
    auto* k = bare->AddComponent<JumperController>();
    k->jumpTarget = target;
    k->OnEditorDebugDraw();
    ASSERT_EQ(dd.shapes().size(), 1u);
    EXPECT_EQ(MarkerOf(dd.shapes()[0]), "GizmoMesh/Prism");
}

TEST_F(ElementGizmosTest, PlatformDrawsItsTripOnlyWithBothEnds) {
    GameObject* root = Make("Moving", {0, 0, 0});
    GameObject* plat = Make("Platform", {1, 0, 0}, &root->transform());
    GameObject* end = Make("End", {1, 4, 0}, &root->transform());
    auto* m = root->AddComponent<MovablePlatform>();
    m->platform = plat;
    m->OnEditorDebugDraw();
    // Swaps which end is missing: the first call had a platform and no end point, this one has the
    // end point and no platform.
    m->platform.reset();
    m->endPoint = end;
    m->OnEditorDebugDraw();
    // One check covers both calls, since nothing clears dd between them.
    EXPECT_TRUE(dd.lines().empty());
    EXPECT_TRUE(dd.shapes().empty());
    m->platform = plat;
    m->OnEditorDebugDraw();
    ASSERT_EQ(dd.shapes().size(), 1u);
    EXPECT_EQ(MarkerOf(dd.shapes()[0]), "GizmoMesh/DottedCircle");
    EXPECT_EQ(dd.shapes()[0].color, Rgba(1, 0, 0, 1));
    ExpectNear(dd.shapes()[0].model.MultiplyPoint({0, 0, 0}), {1, 4, 0});
    ASSERT_EQ(dd.lines().size(), 1u);
    // The line starts at the platform and finishes at the end point, where the dotted circle also
    // lies.
    ExpectNear(dd.lines()[0].a, {1, 0, 0});
    ExpectNear(dd.lines()[0].b, {1, 4, 0});
}

TEST_F(ElementGizmosTest, PlayerVelocityLineCoversOneSecondOnceTheGameRuns) {
    GameObject* p = Make("Player", {2, 1, 0});
    auto* player = p->AddComponent<PlayerController>();
    player->velocity = {3, -1, 0};
    player->OnEditorDebugDraw();
    EXPECT_TRUE(dd.lines().empty());  // no frame has run yet
    // Set by hand because no frame runs in this fixture; a count above zero is what lets the line
    // be drawn.
    world.time().frameCount = 1;
    player->OnEditorDebugDraw();
    ASSERT_EQ(dd.lines().size(), 1u);
    ExpectNear(dd.lines()[0].a, {2, 1, 0});
    // Position plus one second of velocity: (2 + 3, 1 - 1, 0) = (5, 0, 0).
    ExpectNear(dd.lines()[0].b, {5, 0, 0});
    EXPECT_EQ(dd.lines()[0].color, Rgba(1, 0, 0, 1));
}

}  // namespace
}  // namespace wobble
