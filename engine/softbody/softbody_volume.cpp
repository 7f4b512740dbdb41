// The soft-body solver's volume constraint: each body keeps the volume its
// closed surface encloses.
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include <algorithm>
#include <cmath>

#include "engine/softbody/softbody_kernels.h"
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
    float* __restrict q = s_->q.data();
    // Spare faces read the zero particle (see ProjectShapes).
    float* zero = q + 4 * (s_->q.size() / 4 - 1);
    zero[0] = zero[1] = zero[2] = zero[3] = 0.0f;
    const int* __restrict sp = s_->surfParticle.data();
    const int sb = r.surfBegin, se = r.surfEnd;
    // Relative to one surface particle: the sums do not depend on the origin
    // for a closed surface, and stay precise far from the solver's.
    const float* origin = q + 4 * sp[sb];
    const float volume24 = softbody_kernels::VolumeFaces(s_->faceBlocks.data() + r.faceBegin, r.faceEnd - r.faceBegin, q, origin,
                                                         s_->faceCorners.data() + softbody_kernels::FaceCornerAt(r.faceBegin, 0, 0));
    const float C = volume24 * (1.0f / 24.0f) - r.targetVolume;
    // Each surface particle's gradient: what its faces gave its corner, in the faces' order.
    // A particle held against a collider does not take part: pushed into it,
    // the contact would only push it back, and the two would fight for ever.
    const float* __restrict corners = s_->faceCorners.data();
    const int* __restrict entryStart = s_->surfEntryStart.data();
    const std::uint32_t* __restrict entry = s_->surfEntry.data();
    float* __restrict grad = s_->surfGradient.data();
    const float* __restrict im = s_->invMass.data();
    const float* __restrict held = s_->held.data();
    const auto slotDenom = [&](int k) {
        F4 g{};
        for (int e = entryStart[k]; e < entryStart[k + 1]; ++e) g += Load4(corners + entry[e]);
        Store4(grad + 4 * k, g);
        const int i = sp[k];
        return im[i] * (1.0f - held[i]) * (g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
    };
    // Four running sums, slot k into sum k % 4 (counted from the body's first
    // slot): one sum would make every slot wait for the one before it.
    float d0 = 0.0f, d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    int k = sb;
    for (; k + 4 <= se; k += 4) {
        d0 += slotDenom(k);
        d1 += slotDenom(k + 1);
        d2 += slotDenom(k + 2);
        d3 += slotDenom(k + 3);
    }
    if (k < se) d0 += slotDenom(k++);
    if (k < se) d1 += slotDenom(k++);
    if (k < se) d2 += slotDenom(k++);
    float denom = (d0 + d1) + (d2 + d3);
    // The gradients above are 24 times dV/dx.
    denom *= 1.0f / 576.0f;
    denom += r.volumeAlpha;
    if (!(denom > 1e-20f) || !std::isfinite(C)) return;
    const float dLambda = (-C - r.volumeAlpha * r.volumeLambda) / denom;
    r.volumeLambda += dLambda;
    const float k24 = dLambda * (1.0f / 24.0f);
    for (k = sb; k < se; ++k) {
        const int i = sp[k];
        const float w = im[i] * (1.0f - held[i]) * k24;
        Store4(q + 4 * i, Load4(q + 4 * i) + Load4(grad + 4 * k) * w);
    }
}

}  // namespace wobble
