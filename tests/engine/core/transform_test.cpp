// The pose drawing shows: a transform that physics steps move is drawn
// between its poses before and after the latest step, by the frame's leftover
// fraction of a step; whatever frame code moved is drawn where it is; and the
// drawn pose never leaks into the pose that game code reads.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Runs `step` in every physics step.
class StepMover : public Component {
public:
    std::function<void(Transform&)> step;
    void OnPhysicsStep() override {
        if (step) step(transform());
    }
};

class DrawnPoseTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
    }
    StepMover* Mover(const std::string& name, std::function<void(Transform&)> step, Transform* parent = nullptr) {
        GameObject* o = t.world().CreateObject(name, parent);
        auto* m = o->AddComponent<StepMover>();
        m->step = std::move(step);
        return m;
    }
    void Frame() { t.engine->RunFrame(1.0f / 60.0f); }
    float fraction() { return t.world().time().stepFraction; }
    testing::TempDir dir;
    testing::TestEngine t;
};

TEST_F(DrawnPoseTest, APoseMovedInPhysicsStepsIsDrawnBetweenItsLastTwoSteps) {
    // One unit right and three degrees about z in every step.
    StepMover* m = Mover("platform", [](Transform& tr) {
        tr.SetLocalPosition(tr.localPosition() + Vec3{1, 0, 0});
        tr.Rotate({0, 0, 3}, true);
    });
    Transform& tr = m->transform();
    Frame();  // starts the component; the step of this frame reached nobody
    float lastDrawn = tr.drawnPosition().x;
    for (int i = 0; i < 24; ++i) {
        Frame();
        float x = tr.position().x;
        // The game reads the pose of the latest step; drawing is a step behind, by the fraction.
        EXPECT_NEAR(tr.drawnPosition().x, x - 1.0f + fraction(), 1e-4f) << i;
        float turned = tr.drawnRotation().ToEuler().z;
        float expectTurn = std::fmod(3.0f * (x - 1.0f + fraction()) + 360.0f, 360.0f);
        EXPECT_NEAR(turned, expectTurn, 1e-2f) << i;
        EXPECT_GT(tr.drawnPosition().x, lastDrawn) << "the drawn pose moves on every frame, " << i;
        lastDrawn = tr.drawnPosition().x;
    }
    EXPECT_TRUE(tr.movedInPhysicsSteps());
    // Drawing never wrote the pose that game code reads.
    EXPECT_EQ(tr.localPosition().x, std::round(tr.localPosition().x));
}

TEST_F(DrawnPoseTest, WhatFrameCodeMovesIsDrawnWhereItIsAndNeverSweeps) {
    StepMover* m = Mover("platform", [](Transform& tr) { tr.SetLocalPosition(tr.localPosition() + Vec3{1, 0, 0}); });
    Transform& tr = m->transform();
    GameObject* still = t.world().CreateObject("still");
    for (int i = 0; i < 4; ++i) Frame();
    // Never moved in a step: drawn exactly where it is.
    still->transform().SetPosition({5, 6, 7});
    EXPECT_EQ(still->transform().drawnPosition(), (Vec3{5, 6, 7}));
    EXPECT_FALSE(still->transform().movedInPhysicsSteps());
    // A teleport between steps shows at once...
    tr.SetPosition({100, 0, 0});
    EXPECT_EQ(tr.drawnPosition(), (Vec3{100, 0, 0}));
    // ...and the next steps blend from where it was put, not from before it.
    for (int i = 0; i < 6; ++i) {
        Frame();
        EXPECT_GE(tr.drawnPosition().x, 100.0f) << i;
        EXPECT_LE(tr.drawnPosition().x, tr.position().x) << i;
    }
}

TEST_F(DrawnPoseTest, ChildrenRideOnTheirParentsDrawnPose) {
    StepMover* m = Mover("platform", [](Transform& tr) { tr.SetLocalPosition(tr.localPosition() + Vec3{0, 1, 0}); });
    GameObject* rider = t.world().CreateObject("rider", &m->transform());
    rider->transform().SetLocalPosition({2, 0, 0});
    for (int i = 0; i < 9; ++i) Frame();
    ASSERT_GT(fraction(), 0.0f);
    Vec3 parent = m->transform().drawnPosition();
    EXPECT_NEAR(parent.y, m->transform().position().y - 1.0f + fraction(), 1e-4f);
    for (Vec3 drawn : {rider->transform().drawnPosition(), rider->transform().drawnLocalToWorldMatrix().MultiplyPoint({})}) {
        EXPECT_NEAR(drawn.x, parent.x + 2.0f, 1e-5f);
        EXPECT_NEAR(drawn.y, parent.y, 1e-5f);
    }
    EXPECT_FALSE(rider->transform().movedInPhysicsSteps());
}

TEST_F(DrawnPoseTest, ChangingParentsInAStepDoesNotSweepAcrossTheOldParentsSpace) {
    GameObject* far = t.world().CreateObject("far");
    far->transform().SetPosition({50, 0, 0});
    StepMover* m = Mover("body", [](Transform& tr) { tr.SetLocalPosition(tr.localPosition() + Vec3{0.1f, 0, 0}); });
    Transform& tr = m->transform();
    for (int i = 0; i < 4; ++i) Frame();
    // In the next step, after its move, it holds on to the far object, keeping its place in the world.
    m->step = [&](Transform& self) {
        self.SetLocalPosition(self.localPosition() + Vec3{0.1f, 0, 0});
        self.SetParent(&far->transform(), true);
        m->step = nullptr;
    };
    Frame();
    ASSERT_EQ(tr.parent(), &far->transform());
    Vec3 world = tr.position();
    EXPECT_NEAR(tr.drawnPosition().x, world.x, 1e-4f);
}

TEST_F(DrawnPoseTest, DestroyedTransformsLeaveTheHistory) {
    World& w = t.world();
    StepMover* m = Mover("platform", [](Transform& tr) { tr.SetLocalPosition(tr.localPosition() + Vec3{1, 0, 0}); });
    Mover("other", [](Transform& tr) { tr.SetLocalPosition(tr.localPosition() + Vec3{0, 1, 0}); });
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(w.PhysicsPosedCount(), 2u);
    w.Destroy(&m->gameObject());
    Frame();
    EXPECT_EQ(w.PhysicsPosedCount(), 1u);
    for (int i = 0; i < 3; ++i) Frame();  // the steps go on without the freed transform
    EXPECT_EQ(w.PhysicsPosedCount(), 1u);
}

}  // namespace
}  // namespace wobble
