// How far a point is from a mesh's surface (the nearest point of any of its
// triangles), for tests that check one mesh lies on another.
#pragma once

#include <cmath>

#include "engine/render/mesh.h"

namespace wobble::testing {

inline Vec3 ClosestPointOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    // Ericson, Real-Time Collision Detection, 5.1.5.
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = Vec3::Dot(ab, ap), d2 = Vec3::Dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = Vec3::Dot(ab, bp), d4 = Vec3::Dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = Vec3::Dot(ab, cp), d6 = Vec3::Dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Distance from p to the mesh's surface; positive outside, negative inside
// (by the face normal of the nearest triangle).
inline float SignedDistanceToMesh(const Vec3& p, const Mesh& m) {
    float best = INFINITY, sign = 1.0f;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vec3& a = m.positions[m.indices[i]];
        const Vec3& b = m.positions[m.indices[i + 1]];
        const Vec3& c = m.positions[m.indices[i + 2]];
        Vec3 q = ClosestPointOnTriangle(p, a, b, c);
        float d = (p - q).Magnitude();
        if (d < best) {
            best = d;
            sign = Vec3::Dot(p - q, Vec3::Cross(b - a, c - a)) >= 0.0f ? 1.0f : -1.0f;
        }
    }
    return best * sign;
}

}  // namespace wobble::testing
