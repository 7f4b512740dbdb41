// The camera brain: the live virtual camera of highest priority wins (the one
// that went live last on a tie), the view blends, eased, over the blend time
// from wherever it was, and the first choice cuts.
#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"

namespace wobble {
namespace {

// The brain sits outside the world and moves only when a test steps it, so the number of steps
// times dt is the exact clock of a blend.
class BrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        cam = w.CreateObject("render")->AddComponent<Camera>();
        // With one second here and the default step of 0.1, each step is a tenth of a blend.
        cam->defaultBlendTime = 1.0f;
    }
    VirtualCamera* V(const std::string& name, int priority, Vec3 at) {
        GameObject* o = w.CreateObject(name);
        o->transform().SetPosition(at);
        auto* v = o->AddComponent<VirtualCamera>();
        v->priority = priority;
        return v;
    }
    // Every pass is one full brain update, so a test can stop at a chosen point of a blend.
    void Step(float dt = 0.1f, int n = 1) {
        for (int i = 0; i < n; ++i) brain.Update(w, dt);
    }
    Vec3 Pos() const { return cam->transform().position(); }
    World w;
    Camera* cam = nullptr;
    CameraBrain brain;
};

TEST_F(BrainTest, HighestPriorityWinsAndTheFirstChoiceCuts) {
    V("low", 10, {0, 0, 0});
    VirtualCamera* high = V("high", 50, {5, 0, 0});
    // The render camera had no earlier view to blend from, so a single update lands on the winner
    // exactly.
    Step();
    EXPECT_EQ(brain.activeCamera(), high);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_EQ(Pos(), (Vec3{5, 0, 0}));
}

TEST_F(BrainTest, AChangeOfPriorityBlendsEasedOverTheBlendTime) {
    VirtualCamera* a = V("a", 50, {0, 0, 0});
    VirtualCamera* b = V("b", 0, {10, 0, 0});
    b->fieldOfView = 30;
    Step();
    a->priority = 0;
    b->priority = 50;
    Step();  // the frame of the change still shows where we were
    EXPECT_EQ(brain.activeCamera(), b);
    EXPECT_TRUE(brain.IsBlending());
    EXPECT_NEAR(Pos().x, 0.0f, 1e-5f);
    // This step brings the blend to 0.1, where smoothstep gives 3 * 0.01 - 2 * 0.001 = 0.028, so x
    // is about 0.28 where a linear blend would show 1.
    Step();
    float early = Pos().x;
    Step(0.1f, 4);
    float half = Pos().x;
    EXPECT_NEAR(half, 5.0f, 1e-3f);  // smoothstep at 0.5
    EXPECT_LT(early, 1.0f);          // eased in: slower than linear at first
    EXPECT_GT(early, 0.0f);
    // The lens blends along with the position: halfway between a's untouched 60 and b's 30 is 45.
    EXPECT_NEAR(cam->fieldOfView, 45.0f, 1e-3f);
    // Five more steps bring the blend from 0.5 to 1, which ends it exactly on b.
    Step(0.1f, 5);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_NEAR(Pos().x, 10.0f, 1e-5f);
    EXPECT_FLOAT_EQ(cam->fieldOfView, 30.0f);
}

TEST_F(BrainTest, ACameraOfItsOwnBlendTimeUsesItAndZeroCuts) {
    V("a", 50, {0, 0, 0});
    VirtualCamera* b = V("b", 0, {10, 0, 0});
    VirtualCamera* c = V("c", 0, {-10, 0, 0});
    b->blendTime = 0.2f;
    c->blendTime = 0.0f;
    Step();
    b->priority = 60;
    // The first step starts the blend at 0, the next two add 0.1 each and fill b's own 0.2
    // seconds. Under the default of one second the view would still be on its way.
    Step(0.1f, 3);
    EXPECT_FALSE(brain.IsBlending());
    EXPECT_NEAR(Pos().x, 10.0f, 1e-5f);
    c->priority = 70;
    Step();
    EXPECT_EQ(Pos(), (Vec3{-10, 0, 0}));
}

TEST_F(BrainTest, AnInterruptedBlendStartsFromWhereTheViewIs) {
    V("a", 50, {0, 0, 0});
    VirtualCamera* b = V("b", 0, {10, 0, 0});
    VirtualCamera* c = V("c", 0, {0, 10, 0});
    Step();
    b->priority = 60;
    // One step to start and five to advance put the blend at 0.5, so the view is near x = 5 and
    // belongs to neither a nor b.
    Step(0.1f, 6);
    Vec3 mid = Pos();
    ASSERT_GT(mid.x, 1.0f);
    c->priority = 70;
    Step();
    // Had the new blend started from b, its source camera, the view would jump to x = 10 on this
    // frame.
    EXPECT_NEAR((Pos() - mid).Magnitude(), 0.0f, 1e-4f);
    Step(0.1f, 12);
    EXPECT_NEAR((Pos() - Vec3{0, 10, 0}).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(BrainTest, OnATieTheCameraThatWentLiveLastWins) {
    VirtualCamera* a = V("a", 50, {0, 0, 0});
    VirtualCamera* b = V("b", 50, {1, 0, 0});
    // Switched off before the first update, b cannot be live yet, so a goes live alone and b's
    // return is clearly the later event.
    b->gameObject().SetActive(false);
    Step();
    EXPECT_EQ(brain.activeCamera(), a);
    b->gameObject().SetActive(true);
    Step();
    EXPECT_EQ(brain.activeCamera(), b);
    // Dead cameras drop out: the other one takes over.
    b->enabled = false;
    Step();
    EXPECT_EQ(brain.activeCamera(), a);
    a->gameObject().SetActive(false);
    Step();
    // With no live camera left the brain reports null rather than holding on to the last winner.
    EXPECT_EQ(brain.activeCamera(), nullptr);
}

TEST_F(BrainTest, FollowAndLookAtPlaceTheView) {
    GameObject* target = w.CreateObject("target");
    target->transform().SetPosition({3, 1, 0});
    VirtualCamera* v = V("v", 50, {0, 0, 0});
    v->follow = Ref<GameObject>(target);
    v->followOffset = {0, 2, -10};
    v->lookAt = Ref<GameObject>(target);
    Step();
    // The offset is added to the target's position: (3, 1, 0) + (0, 2, -10) = (3, 3, -10).
    EXPECT_EQ(Pos(), (Vec3{3, 3, -10}));
    Vec3 f = cam->transform().forward();
    Vec3 want = (Vec3{3, 1, 0} - Vec3{3, 3, -10}).Normalized();
    EXPECT_NEAR((f - want).Magnitude(), 0.0f, 1e-4f);
    target->transform().SetPosition({5, 1, 0});
    // The same camera stays active, so its movement shows in full after one step, with no blend.
    Step();
    EXPECT_EQ(Pos(), (Vec3{5, 3, -10}));
    // Following writes the virtual camera's own transform too, so the authored position (0, 0, 0)
    // is not kept.
    EXPECT_EQ(v->transform().position(), (Vec3{5, 3, -10}));
}

}  // namespace
}  // namespace wobble
