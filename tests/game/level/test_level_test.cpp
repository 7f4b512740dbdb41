// The test level (data/scenes/test_level.json) played headless: every piece
// is where the course needs it, and each stretch can be done with the stick
// alone: the slope, the spikes, the tube, the jump pad and the sticky wall.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/level/base_trap.h"
#include "game/level/jumper_controller.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/sticky_surface.h"
#include "tests/game/player/player_feel_rig.h"
#include "tests/game/player/player_test_rig.h"

namespace wobble {
namespace {

using testing::BodyShape;
using testing::PlayerFeelRig;

// Each test gets a freshly loaded level and a body that has rested for half a second with the
// stick centred. A test then looks pieces up by name, puts the body down just short of one, and
// steers with HoldUntil until a condition on the body or its control type holds. Many tests end
// with a spell of centred stick, so that they judge where the body comes to rest and not a moment
// in passing. The finger and the game state are reached through the managers' static instances,
// not through the rig.
class TestLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rig.Load("scenes/test_level.json");
        // A fatal assertion returns only from the function it stands in, so a failure inside Load
        // must be looked for here before the rig is used.
        if (HasFatalFailure()) return;
        rig.Hold({0, 0}, 0.5f);
    }
    // Holds the stick until `done` holds or the time runs out; true when it held.
    bool HoldUntil(Vec2 stick, float seconds, const std::function<bool(const BodyShape&)>& done,
                   const std::function<void()>& eachFrame = nullptr) {
        // Time is counted in whole frames of 1/60 s: 0.5 s gives 30 passes. The condition is
        // tested after the step, so one that already holds at the call still costs a frame.
        for (int i = 0; i < static_cast<int>(seconds * 60.0f); ++i) {
            // This runs before the step, so input set here counts for that step, while a watcher
            // sees the state the previous step left.
            if (eachFrame) eachFrame();
            rig.Hold(stick, 1.0f / 60.0f);
            if (done(rig.Shape())) return true;
        }
        return false;
    }
    // The first root that matches wins, by its own name or by a path looked up from it. With no
    // match the result is null, so a test that needs a readable failure asserts on it before use.
    GameObject* Find(const std::string& path) {
        for (GameObject* root : rig.t.world().roots()) {
            if (root->name == path) return root;
            if (Transform* t = root->transform().Find(path)) return &t->gameObject();
        }
        return nullptr;
    }
    // Given to HoldUntil as eachFrame, this sets the touch state anew before every step, so a
    // change made during the last frame does not last.
    static void HoldFinger() { InputManager::instance->touchState = TouchState::Continue; }

    PlayerFeelRig rig;
};

// The slope piece is drawn solid: a wedge whose sloping face lies on the
// collider's top face from end to end and whose body reaches down to the
// ground at the foot, with nothing drawn above that face; so no hollow and no
// underside of a plank shows where the slope meets the ground.
TEST_F(TestLevelTest, TheSlopeIsDrawnSolidFromItsSurfaceDownToTheGround) {
    GameObject* ramp = Find("Ramp");
    GameObject* fill = Find("Fill");
    ASSERT_NE(ramp, nullptr);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(ramp->GetComponent<MeshRenderer>(), nullptr) << "the plank under the surface is not drawn";
    ASSERT_NE(fill->GetComponent<MeshRenderer>(), nullptr);
    MeshFilter* filter = fill->GetComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->mesh);
    const Transform& r = ramp->transform();
    // The two ends of the top face in the ramp's local space, where the box spans -0.5 to 0.5;
    // TransformPoint brings in its tilt and scale.
    const Vec3 foot = r.TransformPoint({-0.5f, 0.5f, 0}), top = r.TransformPoint({0.5f, 0.5f, 0});
    ASSERT_GT(top.y, foot.y + 1.0f);
    const float slope = (top.y - foot.y) / (top.x - foot.x);
    // The limits start far outside the level so the first vertex replaces them. A mesh with no
    // vertices leaves them there and fails the checks below.
    float lowest = 1e9f, left = 1e9f, right = -1e9f, highest = -1e9f;
    for (const Vec3& v : filter->mesh->positions) {
        const Vec3 w = fill->transform().TransformPoint(v);
        lowest = std::fmin(lowest, w.y);
        highest = std::fmax(highest, w.y);
        left = std::fmin(left, w.x);
        right = std::fmax(right, w.x);
        // The surface height at the corner's x, on the line from foot to top. With a foot at (10,
        // 0) and a slope of 0.5, a corner at x 12 may reach 1.02.
        EXPECT_LE(w.y, foot.y + slope * (w.x - foot.x) + 0.02f) << "a corner stands above the surface at x " << w.x;
    }
    EXPECT_NEAR(left, foot.x, 0.02f);
    EXPECT_NEAR(right, top.x, 0.02f);
    EXPECT_NEAR(highest, top.y, 0.02f);
    // Bounded on one side only: the body may go on below the foot, but must not end above it.
    EXPECT_LE(lowest, foot.y + 0.02f) << "the slope does not reach down to the ground";
}

TEST_F(TestLevelTest, ThePiecesAreWhereTheCourseNeedsThem) {
    // The tube is built as every level builds its tubes: ground blocks on the Tube layer.
    for (const char* wall : {"LeftWall/Block", "RightWall/Block"}) {
        GameObject* o = Find(wall);
        ASSERT_NE(o, nullptr) << wall;
        EXPECT_EQ(o->layer, PlayerController::kTubeLayer) << wall;
        // The tube walls must be solid, unlike the sticky zone and the spikes below, which are
        // triggers.
        EXPECT_FALSE(o->GetComponent<BoxCollider>()->isTrigger);
    }
    GameObject* zone = Find("StickyZone");
    ASSERT_NE(zone, nullptr);
    EXPECT_NE(zone->GetComponent<Rigidbody>(), nullptr);
    EXPECT_GT(zone->GetComponent<StickySurface>()->stickForce, 0.0f);
    EXPECT_TRUE(zone->GetComponent<BoxCollider>()->isTrigger);
    testing::ExpectVecNear(zone->transform().up(), {-1, 0, 0}, 1e-5f, "the wall faces the way the player comes from");

    GameObject* spikes = Find("Spikes");
    ASSERT_NE(spikes, nullptr);
    ASSERT_NE(spikes->GetComponent<BaseTrap>(), nullptr);
    EXPECT_EQ(spikes->GetComponent<BaseTrap>()->pcs.get(), spikes->GetComponent<PlayerCollisionSignaller>());
    EXPECT_TRUE(spikes->GetComponent<BoxCollider>()->isTrigger);

    GameObject* pad = Find("JumpPad");
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->GetComponent<JumperController>()->jumpTarget.get(), Find("JumpTarget"));
}

TEST_F(TestLevelTest, RollingRightClimbsTheSlopeAndCrossingTheSpikesCostsOneHit) {
    GameManager::instance->StartGame();
    int health = rig.player->health;
    ASSERT_TRUE(HoldUntil({1, 0}, 10.0f, [](const BodyShape& s) { return s.centre.x > 23.5f; }));
    BodyShape s = rig.Shape();
    EXPECT_GT(s.centre.y, 2.2f);  // on the plateau, not under it
    EXPECT_LT(s.centre.y, 3.2f);
    // Exactly one: the same health would mean the spikes missed, and a greater loss that one
    // crossing hit repeatedly.
    EXPECT_EQ(rig.player->health, health - 1);
    EXPECT_TRUE(GameManager::instance->isLevelActive);
}

TEST_F(TestLevelTest, TheTubeLetsTheBodyClimbToTheLedge) {
    rig.Teleport({28.5f, 2.5f, 0});
    rig.Hold({0, 0}, 0.3f);
    bool sawTube = false;
    auto watch = [&] { sawTube = sawTube || rig.player->controlType == ControlType::Tube; };
    // The result is not used; watch() samples the control type right after, since no watcher runs
    // during this wait.
    HoldUntil({1, 0}, 1.5f, [&](const BodyShape&) { return rig.player->controlType == ControlType::Tube; });
    watch();
    ASSERT_TRUE(sawTube) << "never touched the tube";
    // The stick leans right as well as up, so the body moves over the ledge once it is high
    // enough. Height alone could be met while still inside the tube.
    bool reached = HoldUntil({0.6f, 1}, 5.0f, [](const BodyShape& s) { return s.centre.x > 32.0f && s.centre.y > 6.2f; }, watch);
    EXPECT_TRUE(reached) << rig.Shape().centre.x << ", " << rig.Shape().centre.y;
    rig.Hold({0, 0}, 1.0f);
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    EXPECT_GT(rig.Shape().centre.y, 6.2f);
}

TEST_F(TestLevelTest, TheJumpPadThrowsTheBodyToItsTarget) {
    rig.Teleport({26.0f, 2.5f, 0});
    rig.Hold({0, 0}, 0.3f);
    // The pad must already have noticed the body before the stick goes up.
    ASSERT_TRUE(Find("JumpPad")->GetComponent<PlayerCollisionSignaller>()->isPlayerInside);
    // Control type None shows that the throw has taken over; it has 30 frames to begin.
    ASSERT_TRUE(HoldUntil({0, 1}, 0.5f, [&](const BodyShape&) { return rig.player->controlType == ControlType::None; }));
    // 1.5 s of flight, then the landing.
    rig.Hold({0, 0}, 2.5f);
    Vec3 target = Find("JumpTarget")->transform().position();
    BodyShape s = rig.Shape();
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    // The tolerance is wider along x than in height.
    EXPECT_NEAR(s.centre.x, target.x, 1.5f);
    EXPECT_NEAR(s.centre.y, target.y, 0.5f);
}

TEST_F(TestLevelTest, TheStickyWallCarriesTheBodyUpWhileTheFingerIsDown) {
    rig.Teleport({37.5f, 6.5f, 0});
    rig.Hold({0, 0}, 0.3f);
    HoldFinger();
    ASSERT_TRUE(HoldUntil({1, 0}, 2.0f, [&](const BodyShape&) { return rig.player->controlType == ControlType::Sticky; },
                          HoldFinger));
    // While stuck, the solver is a child of the zone; letting go must undo this, as checked after
    // the climb.
    EXPECT_EQ(rig.body->solver()->transform().parent(), &Find("StickyZone")->transform());
    bool over = HoldUntil({0, 1}, 5.0f, [](const BodyShape& s) { return s.centre.x > 41.0f && s.centre.y > 10.2f; }, HoldFinger);
    EXPECT_TRUE(over) << rig.Shape().centre.x << ", " << rig.Shape().centre.y;
    rig.Hold({0, 0}, 1.0f);
    EXPECT_EQ(rig.player->controlType, ControlType::Regular);
    EXPECT_EQ(rig.body->solver()->transform().parent(), nullptr);
    // Gravity must be back at the player's normal value once the body is off the wall.
    EXPECT_EQ(rig.body->solver()->gravity, PlayerController::kGravity);
    EXPECT_GT(rig.Shape().centre.y, 10.2f);
}

TEST_F(TestLevelTest, LiftingTheFingerDropsTheBodyOffTheWall) {
    rig.Teleport({37.5f, 6.5f, 0});
    rig.Hold({0, 0}, 0.3f);
    HoldFinger();
    ASSERT_TRUE(HoldUntil({1, 0}, 2.0f, [&](const BodyShape&) { return rig.player->controlType == ControlType::Sticky; },
                          HoldFinger));
    // The condition is never true, so this is a timed climb of 0.8 s; HoldUntil is used because it
    // renews the finger each frame.
    HoldUntil({0, 1}, 0.8f, [](const BodyShape&) { return false; }, HoldFinger);
    float high = rig.Shape().centre.y;
    // Starting above 7.5 makes the later check below 7.0 prove a real drop of more than half a
    // unit.
    ASSERT_GT(high, 7.5f);
    InputManager::instance->touchState = TouchState::None;
    rig.Hold({0, 0}, 2.0f);
    EXPECT_LT(rig.Shape().centre.y, 7.0f);  // back down on the ledge
    EXPECT_EQ(rig.body->solver()->gravity, PlayerController::kGravity);
}

}  // namespace
}  // namespace wobble
