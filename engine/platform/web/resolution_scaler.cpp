/*
 * Turns a stream of frame intervals into a step index, keeping its counts from one call to the
 * next. Nothing is resized here: a caller that gets true applies the new scale through AtScale.
 */
#include "engine/platform/web/resolution_scaler.h"

#include <algorithm>
#include <cmath>

namespace wobble {

bool ResolutionScaler::Observe(double intervalMs) {
    if (!std::isfinite(intervalMs) || intervalMs < 0.0 || intervalMs >= kIgnoredMs) return false;
    ++framesInWindow_;
    if (intervalMs > kLateMs) ++lateInWindow_;
    if (framesInWindow_ < kWindowFrames) return false;
    const int late = lateInWindow_;
    framesInWindow_ = 0;
    lateInWindow_ = 0;
    if (late >= kLateToStepDown) {
        calmWindows_ = 0;
        if (step_ + 1 >= kStepCount) return false;
        // The step being left was too much: the next try of it waits longer.
        calmNeeded_[step_] = std::min(calmNeeded_[step_] * 2, kMostCalmWindows);
        ++step_;
        return true;
    }
    if (late > kLateWhenCalm || step_ == 0) {
        calmWindows_ = 0;
        return false;
    }
    // The wait belongs to the step being returned to. Once step 0 has run late its entry is 8, so
    // step 1 needs 8 calm windows, 240 counted frames.
    if (++calmWindows_ < calmNeeded_[step_ - 1]) return false;
    calmWindows_ = 0;
    --step_;
    return true;
}

// The step and the lengthened waits survive; only the counts start again.
void ResolutionScaler::Restart() {
    framesInWindow_ = 0;
    lateInWindow_ = 0;
    calmWindows_ = 0;
}

CanvasLayout AtScale(const CanvasLayout& full, double scale) {
    CanvasLayout out = full;
    const double s = std::isfinite(scale) ? std::clamp(scale, 0.1, 1.0) : 1.0;
    out.pixelWidth = std::max(1, static_cast<int>(std::lround(full.pixelWidth * s)));
    out.pixelHeight = std::max(1, static_cast<int>(std::lround(full.pixelHeight * s)));
    return out;
}

}  // namespace wobble
