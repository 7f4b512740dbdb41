// The movement animator: speed over maxSpeed, blended by 10 * dt, clamped to
// 0..1 and written to the controller's "Motion"; a change of parent in local
// mode is not movement.
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "game/player/blended_movement_animator.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Drives the movement animator through a real engine on a small hierarchy: a mover under one of
// two parents, with an inactive model below it that carries the controller. A test calls Make
// first, since the object pointers are null until then, then shifts a transform and runs frames of
// a chosen length. The result is read from targetMotion, the raw speed ratio, and currentMotion,
// the blended and clamped value that reaches the controller.
class MovementAnimatorTest : public ::testing::Test {
protected:
    void Make(bool local = false, bool flat = false) {
        testing::WriteScenes(dir, {}, 2);
        t = testing::MakeEngine(dir.path());
        World& w = t.world();
        w.BeginBuild();
        parentA = w.CreateObject("A");
        parentA->transform().SetPosition({10, 0, 0});
        parentB = w.CreateObject("B");
        parentB->transform().SetPosition({-5, 2, 0});
        // Offset and turned against A, so a mover that keeps its world place gets a very different
        // local position under B.
        parentB->transform().SetRotation(Quat::Euler(0, 0, 90));
        mover = w.CreateObject("Mover", &parentA->transform());
        anim = mover->AddComponent<BlendedMovementAnimator>();
        anim->maxSpeed = 2.0f;
        anim->useLocalPosition = local;
        anim->discardVerticalMovement = flat;
        GameObject* model = w.CreateObject("Model", &mover->transform());
        model->SetActive(false);  // found even when inactive
        controller = model->AddComponent<Animator>();
        w.EndBuild();
    }
    // Reads the value back from the controller, so a test sees what was written there and not just
    // the component's own field.
    float Motion() const { return controller->GetFloat(BlendedMovementAnimator::motionKey); }

    // Declared before the engine so that it is destroyed after it: the engine is made from this
    // directory's path.
    testing::TempDir dir;
    testing::TestEngine t;
    GameObject* parentA = nullptr;
    GameObject* parentB = nullptr;
    GameObject* mover = nullptr;
    BlendedMovementAnimator* anim = nullptr;
    Animator* controller = nullptr;
};

TEST_F(MovementAnimatorTest, FindsTheControllerAndHashesMotion) {
    Make();
    EXPECT_EQ(anim->animator.get(), controller);
    EXPECT_EQ(BlendedMovementAnimator::motionKey, Animator::StringToHash("Motion"));
    EXPECT_NE(Animator::StringToHash("Motion"), Animator::StringToHash("motion"));
}

TEST_F(MovementAnimatorTest, StandingStillGivesNoMotion) {
    Make();
    // A nonzero start gives the blend something to bring down; from 0 the test would pass without
    // any blending.
    anim->currentMotion = 0.6f;
    t.Frames(1, 0.05f);
    EXPECT_FLOAT_EQ(anim->targetMotion, 0.0f);
    EXPECT_NEAR(anim->currentMotion, 0.3f, 1e-6f);  // half the gap at 10 * 0.05
    EXPECT_NEAR(Motion(), 0.3f, 1e-6f);
}

TEST_F(MovementAnimatorTest, TwiceMaxSpeedRisesToOneAndStays) {
    Make();
    const float dt = 0.05f;
    float expected = 0.0f;
    for (int i = 0; i < 30; ++i) {
        // 0.2 units in 0.05 s is 4 units/s, twice maxSpeed. The target stays at 2 unclamped; the
        // blend gives 0 + 2 * 0.5 = 1 on the first frame, and the other 29 check that the clamp
        // holds.
        mover->transform().Translate({2.0f * anim->maxSpeed * dt, 0, 0});
        t.Frames(1, dt);
        EXPECT_NEAR(anim->targetMotion, 2.0f, 1e-3f);
        expected = std::min(1.0f, expected + (2.0f - expected) * 0.5f);
        EXPECT_NEAR(anim->currentMotion, expected, 1e-4f) << i;
    }
    EXPECT_FLOAT_EQ(anim->currentMotion, 1.0f);
    EXPECT_FLOAT_EQ(Motion(), 1.0f);
}

TEST_F(MovementAnimatorTest, LongFramesJumpStraightToTheTarget) {
    Make();
    // The blend factor is 10 * 0.1 = 1, so the whole gap closes in one frame.
    mover->transform().Translate({0.05f, 0, 0});  // 0.05 in 0.1 s: a quarter of maxSpeed
    t.Frames(1, 0.1f);
    EXPECT_NEAR(anim->currentMotion, 0.25f, 1e-5f);
}

TEST_F(MovementAnimatorTest, ReparentingInLocalModeIsNotMovement) {
    Make(true);
    t.Frames(1, 0.05f);
    // The world pose is kept, but the mover now sits about 15 units from its parent's origin.
    // Taken as local movement, that would be a huge speed.
    mover->transform().SetParent(&parentB->transform(), true);
    t.Frames(1, 0.05f);
    EXPECT_NEAR(anim->targetMotion, 0.0f, 1e-4f);
    EXPECT_EQ(anim->previousParent(), &parentB->transform());
    // Unparented too, still standing in the world.
    mover->transform().SetParent(nullptr, true);
    t.Frames(1, 0.05f);
    EXPECT_NEAR(anim->targetMotion, 0.0f, 1e-4f);
    EXPECT_EQ(anim->previousParent(), nullptr);
}

TEST_F(MovementAnimatorTest, InWorldModeAMovingParentCounts) {
    Make(false);
    t.Frames(1, 0.05f);
    parentA->transform().Translate({0.1f, 0, 0});  // 2 units/s: a motion of 1
    t.Frames(1, 0.05f);
    EXPECT_NEAR(anim->targetMotion, 1.0f, 1e-4f);
}

TEST_F(MovementAnimatorTest, InLocalModeAMovingParentDoesNot) {
    Make(true);
    t.Frames(1, 0.05f);
    // The same push as in the world mode test, but the mover's position under A does not change.
    parentA->transform().Translate({0.1f, 0, 0});
    t.Frames(1, 0.05f);
    EXPECT_NEAR(anim->targetMotion, 0.0f, 1e-5f);
}

TEST_F(MovementAnimatorTest, VerticalMovementCanBeIgnored) {
    Make(false, true);
    t.Frames(1, 0.05f);
    // 60 units/s, a motion of 30 if height counted.
    mover->transform().Translate({0, 3, 0});
    t.Frames(1, 0.05f);
    EXPECT_FLOAT_EQ(anim->targetMotion, 0.0f);
}

TEST_F(MovementAnimatorTest, APausedGameUsesAThousandthOfASecond) {
    Make();
    anim->currentMotion = 0.5f;
    // Scaled time stands still, so the blend is 10 * 0.001 = 0.01 and 0.5 falls only to 0.495.
    t.world().time().timeScale = 0.0f;
    t.Frames(1, 0.05f);
    EXPECT_FLOAT_EQ(anim->targetMotion, 0.0f);
    EXPECT_NEAR(anim->currentMotion, 0.5f * 0.99f, 1e-6f);
}

TEST_F(MovementAnimatorTest, EditorValidateKeepsMaxSpeedAtLeastATenth) {
    Make();
    // maxSpeed divides the speed, so a value near zero would blow the ratio up. Only the low end
    // is limited: 4 passes unchanged.
    anim->maxSpeed = 0.01f;
    anim->OnEditorValidate();
    EXPECT_FLOAT_EQ(anim->maxSpeed, 0.1f);
    anim->maxSpeed = 4.0f;
    anim->OnEditorValidate();
    EXPECT_FLOAT_EQ(anim->maxSpeed, 4.0f);
}

}  // namespace
}  // namespace wobble
