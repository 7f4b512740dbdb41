// The soft-body solver's shape matching: each cluster pulled towards its rest
// shape, turned by the rotation that best fits its members. Clusters of one
// colour share no particle, so a lane group solves eight of them side by side
// (the colours in turn: Gauss-Seidel between them); large clusters go member
// by member (softbody_kernels.h).
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include "engine/softbody/softbody_kernels.h"

namespace wobble {

void SoftBodySolver::ProjectShapes(const ActorRange& r, ShapePass pass) {
    if (r.alpha <= 0.0f) return;
    float* q = s_->q.data();
    // Padding reads the zero particle and writes it back unchanged; a body
    // gone wrong (not finite) may have spoilt it, so it starts every pass at zero.
    float* zero = q + 4 * s_->clusters.zeroParticle();
    zero[0] = zero[1] = zero[2] = zero[3] = 0.0f;
    ClusterGroup* groups = s_->clusters.groups.data() + r.groupBegin;
    const int groupCount = r.groupEnd - r.groupBegin;
    MemberCluster* members = s_->clusters.memberClusters.data() + r.memberBegin;
    const int memberCount = r.memberEnd - r.memberBegin;
    ClusterSlot* slots = s_->clusters.slots.data();
    const MemberArrays arrays = s_->clusters.members();
    softbody_kernels::SolveGroups(groups, groupCount, slots, q, r.alpha, pass);
    softbody_kernels::SolveMembers(members, memberCount, arrays, q, r.alpha, pass);
}

}  // namespace wobble
