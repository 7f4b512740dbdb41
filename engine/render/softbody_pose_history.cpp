/*
 * Keeps two particle snapshots per solver and blends them into world-space positions for drawing.
 * Record fills the snapshots in solver space, matching entries to solvers by pointer;
 * DrawnParticles looks the entry up the same way and only reads it. The blend happens in solver
 * space and the solver object's drawn pose is applied last, so recording must follow each step for
 * the pair to stay one step apart.
 */
#include "engine/render/softbody_pose_history.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/math/mat4.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_system.h"

namespace wobble {

void SoftBodyPoseHistory::Record(const SoftBodySystem& system) {
    for (SoftBodySolver* s : system.solvers()) {
        Entry* e = nullptr;
        Entry* free = nullptr;
        for (Entry& x : entries_) {
            SoftBodySolver* held = x.solver.get();
            if (held == s) {
                e = &x;
                break;
            }
            if (held == nullptr && free == nullptr) free = &x;
        }
        if (e == nullptr) {
            // A dead solver's buffers serve the new one (a restarted level).
            if (free == nullptr) {
                entries_.emplace_back();
                free = &entries_.back();
            }
            e = free;
            e->solver = Ref<SoftBodySolver>(s);
            // No particle count equals -1, so a reused slot always counts as fresh below and the
            // dead solver's positions are never blended in.
            e->count = -1;
        }
        const int n = s->particleCount();
        const std::size_t floats = static_cast<std::size_t>(n) * 3;
        const bool fresh = n != e->count;
        // The last "after" becomes "before" without copying; the older buffer is then overwritten
        // in full by the loop below.
        if (!fresh) e->before.swap(e->after);
        e->after.resize(floats);
        float* a = e->after.data();
        for (int i = 0; i < n; ++i) {
            const Vec3 p = s->LocalParticlePosition(i);
            a[3 * i] = p.x;
            a[3 * i + 1] = p.y;
            a[3 * i + 2] = p.z;
        }
        // A body that has just joined (or a solver that was laid out again)
        // has no state before this step: it is drawn where it is.
        if (fresh) e->before = e->after;
        e->count = n;
    }
}

const SoftBodyPoseHistory::Entry* SoftBodyPoseHistory::Find(const SoftBodySolver& solver) const {
    for (const Entry& e : entries_) {
        if (e.solver.get() == &solver) return &e;
    }
    return nullptr;
}

void SoftBodyPoseHistory::DrawnParticles(const SoftBodyActor& actor, Vec3* out) const {
    const int n = actor.particleCount();
    const SoftBodySolver* s = actor.solver();
    if (s == nullptr) {
        const Mat4 m = actor.transform().drawnLocalToWorldMatrix();
        for (int i = 0; i < n; ++i) out[i] = m.MultiplyPoint(actor.blueprint().particles[static_cast<std::size_t>(i)].restPosition);
        return;
    }
    // Particles live in the solver object's space (its scale is ignored), so
    // they ride on that object's drawn pose.
    const Mat4 toWorld = Mat4::TRS(s->transform().drawnPosition(), s->transform().drawnRotation(), Vec3::One());
    const Entry* e = Find(*s);
    // A solver whose particle count changed since the record would be indexed with k past the end
    // of these buffers, so its current positions are used instead.
    const bool usable = e != nullptr && e->count == s->particleCount();
    const float f = actor.world().time().stepFraction;
    const int count = s->particleCount();
    for (int i = 0; i < n; ++i) {
        const int k = actor.SolverIndex(i);
        // A particle without a valid solver slot skips both the blend and toWorld.
        if (k < 0 || k >= count) {
            out[i] = actor.ParticlePosition(i);
            continue;
        }
        Vec3 p = s->LocalParticlePosition(k);
        if (usable) {
            const float* a = &e->after[static_cast<std::size_t>(k) * 3];
            // Exact comparison works because the record copied these same floats. With before 1,
            // after 2 and f 0.25, x is drawn at 1.25.
            if (p.x == a[0] && p.y == a[1] && p.z == a[2]) {
                const float* b = &e->before[static_cast<std::size_t>(k) * 3];
                p = {b[0] + (a[0] - b[0]) * f, b[1] + (a[1] - b[1]) * f, b[2] + (a[2] - b[2]) * f};
            }
        }
        out[i] = toWorld.MultiplyPoint(p);
    }
}

}  // namespace wobble
