/*
 * Builds curves from key lists and evaluates them by finding the two keys around t and blending
 * between them. MaxValue works through Evaluate, so both follow the same segment rules and rely on
 * keys sorted by time.
 */
#include "engine/math/response_curve.h"

#include <algorithm>
#include <cmath>

namespace wobble {

// Slopes of 1 at both keys make the cubic form the same straight line, so clearing linear leaves
// this curve unchanged.
ResponseCurve::ResponseCurve() : keys{{0.0f, 0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}}, linear(true) {}

ResponseCurve ResponseCurve::Linear(const std::vector<CurveKey>& points) {
    ResponseCurve c;
    c.keys = points;
    c.linear = true;
    return c;
}

ResponseCurve ResponseCurve::Hermite(const std::vector<CurveKey>& k) {
    ResponseCurve c;
    c.keys = k;
    c.linear = false;
    return c;
}

ResponseCurve ResponseCurve::Constant(float value) {
    ResponseCurve c;
    c.keys = {{0.0f, value, 0.0f, 0.0f}};
    c.linear = true;
    return c;
}

float ResponseCurve::Evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    // Written as a negation so that NaN also ends here. With the next test it guarantees that the
    // search finds a key past t with another before it.
    if (keys.size() == 1 || !(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // First key whose time is past t; t lies in [k0.time, k1.time).
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const CurveKey& k) { return v < k.time; });
    const CurveKey& k1 = *it;
    const CurveKey& k0 = *(it - 1);
    float span = k1.time - k0.time;
    if (span <= 0.0f) return k1.value;
    float u = (t - k0.time) / span;
    if (linear) return k0.value + (k1.value - k0.value) * u;
    // Cubic Hermite with tangents as slopes per unit of time.
    float u2 = u * u;
    float u3 = u2 * u;
    float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    float h10 = u3 - 2.0f * u2 + u;
    float h01 = -2.0f * u3 + 3.0f * u2;
    float h11 = u3 - u2;
    // Tangents are scaled by span because u, not time, runs from 0 to 1. From (0, 0) leaving at
    // slope 1 to (2, 1) arriving at slope 0, t = 1 gives 0.125 * 2 + 0.5 = 0.75.
    return h00 * k0.value + h10 * span * k0.outTangent + h01 * k1.value + h11 * span * k1.inTangent;
}

float ResponseCurve::MaxValue() const {
    if (keys.empty()) return 0.0f;
    float best = keys.front().value;
    if (keys.size() == 1) return best;
    // Sample each segment; a Hermite segment may bulge above its keys.
    const int samples = linear ? 1 : 32;
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        // Starts at 1 because the segment's first key is already counted. A straight segment peaks
        // at an end, so one sample is enough; for Hermite the result is the highest of the
        // samples, which can lie slightly under the true peak.
        for (int s = 1; s <= samples; ++s) {
            float t = keys[i].time + (keys[i + 1].time - keys[i].time) * static_cast<float>(s) / static_cast<float>(samples);
            best = std::max(best, Evaluate(t));
        }
    }
    return best;
}

}  // namespace wobble
