// Easing curves for tweens: each maps progress 0..1 to eased progress, 0 at
// the start and 1 at the end (back curves overshoot, bounce rebounds).
#pragma once

namespace wobble {

enum class Ease { Linear, InCubic, OutCubic, InOutCubic, OutQuad, InBack, OutBack, OutBounce };

// The overshoot of back curves when none is named.
inline constexpr float kDefaultBackOvershoot = 1.70158f;
// Bounce amplitude 1 is the classic curve; smaller rebounds lower, larger higher.
inline constexpr float kDefaultBounceAmplitude = 1.0f;

// `param` is the overshoot of back curves and the amplitude of the bounce; a
// negative value means the default. Other curves ignore it.
float Evaluate(Ease ease, float t, float param = -1.0f);

}  // namespace wobble
