// SpikeWarning: dark while the spikes rest down, blinking for the last moments
// before they rise, lit while they are out; it finds the mover on its parent
// when it sits on a child, and spikes that never sink keep it lit.
#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "game/level/spike_mover.h"
#include "game/level/spike_warning.h"
#include "tests/game/level/level_element_rig.h"

namespace wobble {
namespace {

class SpikeWarningTest : public ::testing::Test {
protected:
    // Down 1.2 s (after a start wait of 0.5 s the first time), rise 0.5 s, up 1 s, fall 0.5 s.
    void Build(float depth, bool onChild) {
        level.Build();
        World& w = level.world();
        w.BeginBuild();
        GameObject* bed = w.CreateObject("SpikeBed");
        spikes = level.Child(bed, "Spikes", {0, 1, 0});
        mover = bed->AddComponent<SpikeMover>();
        mover->spikeUpDelay = 1.0f;
        mover->spikeDownDelay = 1.2f;
        mover->spikeMovementDuration = 0.5f;
        mover->startDelay = 0.5f;
        mover->spikeDepth = depth;
        mover->spikes = spikes;
        GameObject* host = onChild ? level.Child(bed, "Warning") : bed;
        lamp = level.Child(host, "Lamp");
        warning = host->AddComponent<SpikeWarning>();
        warning->lamp = lamp;
        warning->warnSeconds = 0.6f;
        warning->blinksPerSecond = 5.0f;
        w.EndBuild();
    }
    bool Down() const { return spikes->transform().position().y < mover->spikeDepth + 1.0f + 1e-3f; }

    testing::LevelRig level;
    GameObject* spikes = nullptr;
    GameObject* lamp = nullptr;
    SpikeMover* mover = nullptr;
    SpikeWarning* warning = nullptr;
};

// Frame by frame through two cycles: what the lamp shows against what the spikes do.
TEST_F(SpikeWarningTest, WarnsBeforeEveryRiseAndStaysLitWhileTheSpikesAreOut) {
    Build(-1.0f, true);
    int risesWarned = 0, rises = 0;
    double lastDark = -1.0, firstLitBeforeRise = -1.0;
    bool wasDown = true, blinkOn = false, blinkOff = false;
    for (int f = 0; f < 60 * 8; ++f) {
        level.Frames(1);
        const double now = level.now();
        const bool down = Down();
        const bool lit = lamp->activeSelf();
        if (down && warning->secondsToRise() > warning->warnSeconds + 0.05f) {
            EXPECT_FALSE(lit) << "lit while the spikes rest down, " << warning->secondsToRise() << " s before they rise, frame " << f;
            lastDark = now;
            firstLitBeforeRise = -1.0;
        }
        if (down && lit && firstLitBeforeRise < 0.0) firstLitBeforeRise = now;
        if (down && warning->secondsToRise() >= 0.0f && warning->secondsToRise() < warning->warnSeconds) {
            (lit ? blinkOn : blinkOff) = true;
        }
        if (!down) {
            EXPECT_TRUE(lit) << "dark while the spikes are out, frame " << f;
            EXPECT_LT(warning->secondsToRise(), 0.0f);
        }
        if (wasDown && !down) {
            ++rises;
            // The warning came on at least half a second before the spikes moved.
            if (firstLitBeforeRise > 0.0 && now - firstLitBeforeRise >= 0.5) ++risesWarned;
        }
        wasDown = down;
    }
    EXPECT_EQ(rises, 2);
    EXPECT_EQ(risesWarned, rises);
    EXPECT_TRUE(blinkOn && blinkOff) << "the warning blinks";
    EXPECT_GT(lastDark, 0.0);
}

TEST_F(SpikeWarningTest, ItsFirstCountdownHoldsTheStartWait) {
    Build(-1.0f, false);
    level.Frames(2);
    // 0.5 s start wait and 1.2 s down: about 1.7 s to the first rise.
    EXPECT_NEAR(warning->secondsToRise(), 1.7f, 0.05f);
    level.RunSeconds(1.0f);
    EXPECT_NEAR(warning->secondsToRise(), 0.7f, 0.05f);
    EXPECT_FALSE(lamp->activeSelf());
}

TEST_F(SpikeWarningTest, SpikesThatNeverSinkKeepTheLampLit) {
    Build(0.0f, true);
    for (int f = 0; f < 200; ++f) {
        level.Frames(1);
        ASSERT_TRUE(lamp->activeSelf()) << "frame " << f;
    }
}

}  // namespace
}  // namespace wobble
