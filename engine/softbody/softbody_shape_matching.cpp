// The soft-body solver's shape matching: each cluster pulled towards its
// rest shape, turned by the rotation that best fits its members.
#include "engine/softbody/softbody_solver.h"

#include <algorithm>
#include <cmath>

#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

using namespace softbody_detail;

void SoftBodySolver::ProjectShapes(const ActorRange& r, bool refineRotation) {
    if (r.alpha <= 0.0f) return;
    float* __restrict qx = qx_.data();
    float* __restrict qy = qy_.data();
    float* __restrict qz = qz_.data();
    const int* mp = memberParticle_.data();
    const float* share = memberShare_.data();
    const F4 alpha4 = Splat(r.alpha);
    // The padding slot: keep it a harmless zero whatever a pass left there.
    const std::size_t pad = qx_.size() - 1;
    qx[pad] = qy[pad] = qz[pad] = 0.0f;
    const float* mrx = memberRx_.data();
    const float* mry = memberRy_.data();
    const float* mrz = memberRz_.data();
    const float* mm = memberMass_.data();
    for (int c = r.clusterBegin; c < r.clusterEnd; ++c) {
        const int b = memberStart_[static_cast<std::size_t>(c)];
        const int e4 = memberStart_[static_cast<std::size_t>(c) + 1];
        if (memberCount_[static_cast<std::size_t>(c)] < 2) continue;
        // Positions relative to a reference member keep the sums well conditioned
        // far from the solver origin. Sums run four members at a time.
        const float ox = qx[mp[b]], oy = qy[mp[b]], oz = qz[mp[b]];
        const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
        F4 sx{}, sy{}, sz{};
        float cx, cy, cz;
        const float invM = clusterInvMass_[static_cast<std::size_t>(c)];
        Quat& q = clusterRotation_[static_cast<std::size_t>(c)];
        if (refineRotation) {
            F4 a00{}, a01{}, a02{}, a10{}, a11{}, a12{}, a20{}, a21{}, a22{};
            for (int m = b; m < e4; m += 4) {
                const int i0 = mp[m], i1 = mp[m + 1], i2 = mp[m + 2], i3 = mp[m + 3];
                const F4 w = Load4(mm + m);
                const F4 x = (F4{qx[i0], qx[i1], qx[i2], qx[i3]} - ox4) * w;
                const F4 y = (F4{qy[i0], qy[i1], qy[i2], qy[i3]} - oy4) * w;
                const F4 z = (F4{qz[i0], qz[i1], qz[i2], qz[i3]} - oz4) * w;
                sx += x;
                sy += y;
                sz += z;
                const F4 rx = Load4(mrx + m), ry = Load4(mry + m), rz = Load4(mrz + m);
                // A = sum m p r^T, by columns (a0 = the column for r.x).
                a00 += x * rx; a01 += y * rx; a02 += z * rx;
                a10 += x * ry; a11 += y * ry; a12 += z * ry;
                a20 += x * rz; a21 += y * rz; a22 += z * rz;
            }
            const float A[9] = {Sum4(a00), Sum4(a01), Sum4(a02), Sum4(a10), Sum4(a11), Sum4(a12), Sum4(a20), Sum4(a21), Sum4(a22)};
            q = RefineRotation(A, q);
        } else {
            // Later passes of a substep keep the substep's rotation and only re-centre.
            for (int m = b; m < e4; m += 4) {
                const int i0 = mp[m], i1 = mp[m + 1], i2 = mp[m + 2], i3 = mp[m + 3];
                const F4 w = Load4(mm + m);
                sx += (F4{qx[i0], qx[i1], qx[i2], qx[i3]} - ox4) * w;
                sy += (F4{qy[i0], qy[i1], qy[i2], qy[i3]} - oy4) * w;
                sz += (F4{qz[i0], qz[i1], qz[i2], qz[i3]} - oz4) * w;
            }
        }
        cx = ox + Sum4(sx) * invM;
        cy = oy + Sum4(sy) * invM;
        cz = oz + Sum4(sz) * invM;
        float R[9];
        QuatToColumns(q, R);
        const F4 r0 = Splat(R[0]), r1 = Splat(R[1]), r2 = Splat(R[2]), r3 = Splat(R[3]), r4 = Splat(R[4]), r5 = Splat(R[5]),
                 r6 = Splat(R[6]), r7 = Splat(R[7]), r8 = Splat(R[8]);
        const F4 cx4 = Splat(cx), cy4 = Splat(cy), cz4 = Splat(cz);
        // Each member moves straight to its share of the goal (Gauss-Seidel over
        // the clusters: later clusters see the earlier ones' corrections).
        for (int m = b; m < e4; m += 4) {
            const int i0 = mp[m], i1 = mp[m + 1], i2 = mp[m + 2], i3 = mp[m + 3];
            const F4 rx = Load4(mrx + m), ry = Load4(mry + m), rz = Load4(mrz + m);
            const F4 k = Load4(share + m) * alpha4;
            F4 x = F4{qx[i0], qx[i1], qx[i2], qx[i3]};
            F4 y = F4{qy[i0], qy[i1], qy[i2], qy[i3]};
            F4 z = F4{qz[i0], qz[i1], qz[i2], qz[i3]};
            x += (cx4 + r0 * rx + r3 * ry + r6 * rz - x) * k;
            y += (cy4 + r1 * rx + r4 * ry + r7 * rz - y) * k;
            z += (cz4 + r2 * rx + r5 * ry + r8 * rz - z) * k;
            qx[i0] = x[0]; qx[i1] = x[1]; qx[i2] = x[2]; qx[i3] = x[3];
            qy[i0] = y[0]; qy[i1] = y[1]; qy[i2] = y[2]; qy[i3] = y[3];
            qz[i0] = z[0]; qz[i1] = z[1]; qz[i2] = z[2]; qz[i3] = z[3];
        }
    }
}

}  // namespace wobble
