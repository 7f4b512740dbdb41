// The rotation part of a 3x3 deformation (the R of its polar decomposition),
// found by the iterative quaternion method that starts from the previous
// step's rotation, so one or two iterations a step keep it exact enough.
// Robust for flat or degenerate clusters: it never flips, never divides by zero.
#pragma once

#include <cmath>

#include "engine/math/portable_trig.h"
#include "engine/math/quat.h"

namespace wobble {

// A: column-major 3x3 (A[0..2] is the first column). Returns a unit quaternion.
inline Quat ExtractRotation(const float* A, Quat q, int maxIterations) {
    for (int it = 0; it < maxIterations; ++it) {
        // Columns of the current rotation.
        float x = q.x, y = q.y, z = q.z, w = q.w;
        float r0x = 1 - 2 * (y * y + z * z), r0y = 2 * (x * y + w * z), r0z = 2 * (x * z - w * y);
        float r1x = 2 * (x * y - w * z), r1y = 1 - 2 * (x * x + z * z), r1z = 2 * (y * z + w * x);
        float r2x = 2 * (x * z + w * y), r2y = 2 * (y * z - w * x), r2z = 1 - 2 * (x * x + y * y);
        // omega = sum_i r_i x a_i / |sum_i r_i . a_i|
        float ox = (r0y * A[2] - r0z * A[1]) + (r1y * A[5] - r1z * A[4]) + (r2y * A[8] - r2z * A[7]);
        float oy = (r0z * A[0] - r0x * A[2]) + (r1z * A[3] - r1x * A[5]) + (r2z * A[6] - r2x * A[8]);
        float oz = (r0x * A[1] - r0y * A[0]) + (r1x * A[4] - r1y * A[3]) + (r2x * A[7] - r2y * A[6]);
        float d = std::fabs(r0x * A[0] + r0y * A[1] + r0z * A[2] + r1x * A[3] + r1y * A[4] + r1z * A[5] + r2x * A[6] +
                            r2y * A[7] + r2z * A[8]) + 1e-9f;
        ox /= d;
        oy /= d;
        oz /= d;
        float angle = std::sqrt(ox * ox + oy * oy + oz * oz);
        if (!(angle > 1e-9f) || !std::isfinite(angle)) break;
        float half = 0.5f * angle, s = mathf::Sin(half) / angle;
        Quat turn{ox * s, oy * s, oz * s, mathf::Cos(half)};
        q = (turn * q).Normalized();
        if (angle < 1e-6f) break;
    }
    return q;
}

// The helpers below run once per cluster and pass in the solver's kernels:
// always inlined there, so their numbers stay in registers.
//
// One cheap refinement step of the same method, for use every constraint pass:
// the turn is taken to first order (no trigonometry), which converges over the
// passes of a step just as the exact turn does.
__attribute__((always_inline)) inline Quat RefineRotation(const float* A, const Quat& q) {
    float x = q.x, y = q.y, z = q.z, w = q.w;
    float r0x = 1 - 2 * (y * y + z * z), r0y = 2 * (x * y + w * z), r0z = 2 * (x * z - w * y);
    float r1x = 2 * (x * y - w * z), r1y = 1 - 2 * (x * x + z * z), r1z = 2 * (y * z + w * x);
    float r2x = 2 * (x * z + w * y), r2y = 2 * (y * z - w * x), r2z = 1 - 2 * (x * x + y * y);
    float ox = (r0y * A[2] - r0z * A[1]) + (r1y * A[5] - r1z * A[4]) + (r2y * A[8] - r2z * A[7]);
    float oy = (r0z * A[0] - r0x * A[2]) + (r1z * A[3] - r1x * A[5]) + (r2z * A[6] - r2x * A[8]);
    float oz = (r0x * A[1] - r0y * A[0]) + (r1x * A[4] - r1y * A[3]) + (r2x * A[7] - r2y * A[6]);
    float d = std::fabs(r0x * A[0] + r0y * A[1] + r0z * A[2] + r1x * A[3] + r1y * A[4] + r1z * A[5] + r2x * A[6] +
                        r2y * A[7] + r2z * A[8]) + 1e-9f;
    float k = 0.5f / d;
    ox *= k;
    oy *= k;
    oz *= k;
    // (o, 1) * q, normalised.
    Quat t{x + ox * w + oy * z - oz * y, y - ox * z + oy * w + oz * x, z + ox * y - oy * x + oz * w, w - ox * x - oy * y - oz * z};
    float n2 = t.x * t.x + t.y * t.y + t.z * t.z + t.w * t.w;
    if (!(n2 > 1e-20f) || !std::isfinite(n2)) return q;
    float inv = 1.0f / std::sqrt(n2);
    return {t.x * inv, t.y * inv, t.z * inv, t.w * inv};
}

// Back to unit length a quaternion that is already within rounding of it
// (a product of unit quaternions): one Newton step for 1 / |q|, without a
// square root or a division, and exact to a float's precision.
__attribute__((always_inline)) inline Quat Renormalized(const Quat& q) {
    const float k = 1.5f - 0.5f * (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x * k, q.y * k, q.z * k, q.w * k};
}

// Where a cluster's rotation starts a substep: turned on from rot by its
// turn over the last substep (both unit quaternions).
__attribute__((always_inline)) inline Quat CarriedOn(const Quat& rot, const Quat& turn) { return Renormalized(turn * rot); }

// The turn that carries a cluster from start to rot, kept on the short way
// round: the next substep's rotation starts from rot turned by it again.
__attribute__((always_inline)) inline Quat CarriedTurn(const Quat& rot, const Quat& start) {
    Quat t = rot * start.Conjugate();
    if (t.w < 0.0f) t = {-t.x, -t.y, -t.z, -t.w};
    return Renormalized(t);
}

// Solves I * x = b for a symmetric 3x3 I given as {xx, yy, zz, xy, xz, yz}
// (an inertia tensor). A near-singular I (a flat or one-particle body) falls
// back to the mean of its diagonal; a zero I gives zero.
inline Vec3 SolveSymmetric3(const float I[6], const Vec3& b) {
    float xx = I[0], yy = I[1], zz = I[2], xy = I[3], xz = I[4], yz = I[5];
    float c00 = yy * zz - yz * yz, c01 = xz * yz - xy * zz, c02 = xy * yz - xz * yy;
    float det = xx * c00 + xy * c01 + xz * c02;
    float scale = xx + yy + zz;
    if (!(scale > 0.0f)) return {};
    if (std::fabs(det) < 1e-6f * scale * scale * scale) return b / (scale / 3.0f);
    float c11 = xx * zz - xz * xz, c12 = xy * xz - xx * yz, c22 = xx * yy - xy * xy;
    return Vec3{c00 * b.x + c01 * b.y + c02 * b.z, c01 * b.x + c11 * b.y + c12 * b.z, c02 * b.x + c12 * b.y + c22 * b.z} / det;
}

}  // namespace wobble
