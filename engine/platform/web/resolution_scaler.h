// How much of the canvas's full pixel size the page draws: a step down when
// frames run late (the phone cannot fill that many pixels in a frame), a step
// up again when they have been on time for a while. Steps, not a smooth
// scale, so the picture changes seldom; and a step that ran late once is
// tried again only after twice as long a calm, so the page does not swing
// between two steps. Pure arithmetic on frame intervals, so the browser
// platform and the tests share it.
//
//   ResolutionScaler scaler;
//   if (scaler.Observe(msSinceLastFrame)) ...        // true: scale() changed
//   CanvasLayout drawn = AtScale(full, scaler.scale());
#pragma once

#include "engine/platform/web/canvas_layout.h"

namespace wobble {

class ResolutionScaler {
public:
    // The fractions of the full size (per side) the page may draw at.
    static constexpr int kStepCount = 5;
    static constexpr double kSteps[kStepCount] = {1.0, 0.85, 0.7, 0.6, 0.5};
    // A frame is late when it comes this long after the one before (ms): a
    // 60 Hz frame missed by a fifth. A faster screen's frames are never late
    // by this; a frame that comes after kIgnoredMs or more says nothing about
    // drawing (a scene loading, the page coming back) and is not counted.
    static constexpr double kLateMs = 20.0;
    static constexpr double kIgnoredMs = 250.0;
    // Frames are judged in windows of kWindowFrames: one with kLateToStepDown
    // or more late frames steps down; kCalmWindows windows in a row with at
    // most kLateWhenCalm late frames step up (twice as many after each time
    // that step ran late, up to kMostCalmWindows).
    static constexpr int kWindowFrames = 30;
    static constexpr int kLateToStepDown = 8;
    static constexpr int kLateWhenCalm = 1;
    static constexpr int kCalmWindows = 4;
    static constexpr int kMostCalmWindows = 32;

    // Counts one frame that came intervalMs after the previous one; true when
    // it moved the scale.
    bool Observe(double intervalMs);
    // Forgets the frames counted so far (the page was hidden, or resized).
    void Restart();

    double scale() const { return kSteps[step_]; }
    int step() const { return step_; }

private:
    int step_ = 0;
    int framesInWindow_ = 0;
    int lateInWindow_ = 0;
    int calmWindows_ = 0;
    int calmNeeded_[kStepCount] = {kCalmWindows, kCalmWindows, kCalmWindows, kCalmWindows, kCalmWindows};
};

// `full` with its drawing buffer scaled by `scale` (its place on the page kept).
CanvasLayout AtScale(const CanvasLayout& full, double scale);

}  // namespace wobble
