// Animation parameters by hashed name and the procedural pose they drive.
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

TEST(AnimatorTest, ParametersLiveUnderTheHashOfTheirName) {
    World w;
    auto* a = w.CreateObject("a")->AddComponent<Animator>();
    // The second string is put together at run time, so equal hashes must come from the characters
    // and not from a shared address.
    EXPECT_EQ(Animator::StringToHash("Motion"), Animator::StringToHash(std::string("Mot") + "ion"));
    EXPECT_NE(Animator::StringToHash("Motion"), Animator::StringToHash("Speed"));
    EXPECT_FLOAT_EQ(a->GetFloat("Motion"), 0.0f);
    // Written by hash and read by name, then the other way round for Speed: both forms must meet
    // at one entry.
    a->SetFloat(Animator::StringToHash("Motion"), 0.7f);
    a->SetFloat("Speed", 2.0f);
    EXPECT_FLOAT_EQ(a->GetFloat("Motion"), 0.7f);
    EXPECT_FLOAT_EQ(a->GetFloat(Animator::StringToHash("Speed")), 2.0f);
    a->SetFloat("Motion", 0.1f);
    EXPECT_FLOAT_EQ(a->GetFloat("Motion"), 0.1f);
}

TEST(AnimatorTest, MotionDrivesThePoseAndStillnessRestoresIt) {
    testing::TempDir dir;
    testing::WriteScenes(dir, {}, 2);
    testing::TestEngine t = testing::MakeEngine(dir.path());
    World& w = t.world();
    w.BeginBuild();
    GameObject* root = w.CreateObject("root");
    GameObject* model = w.CreateObject("model", &root->transform());
    // A rest height other than 0 shows whether the bob is added to the rest pose or replaces it.
    model->transform().SetLocalPosition({0, 1, 0});
    auto* a = root->AddComponent<Animator>();
    w.EndBuild();
    EXPECT_EQ(a->poseTarget.get(), model);  // the first child by default
    t.Frames(10);
    EXPECT_EQ(model->transform().localPosition(), (Vec3{0, 1, 0}));
    a->SetFloat("Motion", 1.0f);
    float highest = 1.0f;
    // Sampled after every frame, since the bob rises and falls and a single look could miss the
    // top.
    for (int i = 0; i < 30; ++i) {
        t.Frames(1);
        highest = std::max(highest, model->transform().localPosition().y);
    }
    // No frame need land exactly on the peak, so 80% of the bob height is enough; the full height
    // is the ceiling.
    EXPECT_GT(highest, 1.0f + a->bobHeight * 0.8f);
    EXPECT_LE(highest, 1.0f + a->bobHeight + 1e-5f);
    EXPECT_NE(model->transform().localRotation(), Quat::Identity());
    a->SetFloat("Motion", 0.0f);
    // One frame must restore the pose exactly, with no gradual settling.
    t.Frames(1);
    EXPECT_EQ(model->transform().localPosition(), (Vec3{0, 1, 0}));
    EXPECT_EQ(model->transform().localScale(), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace wobble
