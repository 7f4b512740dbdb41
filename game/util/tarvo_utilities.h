// Small numeric helpers the whole game shares: frame-rate-independent
// smoothing (Decay), the jump parabola, the shortest rotation between two
// orientations, the closest point on a line and a red-to-green ramp.
#pragma once

#include "engine/math/quat.h"
#include "engine/math/rgba.h"
#include "engine/math/vec3.h"

namespace wobble {

class TarvoUtilities {
public:
    static inline const Vec3 redHSV{0.0f, 1.0f, 1.0f};
    static inline const Vec3 greenHSV{0.33333334f, 1.0f, 1.0f};

    // One step of exponential approach from `from` to `to` at `lambda` per
    // second over dt seconds; snaps to `to` when the gap is negligible.
    static float Decay(float from, float to, float lambda, float dt);
    static Vec3 Decay(const Vec3& from, const Vec3& to, float lambda, float dt);

    // A point on a vertical parabola from start to end; the arc peaks at
    // height / 2 above the straight line at t = 0.5.
    static Vec3 ParabolicLerp(const Vec3& start, const Vec3& end, float height, float t);
    static float ParabolaFunction(float x, float h) { return (h + h) * x + (h * -2.0f) * x * x; }

    static Rgba LerpFromRedToGreen(float t);
    // lineDir must be unit length.
    static Vec3 ClosestPointOnLine(const Vec3& lineDir, const Vec3& lineOrigin, const Vec3& point);
    // The rotation r with r * from = to, the shorter way round.
    static Quat ShortestRotation(Quat from, const Quat& to);
};

}  // namespace wobble
