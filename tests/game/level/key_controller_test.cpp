// KeyController: collected once however often it is touched, spinning and
// bobbing every physics step (also while it shrinks), and gone 2.5 s after
// the collection.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/transform.h"
#include "game/level/key_controller.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

using testing::AngleBetween;

class KeyTest : public ::testing::Test {
protected:
    void Build() {
        level.Build();
        level.AddGate({30, 0, 0});
        key = level.AddKey(kKeyAt);
        keyObject = &key->gameObject();
        mesh = key->keyMesh.get();
        key->ObtainedEvent.Subscribe(EventKey::Tagged(this, 1), [this](KeyController* k) {
            ++obtained;
            obtainedKey = k;
        });
    }
    void Step(int n = 1) { level.Frames(n, 0.02f); }

    static constexpr Vec3 kKeyAt{5, 0, 0};
    testing::LevelRig level;
    KeyController* key = nullptr;
    Ref<GameObject> keyObject;
    GameObject* mesh = nullptr;
    int obtained = 0;
    KeyController* obtainedKey = nullptr;
};

TEST_F(KeyTest, BrushingTheKeyTwiceCollectsItOnce) {
    Build();
    Step();
    ParticleEffect& sparkle = *key->sparkleEffect;
    ParticleEffect& collect = *key->collectEffect;
    ASSERT_TRUE(sparkle.isEmitting());  // it played at start
    testing::PlaySpy collectPlays(collect), sparklePlays(sparkle);
    int pulses = level.platform().mediumPulses();
    for (int i = 0; i < 2; ++i) {
        level.PutPlayer(kKeyAt);
        Step();
        level.PlayerAway();
        Step();
    }
    EXPECT_TRUE(key->alreadyTriggered);
    EXPECT_EQ(obtained, 1);
    EXPECT_EQ(obtainedKey, key);
    EXPECT_EQ(level.platform().mediumPulses(), pulses + 1);
    EXPECT_EQ(collectPlays.count, 1);
    EXPECT_FALSE(sparkle.isEmitting());
    EXPECT_EQ(sparklePlays.count, 0);  // not again
}

TEST_F(KeyTest, TheMeshSpinsAboutWorldUpAndBobsOnTheStepClock) {
    Build();
    Step();  // started: physics steps reach the key from the next step on
    mesh->transform().SetLocalRotation(Quat::Euler(20, 0, 0));
    const Quat start = mesh->transform().rotation();
    const auto stepsBefore = level.world().time().physicsStepCount;
    Step(25);
    const float steps = static_cast<float>(level.world().time().physicsStepCount - stepsBefore);
    ASSERT_GE(steps, 25.0f);
    const float t = level.world().time().fixedTime;
    // 90 degrees per second about world up, whatever the mesh's own tilt.
    Quat expected = Quat::Euler(0, 90.0f * 0.02f * steps, 0) * start;
    EXPECT_NEAR(AngleBetween(mesh->transform().rotation(), expected), 0.0f, 0.05f);
    // The bob replaces the authored offset: (0, 0.25 sin 2t, 0).
    Vec3 p = mesh->transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_NEAR(p.y, 0.25f * std::sin(2.0f * t), 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST_F(KeyTest, ItShrinksWhileSpinningAndIsGoneTwoAndAHalfSecondsAfterCollection) {
    Build();
    Step();
    level.PutPlayer(kKeyAt);
    Step();
    ASSERT_TRUE(key->alreadyTriggered);
    const double collectedAt = level.now();
    level.PlayerAway();
    // In-back with overshoot 3: the key swells before it vanishes.
    Step(5);
    EXPECT_GT(mesh->transform().localScale().x, 1.0f);
    Quat before = mesh->transform().rotation();
    Step(15);
    EXPECT_GT(AngleBetween(mesh->transform().rotation(), before), 25.0f);  // still spinning
    EXPECT_LT(mesh->transform().localScale().x, 0.95f);
    level.RunSeconds(static_cast<float>(collectedAt + 0.55 - level.now()), 0.02f);
    EXPECT_EQ(mesh->transform().localScale(), (Vec3{0, 0, 0}));
    level.RunSeconds(static_cast<float>(collectedAt + 2.45 - level.now()), 0.02f);
    EXPECT_TRUE(keyObject);
    level.RunSeconds(static_cast<float>(collectedAt + 2.55 - level.now()), 0.02f);
    EXPECT_FALSE(keyObject);
}

}  // namespace
}  // namespace wobble
