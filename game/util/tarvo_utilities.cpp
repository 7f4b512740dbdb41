/*
 * Computes each result from the arguments and constants alone; a caller that eases over frames has
 * to keep the current value itself.
 */
#include "game/util/tarvo_utilities.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

float TarvoUtilities::Decay(float from, float to, float lambda, float dt) {
    float a = std::fabs(from);
    float b = std::fabs(to);
    // The epsilon floor matters near zero: for two zeros the relative part is 0 and the strict
    // comparison would fail.
    float threshold = std::fmax(1e-6f * std::fmax(a, b), mathf::kEpsilon * 8.0f);
    if (std::fabs(to - from) < threshold) return to;
    // At lambda 18 and dt 1/60, k is 1 - exp(-0.3), about 0.26 of the gap.
    float k = 1.0f - std::exp(-lambda * dt);
    k = mathf::Clamp01(k);
    // A complete approach lands on the target itself: (to - from) + from
    // rounds away from `to` when the two are far apart in magnitude.
    if (k >= 1.0f) return to;
    return (to - from) * k + from;
}

Vec3 TarvoUtilities::Decay(const Vec3& from, const Vec3& to, float lambda, float dt) {
    return {Decay(from.x, to.x, lambda, dt), Decay(from.y, to.y, lambda, dt), Decay(from.z, to.z, lambda, dt)};
}

Vec3 TarvoUtilities::ParabolicLerp(const Vec3& start, const Vec3& end, float height, float t) {
    float a = mathf::Clamp01(t);
    Vec3 p = start + (end - start) * a;
    p.y = start.y + (end.y - start.y) * a + ParabolaFunction(t, height);
    return p;
}

Rgba TarvoUtilities::LerpFromRedToGreen(float t) {
    float a = mathf::Clamp01(t);
    Vec3 hsv = Vec3::Lerp(redHSV, greenHSV, a);
    return Rgba::FromHsv(hsv.x, hsv.y, hsv.z);
}

Vec3 TarvoUtilities::ClosestPointOnLine(const Vec3& lineDir, const Vec3& lineOrigin, const Vec3& point) {
    Vec3 v = point - lineOrigin;
    // This can be negative, so the line runs on both ways from its origin.
    float s = lineDir.x * v.x + lineDir.y * v.y + lineDir.z * v.z;
    return lineOrigin + lineDir * s;
}

Quat TarvoUtilities::ShortestRotation(Quat from, const Quat& to) {
    // q and -q are the same rotation; matching signs selects the shorter arc.
    if (Quat::Dot(from, to) < 0.0f) from = {-from.x, -from.y, -from.z, -from.w};
    return to * from.Conjugate();
}

}  // namespace wobble
