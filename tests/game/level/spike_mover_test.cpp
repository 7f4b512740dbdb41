// SpikeMover: the spikes start at their down position and rise and fall on
// their waits; a depth of 0 leaves them in place while the routine still runs.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/spike_mover.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class SpikeTest : public ::testing::Test {
protected:
    void Build(float depth) {
        level.Build();
        GameObject* obj = level.world().CreateObject("SpikeBed");
        spikes = level.Child(obj, "Spikes", kUp);
        mover = obj->AddComponent<SpikeMover>();
        mover->spikeUpDelay = 1.0f;
        mover->spikeDownDelay = 1.0f;
        mover->spikeMovementDuration = 0.5f;
        mover->startDelay = 0.0f;
        mover->spikeDepth = depth;
        mover->spikes = spikes;
    }
    void RunTo(int frame) {
        while (level.world().time().frameCount < frame) level.Frames(1);
    }
    float Y() const { return spikes->transform().position().y; }

    static constexpr Vec3 kUp{2, 3, 0};
    testing::LevelRig level;
    GameObject* spikes = nullptr;
    SpikeMover* mover = nullptr;
};

TEST_F(SpikeTest, TheyStartDownThenRiseWaitAndFall) {
    Build(-1.0f);
    RunTo(1);
    EXPECT_FLOAT_EQ(Y(), 2.0f);  // placed down in the start phase
    RunTo(61);
    EXPECT_FLOAT_EQ(Y(), 2.0f);  // the 0 s start wait lasts to frame 2, then 1 s down
    // The rise (frames 62-92) bounces: a little over a third in it has already
    // touched the top (out-quad would be at 0.6), then it rebounds.
    RunTo(72);
    EXPECT_GT(Y(), 2.98f);
    RunTo(74);
    EXPECT_LT(Y(), 2.95f);
    RunTo(92);
    EXPECT_FLOAT_EQ(Y(), 3.0f);
    RunTo(151);
    EXPECT_FLOAT_EQ(Y(), 3.0f);  // up for 1 s
    RunTo(167);
    EXPECT_LT(Y(), 3.0f);  // falling (out-quad: already more than half way)
    EXPECT_LT(Y(), 2.5f);
    RunTo(182);
    EXPECT_FLOAT_EQ(Y(), 2.0f);
    // And again: the next rise starts one down wait later.
    RunTo(241);
    EXPECT_FLOAT_EQ(Y(), 2.0f);
    RunTo(272);
    EXPECT_FLOAT_EQ(Y(), 3.0f);
    EXPECT_FLOAT_EQ(spikes->transform().position().x, 2.0f);
}

TEST_F(SpikeTest, ZeroDepthStaysInPlaceButKeepsItsClock) {
    Build(0.0f);
    TweenSystem& tweens = level.rig.t.engine->tweens();
    std::size_t before = tweens.ActiveCount();
    RunTo(61);
    EXPECT_EQ(tweens.ActiveCount(), before);
    RunTo(70);
    EXPECT_EQ(tweens.ActiveCount(), before + 1);  // the rise runs, to where the spikes already are
    for (int f = 71; f <= 400; ++f) {
        RunTo(f);
        ASSERT_FLOAT_EQ(Y(), 3.0f) << "frame " << f;
    }
}

}  // namespace
}  // namespace wobble
