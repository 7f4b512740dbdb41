// The soft-body solver's volume constraint: each body keeps the volume its
// closed surface encloses.
#include "engine/softbody/softbody_solver.h"

#include <algorithm>
#include <cmath>


#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

using namespace softbody_detail;

void SoftBodySolver::ProjectVolume(ActorRange& r) {
    // One XPBD step of C = V - target, V the volume the surface encloses. A
    // quad a-b-c-d (the mean of its two triangulations) adds S . (P x Q) / 24
    // with S = a + b + c + d, P = c - a, Q = d - b; its corners' gradients are
    // (X - Y, X - Z, X + Y, X + Z) / 24 with X = P x Q, Y = Q x S, Z = S x P:
    // area-weighted normals, so the correction pushes the surface out where
    // the body was squashed in and pulls it in where it was stretched out.
    if (r.targetVolume <= 0.0f) return;
    const float* __restrict qx = qx_.data();
    const float* __restrict qy = qy_.data();
    const float* __restrict qz = qz_.data();
    const int* __restrict sp = surfParticle_.data();
    // Gradients live at the particles' own indices; only surface particles are touched.
    float* __restrict gx = sgx_.data();
    float* __restrict gy = sgy_.data();
    float* __restrict gz = sgz_.data();
    const int sb = r.surfBegin, se = r.surfEnd;
    for (int k = sb; k < se; ++k) {
        const int i = sp[k];
        gx[i] = gy[i] = gz[i] = 0.0f;
    }
    // Relative to one surface particle: the sums do not depend on the origin
    // for a closed surface, and stay precise far from the solver's.
    const float ox = qx[sp[sb]], oy = qy[sp[sb]], oz = qz[sp[sb]];
    const int* __restrict fa = faceA_.data();
    const int* __restrict fb = faceB_.data();
    const int* __restrict fc = faceC_.data();
    const int* __restrict fd = faceD_.data();
    float volume24 = 0.0f;
    for (int f = r.faceBegin; f < r.faceEnd; ++f) {
        const int a = fa[f], b = fb[f], c = fc[f], d = fd[f];
        const float ax = qx[a] - ox, ay = qy[a] - oy, az = qz[a] - oz;
        const float bx = qx[b] - ox, by = qy[b] - oy, bz = qz[b] - oz;
        const float cx = qx[c] - ox, cy = qy[c] - oy, cz = qz[c] - oz;
        const float dx = qx[d] - ox, dy = qy[d] - oy, dz = qz[d] - oz;
        const float sx = ax + bx + cx + dx, sy = ay + by + cy + dy, sz = az + bz + cz + dz;
        const float px = cx - ax, py = cy - ay, pz = cz - az;
        const float qqx = dx - bx, qqy = dy - by, qqz = dz - bz;
        const float Xx = py * qqz - pz * qqy, Xy = pz * qqx - px * qqz, Xz = px * qqy - py * qqx;
        const float Yx = qqy * sz - qqz * sy, Yy = qqz * sx - qqx * sz, Yz = qqx * sy - qqy * sx;
        const float Zx = sy * pz - sz * py, Zy = sz * px - sx * pz, Zz = sx * py - sy * px;
        volume24 += sx * Xx + sy * Xy + sz * Xz;
        gx[a] += Xx - Yx; gy[a] += Xy - Yy; gz[a] += Xz - Yz;
        gx[b] += Xx - Zx; gy[b] += Xy - Zy; gz[b] += Xz - Zz;
        gx[c] += Xx + Yx; gy[c] += Xy + Yy; gz[c] += Xz + Yz;
        gx[d] += Xx + Zx; gy[d] += Xy + Zy; gz[d] += Xz + Zz;
    }
    const float C = volume24 * (1.0f / 24.0f) - r.targetVolume;
    // A particle held against a collider does not take part: pushed into it,
    // the contact would only push it back, and the two would fight for ever.
    const float* __restrict im = invMass_.data();
    const float* __restrict held = held_.data();
    float denom = 0.0f;
    for (int k = sb; k < se; ++k) {
        const int i = sp[k];
        denom += im[i] * (1.0f - held[i]) * (gx[i] * gx[i] + gy[i] * gy[i] + gz[i] * gz[i]);
    }
    // The gradients above are 24 times dV/dx.
    denom *= 1.0f / 576.0f;
    denom += r.volumeAlpha;
    if (!(denom > 1e-20f) || !std::isfinite(C)) return;
    const float dLambda = (-C - r.volumeAlpha * r.volumeLambda) / denom;
    r.volumeLambda += dLambda;
    const float k24 = dLambda * (1.0f / 24.0f);
    float* __restrict wx = qx_.data();
    float* __restrict wy = qy_.data();
    float* __restrict wz = qz_.data();
    for (int k = sb; k < se; ++k) {
        const int i = sp[k];
        const float w = im[i] * (1.0f - held[i]) * k24;
        wx[i] += w * gx[i];
        wy[i] += w * gy[i];
        wz[i] += w * gz[i];
    }
}

}  // namespace wobble
