// What a platform backend lets through as a finger's position: finite pixels
// within reach of the screen. Drivers, finger scripts and fuzzed input can
// hand over NaN, infinity or absurd values; every backend passes a raw
// position through AcceptFingerPosition and drops the event when it says no.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/vec2.h"

namespace wobble {

// How far past the screen's edges a position may lie, in screen sizes. A mouse
// dragged out of the window keeps reporting; farther than this means nothing
// to a stick a quarter of a screen wide, and keeps the game's sums finite.
constexpr float kFingerReachScreens = 1.0f;

// False when `p` is not finite: the event is dropped. Otherwise `p` is clamped
// into the screen grown by kFingerReachScreens of its size on every side.
inline bool AcceptFingerPosition(Vec2& p, int screenWidth, int screenHeight) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    float w = static_cast<float>(std::max(screenWidth, 1));
    float h = static_cast<float>(std::max(screenHeight, 1));
    p.x = std::clamp(p.x, -w * kFingerReachScreens, w * (1.0f + kFingerReachScreens));
    p.y = std::clamp(p.y, -h * kFingerReachScreens, h * (1.0f + kFingerReachScreens));
    return true;
}

}  // namespace wobble
