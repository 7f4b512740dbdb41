#include "engine/editor/editor_clock.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"

namespace wobble {

void EditorClock::SetTimeScale(float s) {
    if (!(s == s)) s = 1.0f;  // NaN from a text field
    scale_ = mathf::Clamp(s, kMinScale, kMaxScale);
}

float EditorClock::FrameDelta(float wallSeconds, const Time& time) {
    if (!paused_) {
        stepRequested_ = false;
        return wallSeconds > 0.0f ? wallSeconds * scale_ : 0.0f;
    }
    if (!stepRequested_) return 0.0f;
    stepRequested_ = false;
    // Just enough to fill the accumulator to one step (and not two), in the
    // unscaled seconds RunFrame takes.
    if (time.timeScale <= 0.0f || time.fixedDeltaTime <= 0.0f) return 0.0f;
    double missing = static_cast<double>(time.fixedDeltaTime) - time.physicsAccumulator;
    if (missing < 0.0) missing = 0.0;
    return static_cast<float>((missing + 1e-6) / static_cast<double>(time.timeScale));
}

}  // namespace wobble
