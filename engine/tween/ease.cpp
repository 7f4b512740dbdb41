/*
 * Turns progress into eased progress with one closed formula per curve; nothing is stored between
 * calls, so moments can be evaluated in any order.
 */
#include "engine/tween/ease.h"

namespace wobble {

namespace {

// Neighbouring pieces meet at v = 1, so scaling the gap below 1 keeps the curve joined for any
// amplitude. At t = 0.5 the second piece gives v = 0.765625; amplitude 0.5 halves the gap and
// returns about 0.883.
float Bounce(float t, float amplitude) {
    const float n1 = 7.5625f;
    const float d1 = 2.75f;
    if (t < 1.0f / d1) return n1 * t * t;  // the first fall, before any rebound
    float v;
    if (t < 2.0f / d1) {
        t -= 1.5f / d1;
        v = n1 * t * t + 0.75f;
    } else if (t < 2.5f / d1) {
        t -= 2.25f / d1;
        v = n1 * t * t + 0.9375f;
    } else {
        t -= 2.625f / d1;
        v = n1 * t * t + 0.984375f;
    }
    // The amplitude scales how far each rebound lifts off the end value.
    return 1.0f - amplitude * (1.0f - v);
}

}  // namespace

float Evaluate(Ease ease, float t, float param) {
    // Both ends are returned exactly, whatever the curve, its parameter or its rounding.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InBack: {
            // An overshoot of 0 is kept, not replaced, and leaves a plain cubic.
            float s = param < 0.0f ? kDefaultBackOvershoot : param;
            return t * t * ((s + 1.0f) * t - s);
        }
        case Ease::OutBack: {
            float s = param < 0.0f ? kDefaultBackOvershoot : param;
            float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
        case Ease::OutBounce: return Bounce(t, param < 0.0f ? kDefaultBounceAmplitude : param);
    }
    return t;
}

}  // namespace wobble
