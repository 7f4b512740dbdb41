// The page's drawing resolution: late frames step it down one step a window,
// to the last step and no further; frames on time step it up again after a
// calm that doubles for a step that ran late; frames that say nothing about
// drawing (a scene loading, the page coming back) are not counted.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/web/resolution_scaler.h"

namespace wobble {
namespace {

using S = ResolutionScaler;

// Feeds n frames of intervalMs; how many of them moved the scale.
int Feed(ResolutionScaler& s, int n, double intervalMs) {
    int moved = 0;
    for (int i = 0; i < n; ++i) moved += s.Observe(intervalMs) ? 1 : 0;
    return moved;
}

// A window of `late` late frames among on-time ones.
bool Window(ResolutionScaler& s, int late) {
    bool moved = false;
    for (int i = 0; i < S::kWindowFrames; ++i) moved = s.Observe(i < late ? 40.0 : 16.7) || moved;
    return moved;
}

TEST(ResolutionScalerTest, LateFramesStepDownOneStepAWindowToTheLastStep) {
    ResolutionScaler s;
    EXPECT_EQ(s.scale(), 1.0);
    for (int step = 1; step < S::kStepCount; ++step) {
        EXPECT_EQ(Feed(s, S::kWindowFrames - 1, 50.0), 0) << "a window is judged at its end";
        EXPECT_TRUE(s.Observe(50.0));
        EXPECT_EQ(s.step(), step);
        EXPECT_EQ(s.scale(), S::kSteps[step]);
    }
    EXPECT_EQ(Feed(s, S::kWindowFrames * 3, 50.0), 0) << "no step below the last";
    EXPECT_EQ(s.scale(), 0.5);
}

TEST(ResolutionScalerTest, AWindowNeedsEnoughLateFramesToStepDown) {
    struct Case {
        int late;
        int step;
    };
    for (const Case c : {Case{0, 0}, Case{S::kLateToStepDown - 1, 0}, Case{S::kLateToStepDown, 1}, Case{S::kWindowFrames, 1}}) {
        ResolutionScaler s;
        Window(s, c.late);
        EXPECT_EQ(s.step(), c.step) << c.late << " late frames";
    }
    // Frames just within a 60 Hz frame and a fifth are on time.
    ResolutionScaler s;
    EXPECT_EQ(Feed(s, S::kWindowFrames * 4, S::kLateMs), 0);
    EXPECT_EQ(s.step(), 0);
}

TEST(ResolutionScalerTest, FramesOnTimeStepUpAfterACalmThatDoublesForAStepThatRanLate) {
    ResolutionScaler s;
    Window(s, S::kWindowFrames);
    Window(s, S::kWindowFrames);
    ASSERT_EQ(s.step(), 2);
    // Step 1 ran late once (it was left for step 2): twice the calm.
    for (int w = 1; w < 2 * S::kCalmWindows; ++w) EXPECT_FALSE(Window(s, S::kLateWhenCalm)) << "window " << w;
    EXPECT_TRUE(Window(s, 0));
    EXPECT_EQ(s.step(), 1);
    // A window with a few late frames breaks the calm.
    for (int w = 1; w < 2 * S::kCalmWindows; ++w) Window(s, 0);
    Window(s, S::kLateWhenCalm + 1);
    EXPECT_EQ(s.step(), 1);
    // Full size ran late once too; after it runs late again its calm is four times the first.
    for (int w = 0; w < 2 * S::kCalmWindows; ++w) Window(s, 0);
    ASSERT_EQ(s.step(), 0);
    Window(s, S::kWindowFrames);
    ASSERT_EQ(s.step(), 1);
    for (int w = 1; w < 4 * S::kCalmWindows; ++w) EXPECT_FALSE(Window(s, 0));
    EXPECT_TRUE(Window(s, 0));
    EXPECT_EQ(s.step(), 0);
    // The calm asked for never grows past its cap.
    for (int round = 0; round < 6; ++round) {
        Window(s, S::kWindowFrames);
        for (int w = 0; w < S::kMostCalmWindows && s.step() > 0; ++w) Window(s, 0);
        EXPECT_EQ(s.step(), 0) << "round " << round;
    }
}

TEST(ResolutionScalerTest, FramesThatSayNothingAboutDrawingAreNotCounted) {
    ResolutionScaler s;
    for (double interval : {S::kIgnoredMs, 5000.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                            std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(Feed(s, S::kWindowFrames * 2, interval), 0) << interval;
    }
    EXPECT_EQ(s.step(), 0);
    // A partial window forgotten on Restart: late frames before it do not add to those after.
    Feed(s, S::kWindowFrames - 1, 50.0);
    s.Restart();
    EXPECT_EQ(Feed(s, S::kWindowFrames - 1, 50.0), 0);
    EXPECT_EQ(s.step(), 0);
}

TEST(ResolutionScalerTest, AtScaleShrinksTheBufferAndKeepsThePlaceOnThePage) {
    const CanvasLayout full = LayOutCanvas(390.0, 844.0, 3.0);
    const CanvasLayout half = AtScale(full, 0.5);
    EXPECT_EQ(half.pixelWidth, 390);
    EXPECT_EQ(half.pixelHeight, 844);
    EXPECT_EQ(half.cssWidth, full.cssWidth);
    EXPECT_EQ(half.cssHeight, full.cssHeight);
    EXPECT_EQ(AtScale(full, 0.85).pixelWidth, 663);
    EXPECT_EQ(AtScale(full, 1.0).pixelWidth, full.pixelWidth);
    EXPECT_EQ(AtScale(full, std::nan("")).pixelWidth, full.pixelWidth) << "nonsense draws at full size";
    EXPECT_EQ(AtScale(LayOutCanvas(1.0, 1.0, 1.0), 0.1).pixelWidth, 1) << "never below one pixel";
}

}  // namespace
}  // namespace wobble
