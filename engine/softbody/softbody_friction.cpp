// The soft-body solver's friction: particles that a contact pushed drag
// along the collider's surface, static up to a grip limit, then sliding;
// particles pulled far from their place in their body do not grip at all.
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include <algorithm>
#include <cmath>


#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

using namespace softbody_detail;

namespace {
// The largest push into a collider, in particle radii per substep, that still counts fully for friction.
constexpr float kMaxGrip = 0.5f;
}  // namespace

void SoftBodySolver::ApplyFriction() {
    const float mus = std::fmax(0.0f, staticFriction);
    const float muk = std::fmax(0.0f, dynamicFriction);
    for (int k = 0; k < s_->contactCount; ++k) {
        auto kk = static_cast<std::size_t>(k);
        float lambda = s_->cLambda[kk];
        if (lambda <= 0.0f) continue;
        auto s = static_cast<std::size_t>(s_->cParticle[kk]);
        if (s_->invMass[s] == 0.0f) continue;
        // A particle its body has left far behind (the body went on while it
        // caught on an edge, or a bar dragged it off) slips: its body pulls it
        // back through what it touches, and held there by grip it would only
        // draw the body out after it into a streak.
        if (s_->grip[s] == 0.0f) continue;
        // Grip has a limit: a particle pulled into a collider by more than half
        // its radius in one substep (its body tearing at it from the far side,
        // hundreds of g) slips, instead of hooking the body on that point for ever.
        lambda = std::fmin(lambda, kMaxGrip * s_->radius[s]);
        const Candidate& c = s_->candidates[static_cast<std::size_t>(s_->cCandidate[kk])];
        // Motion of the particle relative to the collider's surface point it touches.
        Vec3 p{s_->cPx[kk], s_->cPy[kk], s_->cPz[kk]};
        Vec3 surf = Apply3(c.Mown, p) + c.tOwn;
        float rx = (s_->q[4 * s] - s_->px[s]) - surf.x;
        float ry = (s_->q[4 * s + 1] - s_->py[s]) - surf.y;
        float rz = (s_->q[4 * s + 2] - s_->pz[s]) - surf.z;
        float nx = s_->cNx[kk], ny = s_->cNy[kk], nz = s_->cNz[kk];
        float dn = rx * nx + ry * ny + rz * nz;
        float tx = rx - dn * nx, ty = ry - dn * ny, tz = rz - dn * nz;
        float lt = std::sqrt(tx * tx + ty * ty + tz * tz);
        if (lt <= 1e-12f) continue;
        float f = lt < mus * lambda ? 1.0f : std::fmin(muk * lambda / lt, 1.0f);
        s_->q[4 * s] -= tx * f;
        s_->q[4 * s + 1] -= ty * f;
        s_->q[4 * s + 2] -= tz * f;
    }
}

}  // namespace wobble
