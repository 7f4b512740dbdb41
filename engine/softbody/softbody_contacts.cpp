// The soft-body solver's contacts: the solid colliders near the bodies, the
// contacts found once a step, their planes placed each substep where the
// colliders are, and the projection out of them.
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include <algorithm>
#include <cmath>

#include "engine/core/assert.h"
#include "engine/math/portable_trig.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_solver_math.h"

namespace wobble {

using namespace softbody_detail;

// Builds the step's collider list. The active particles' bounds in solver space are grown by the
// step's possible movement, turned into a world box and passed to QuerySolids; each hit is then
// stored with its previous and current pose in solver space. UpdateCandidates blends between those
// two poses, and GenerateContacts reads stepReach. A null world, or no active particles, leaves
// the candidate list empty, so no contacts are generated.
void SoftBodySolver::GatherCandidates(float dt, PhysicsWorld* physics, const Quat& solverRot, const Vec3& solverPos) {
    // Cleared before the early returns, so that a step without a world or bodies cannot keep
    // colliders and reaches from the step before.
    s_->candidates.clear();
    s_->candidateIndices.clear();
    s_->stepReach = 0.0f;
    s_->pullReach = 0.0f;
    if (physics == nullptr) return;
    // The bodies' box in solver space, grown by how far they may move this step.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    float maxTravel = 0.0f;
    bool any = false;
    for (const ActorRange& r : s_->ranges) {
        if (!r.active || r.end == r.begin) continue;
        any = true;
        const F4 dt4 = Splat(dt);
        F4 lx = Splat(1e30f), ly = lx, lz = lx, hx = Splat(-1e30f), hy = hx, hz = hx, sp4{};
        int i = r.begin;
        for (; i + 4 <= r.end; i += 4) {
            const F4 x = Load4(&s_->px[Idx(i)]), y = Load4(&s_->py[Idx(i)]), z = Load4(&s_->pz[Idx(i)]);
            lx = Min4(lx, x); ly = Min4(ly, y); lz = Min4(lz, z);
            hx = Max4(hx, x); hy = Max4(hy, y); hz = Max4(hz, z);
            const F4 vx = Load4(&s_->vx[Idx(i)]), vy = Load4(&s_->vy[Idx(i)]), vz = Load4(&s_->vz[Idx(i)]);
            const F4 wx = vx + Load4(&s_->ax[Idx(i)]) * dt4, wy = vy + Load4(&s_->ay[Idx(i)]) * dt4, wz = vz + Load4(&s_->az[Idx(i)]) * dt4;
            // Speed under constant acceleration peaks at one end of the step, so the larger of the
            // speeds before and after dt bounds the whole step. Speeds stay squared until one
            // square root per range.
            sp4 = Max4(sp4, Max4(vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz));
        }
        float sp2 = 0.0f;
        // Folds the four lanes into the running bounds. A range of fewer than four particles never
        // ran the loop above; its lanes still hold 1e30 and -1e30, which Min and Max pass over.
        for (int l = 0; l < 4; ++l) {
            lo = {Min(lo.x, lx[l]), Min(lo.y, ly[l]), Min(lo.z, lz[l])};
            hi = {Max(hi.x, hx[l]), Max(hi.y, hy[l]), Max(hi.z, hz[l])};
            sp2 = Max(sp2, sp4[l]);
        }
        // Covers the whole range with its own counter, because i must still point at the particles
        // left over from the groups of four.
        for (int k = r.begin; k < r.end; ++k) s_->pullReach = Max(s_->pullReach, s_->pull[Idx(k)]);
        for (; i < r.end; ++i) {
            auto s = static_cast<std::size_t>(i);
            lo = {Min(lo.x, s_->px[s]), Min(lo.y, s_->py[s]), Min(lo.z, s_->pz[s])};
            hi = {Max(hi.x, s_->px[s]), Max(hi.y, s_->py[s]), Max(hi.z, s_->pz[s])};
            float vx = s_->vx[s] + s_->ax[s] * dt, vy = s_->vy[s] + s_->ay[s] * dt, vz = s_->vz[s] + s_->az[s] * dt;
            sp2 = Max(sp2, Max(s_->vx[s] * s_->vx[s] + s_->vy[s] * s_->vy[s] + s_->vz[s] * s_->vz[s], vx * vx + vy * vy + vz * vz));
        }
        maxTravel = Max(maxTravel, std::sqrt(sp2) * dt);
    }
    if (!any) return;
    // Travel is capped by maxSpeed, a negative one counting as zero: with dt 0.02, a particle at
    // speed 40 would travel 0.8, but a maxSpeed of 20 limits the reach to 0.4.
    s_->stepReach = Min(maxTravel, Max(0.0f, maxSpeed) * dt);
    // Holds the particle-side terms of the distance test in GenerateContacts, each at its largest
    // over the bodies, so the query does not miss a collider that one particle could still touch.
    float grow = s_->stepReach + s_->pullReach + s_->maxRadius + contactMargin + 1e-3f;
    lo -= Vec3{grow, grow, grow};
    hi += Vec3{grow, grow, grow};
    Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    Vec3 ax = solverRot * Vec3{1, 0, 0}, ay = solverRot * Vec3{0, 1, 0}, az = solverRot * Vec3{0, 0, 1};
    Vec3 wc = solverPos + solverRot * centre;
    // World half extents of the turned box: each solver axis adds its absolute share. Half extents
    // (1, 2, 3) turned 90 degrees about z give (2, 1, 3).
    Vec3 we{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
            std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
            std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
    // The colliders' own motion over the step: test the box against both poses.
    Aabb query{wc - we, wc + we};
    physics->QuerySolids(query, s_->candidateIndices);
    Quat toLocal = solverRot.Inverse();
    // Where the colliders were at the previous step, seen from where the solver
    // object was then: moving the solver object (a jump carries it along its
    // arc) moves the world against the particles, so a ledge in the way sweeps
    // into the body and pushes it like any moving collider. A move too far for
    // one step is a teleport, and sweeps nothing.
    Vec3 lastPos = solverPos;
    Quat lastToLocal = toLocal;
    // Without an earlier pose, or after a teleport, lastPos and lastToLocal stay at the current
    // pose, so only the colliders' own motion is swept.
    if (s_->hasLastPose) {
        const float far = Max(0.0f, maxSpeed) * dt + 1e-3f;
        // The absolute value is needed because q and -q are the same rotation, and the Min keeps
        // rounding from pushing the argument of Acos above 1. The angle is in radians, so the 0.5
        // limit below is about 29 degrees.
        const float turned = 2.0f * mathf::Acos(Min(1.0f, std::fabs(Quat::Dot(s_->lastSolverRot, solverRot))));
        if ((solverPos - s_->lastSolverPos).SqrMagnitude() <= far * far && turned < 0.5f) {
            lastPos = s_->lastSolverPos;
            lastToLocal = s_->lastSolverRot.Inverse();
        }
    }
    for (int idx : s_->candidateIndices) {
        const PhysicsWorld::ShapeEntry& e = physics->Shape(idx);
        Candidate c;
        c.index = idx;
        c.kind = static_cast<int>(e.current.kind);
        // c0 and c1 include the solver object's motion, while c0Own leaves it out. With a resting
        // collider at x = 5 and a solver going from x = 0 to 0.1 unturned, c0 is 5, c1 is 4.9 and
        // c0Own is 4.9: the contact planes sweep by -0.1, but friction sees a collider that did
        // not move.
        c.c0 = lastToLocal * (e.previous.center - lastPos);
        c.c1 = toLocal * (e.current.center - solverPos);
        c.r0 = (lastToLocal * e.previous.rotation).Normalized();
        c.r1 = (toLocal * e.current.rotation).Normalized();
        c.c0Own = toLocal * (e.previous.center - solverPos);
        c.r0Own = (toLocal * e.previous.rotation).Normalized();
        // A quaternion and its negation are the same rotation. Both start rotations are brought to
        // the same side as r1, so that the blends in UpdateCandidates take the short way round.
        if (Quat::Dot(c.r0Own, c.r1) < 0.0f) c.r0Own = {-c.r0Own.x, -c.r0Own.y, -c.r0Own.z, -c.r0Own.w};
        if (Quat::Dot(c.r0, c.r1) < 0.0f) c.r0 = {-c.r0.x, -c.r0.y, -c.r0.z, -c.r0.w};
        c.halfExtents = e.current.halfExtents;
        c.radius = e.current.radius;
        c.halfHeight = e.current.halfHeight;
        // Stored in the collider's own frame, so that it can be turned by whichever blended
        // rotation is in use.
        c.localAxis = (e.current.rotation.Inverse() * e.current.axis).Normalized();
        // The farthest a surface point can be from the centre, which turns an angle into a
        // distance in UpdateCandidates.
        c.boundRadius = e.current.kind == ShapeKind::Box ? e.current.halfExtents.Magnitude()
                                                         : e.current.halfHeight + e.current.radius;
        s_->candidates.push_back(c);
    }
}

// Poses each candidate at fraction t1 of the step and measures its motion since fraction t0.
// PlaceContactPlanes needs the centre and rotation set here, ApplyFriction needs Mown and tOwn,
// and GenerateContacts needs the box and c.reach, so this has to run before them. The reach
// parameter is extra room for the particles' movement and widens only the box.
void SoftBodySolver::UpdateCandidates(float t0, float t1, float reach) {
    for (Candidate& c : s_->candidates) {
        Vec3 cs = Vec3::Lerp(c.c0, c.c1, t0);
        Quat rs = Quat::Slerp(c.r0, c.r1, t0);
        c.c = Vec3::Lerp(c.c0, c.c1, t1);
        Quat re = Quat::Slerp(c.r0, c.r1, t1);
        QuatToColumns(re, c.R);
        float ReT[9];
        Transpose3(c.R, ReT);
        {
            // own(p) = (Re' - Rs') * Re^T * (p - ce) + (ce' - cs'), the primes
            // for the collider's own motion alone (equal to p - start when the
            // solver object stands still).
            Vec3 csOwn = Vec3::Lerp(c.c0Own, c.c1, t0), ceOwn = Vec3::Lerp(c.c0Own, c.c1, t1);
            float Rso[9], Reo[9], D[9];
            QuatToColumns(Quat::Slerp(c.r0Own, c.r1, t0), Rso);
            QuatToColumns(Quat::Slerp(c.r0Own, c.r1, t1), Reo);
            for (int k = 0; k < 9; ++k) D[k] = Reo[k] - Rso[k];
            Mul3(D, ReT, c.Mown);
            // Folding the centre into the offset lets friction apply Mown straight to a contact
            // point. A collider that shifts by (0.1, 0, 0) without turning has a zero Mown and
            // this shift as tOwn for every point.
            c.tOwn = (ceOwn - csOwn) - Apply3(c.Mown, c.c);
        }
        c.axis = Apply3(c.R, c.localAxis);
        float ang = 2.0f * mathf::Acos(Min(1.0f, std::fabs(Quat::Dot(rs, re))));
        // Upper bound on the travel of any surface point: the centre's path plus the arc at
        // boundRadius. A centre move of 0.2 with a turn of 0.1 radians at radius 2 gives 0.4.
        c.reach = (c.c - cs).Magnitude() + ang * c.boundRadius;
        // Box of the shape at the end of the substep, grown by every reach.
        Vec3 e;
        if (c.kind == static_cast<int>(ShapeKind::Box)) {
            // R holds the box's axes as columns, three floats each, so R[0], R[3] and R[6] are the
            // x parts of the three axes.
            const float* R = c.R;
            e = {std::fabs(R[0]) * c.halfExtents.x + std::fabs(R[3]) * c.halfExtents.y + std::fabs(R[6]) * c.halfExtents.z,
                 std::fabs(R[1]) * c.halfExtents.x + std::fabs(R[4]) * c.halfExtents.y + std::fabs(R[7]) * c.halfExtents.z,
                 std::fabs(R[2]) * c.halfExtents.x + std::fabs(R[5]) * c.halfExtents.y + std::fabs(R[8]) * c.halfExtents.z};
        } else if (c.kind == static_cast<int>(ShapeKind::Capsule)) {
            // The segment's extent along each axis plus the round cap: an upright capsule with
            // halfHeight 1 and radius 0.5 gives (0.5, 1.5, 0.5).
            e = {std::fabs(c.axis.x) * c.halfHeight + c.radius, std::fabs(c.axis.y) * c.halfHeight + c.radius,
                 std::fabs(c.axis.z) * c.halfHeight + c.radius};
        } else {
            e = {c.radius, c.radius, c.radius};
        }
        float g = reach + c.reach + s_->maxRadius + contactMargin;
        e += Vec3{g, g, g};
        c.boxMin = c.c - e;
        c.boxMax = c.c + e;
    }
}

// Pairs every candidate with the active particles: a box test first, then the exact gap to the
// collider at its start pose. Pairs close enough to touch are stored as a point and normal in the
// collider's frame, which PlaceContactPlanes turns into planes. A particle near several colliders
// gets one contact for each.
void SoftBodySolver::GenerateContacts(float h) {
    s_->contactCount = 0;
    // The length of cParticle limits all the contact arrays, since they share the index k; they
    // must be at least as long.
    const int capacity = static_cast<int>(s_->cParticle.size());
    for (int ci = 0; ci < static_cast<int>(s_->candidates.size()); ++ci) {
        const Candidate& c = s_->candidates[static_cast<std::size_t>(ci)];
        // Each particle's contact feature is found where the collider is at the
        // step's start, where every particle was left outside it: against where
        // it will be, a collider that moves more than its own thickness in a step
        // would put particles in front of it on its far side, and push them through.
        float R0[9];
        QuatToColumns(c.r0, R0);
        const Vec3 c0 = c.c0;
        const Vec3 axis0 = Apply3(R0, c.localAxis);
        for (const ActorRange& r : s_->ranges) {
            if (!r.active) continue;
            auto consider = [&](int i) {
                auto s = static_cast<std::size_t>(i);
                float x = s_->px[s], y = s_->py[s], z = s_->pz[s];
                // Repeats the test for particles that come from the groups of four, but it is the
                // only box test for the leftover ones.
                if (x < c.boxMin.x || x > c.boxMax.x || y < c.boxMin.y || y > c.boxMax.y || z < c.boxMin.z || z > c.boxMax.z) {
                    return;
                }
                float nx, ny, nz, dist, ptx, pty, ptz;
                float rx = x - c0.x, ry = y - c0.y, rz = z - c0.z;
                if (c.kind == static_cast<int>(ShapeKind::Box)) {
                    const float* R = R0;
                    // Multiplying by the transpose undoes the rotation and gives the particle in
                    // the box's own frame.
                    float lx = R[0] * rx + R[1] * ry + R[2] * rz;
                    float ly = R[3] * rx + R[4] * ry + R[5] * rz;
                    float lz = R[6] * rx + R[7] * ry + R[8] * rz;
                    float hx = c.halfExtents.x, hy = c.halfExtents.y, hz = c.halfExtents.z;
                    // Clamping gives the nearest point of the box. For half extents of 1 and a
                    // particle at (3, 0, 0) that is (1, 0, 0), so the gap is 2 and the normal is
                    // +x.
                    float cx = Min(Max(lx, -hx), hx);
                    float cy = Min(Max(ly, -hy), hy);
                    float cz = Min(Max(lz, -hz), hz);
                    float ex = lx - cx, ey = ly - cy, ez = lz - cz;
                    float len2 = ex * ex + ey * ey + ez * ez;
                    float lnx, lny, lnz;
                    // At or below a length of 1e-9 the offset gives no usable direction, so a
                    // particle on the surface is handled like one inside.
                    if (len2 > 1e-18f) {
                        float len = std::sqrt(len2);
                        dist = len;
                        lnx = ex / len; lny = ey / len; lnz = ez / len;
                    } else {
                        // Inside: out through the nearest face.
                        float gx = hx - std::fabs(lx), gy = hy - std::fabs(ly), gz = hz - std::fabs(lz);
                        lnx = lny = lnz = 0.0f;
                        // The smallest depth wins, ties going to x and then y. In a unit
                        // half-extent box, (0.9, 0.2, 0) has depths 0.1, 0.8 and 1, so it leaves
                        // through +x with a distance of -0.1.
                        if (gx <= gy && gx <= gz) {
                            lnx = lx >= 0.0f ? 1.0f : -1.0f;
                            cx = lnx * hx;
                            dist = -gx;
                        } else if (gy <= gz) {
                            lny = ly >= 0.0f ? 1.0f : -1.0f;
                            cy = lny * hy;
                            dist = -gy;
                        } else {
                            lnz = lz >= 0.0f ? 1.0f : -1.0f;
                            cz = lnz * hz;
                            dist = -gz;
                        }
                    }
                    nx = R[0] * lnx + R[3] * lny + R[6] * lnz;
                    ny = R[1] * lnx + R[4] * lny + R[7] * lnz;
                    nz = R[2] * lnx + R[5] * lny + R[8] * lnz;
                    ptx = c0.x + R[0] * cx + R[3] * cy + R[6] * cz;
                    pty = c0.y + R[1] * cx + R[4] * cy + R[7] * cz;
                    ptz = c0.z + R[2] * cx + R[5] * cy + R[8] * cz;
                } else {
                    float sx = c0.x, sy = c0.y, sz = c0.z;
                    if (c.kind == static_cast<int>(ShapeKind::Capsule)) {
                        float t = rx * axis0.x + ry * axis0.y + rz * axis0.z;
                        // Clamped to the segment, so beyond its ends the nearest point is the
                        // cap's centre. From there on a capsule is a sphere around that point.
                        t = Min(Max(t, -c.halfHeight), c.halfHeight);
                        sx += axis0.x * t;
                        sy += axis0.y * t;
                        sz += axis0.z * t;
                    }
                    float ddx = x - sx, ddy = y - sy, ddz = z - sz;
                    float len = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
                    // A particle exactly on the centre or axis has no direction out; +y stands in
                    // and avoids a division by zero.
                    if (len > 1e-9f) {
                        nx = ddx / len; ny = ddy / len; nz = ddz / len;
                    } else {
                        nx = 0.0f; ny = 1.0f; nz = 0.0f;
                    }
                    dist = len - c.radius;
                    ptx = sx + nx * c.radius;
                    pty = sy + ny * c.radius;
                    ptz = sz + nz * c.radius;
                }
                // The gap must be one that the particle and collider could close within the step.
                // With radius 0.05, margin 0.02, stepReach 0.4, no pull and c.reach 0.1 the limit
                // is 0.57: a gap of 0.5 is kept, 0.6 is not.
                if (dist >= s_->radius[s] + contactMargin + s_->stepReach + s_->pull[s] + c.reach) return;
                // When the buffer is full, contacts already found stay and further ones are only
                // counted.
                if (s_->contactCount == capacity) {
                    ++s_->droppedContacts;
                    return;
                }
                auto k = static_cast<std::size_t>(s_->contactCount++);
                s_->cParticle[k] = i;
                s_->cCandidate[k] = ci;
                // Kept in the collider's own frame: each substep places the plane
                // where the collider is then.
                const float* R = R0;
                float qx = ptx - c0.x, qy = pty - c0.y, qz = ptz - c0.z;
                s_->cLx[k] = R[0] * qx + R[1] * qy + R[2] * qz;
                s_->cLy[k] = R[3] * qx + R[4] * qy + R[5] * qz;
                s_->cLz[k] = R[6] * qx + R[7] * qy + R[8] * qz;
                s_->cLnx[k] = R[0] * nx + R[1] * ny + R[2] * nz;
                s_->cLny[k] = R[3] * nx + R[4] * ny + R[5] * nz;
                s_->cLnz[k] = R[6] * nx + R[7] * ny + R[8] * nz;
            };
            // Four particles at a time against the collider's box; most miss it.
            const F4 lx = Splat(c.boxMin.x), ly = Splat(c.boxMin.y), lz = Splat(c.boxMin.z);
            const F4 hx = Splat(c.boxMax.x), hy = Splat(c.boxMax.y), hz = Splat(c.boxMax.z);
            int i = r.begin;
            for (; i + 4 <= r.end; i += 4) {
                const F4 x = Load4(&s_->px[Idx(i)]), y = Load4(&s_->py[Idx(i)]), z = Load4(&s_->pz[Idx(i)]);
                // Each lane is nonzero only if its particle passes all six comparisons; the bounds
                // themselves count as inside.
                const I4 in = (x >= lx) & (x <= hx) & (y >= ly) & (y <= hy) & (z >= lz) & (z <= hz);
                if ((in[0] | in[1] | in[2] | in[3]) == 0) continue;
                for (int l = 0; l < 4; ++l) {
                    if (in[l] != 0) consider(i + l);
                }
            }
            for (; i < r.end; ++i) consider(i);
        }
    }
    WOBBLE_ASSERT(ContactsInRange(*s_), "a soft-body contact names a particle or collider that is not there");
    (void)h;
}

// Turns the stored points and normals into planes at the pose UpdateCandidates last set. It must
// run after that call and before ProjectContacts, which reads the planes and adds to the cLambda
// cleared here.
void SoftBodySolver::PlaceContactPlanes() {
    for (int k = 0; k < s_->contactCount; ++k) {
        auto kk = static_cast<std::size_t>(k);
        const Candidate& c = s_->candidates[static_cast<std::size_t>(s_->cCandidate[kk])];
        const float* R = c.R;
        const float lx = s_->cLx[kk], ly = s_->cLy[kk], lz = s_->cLz[kk];
        const float mx = s_->cLnx[kk], my = s_->cLny[kk], mz = s_->cLnz[kk];
        const float nx = R[0] * mx + R[3] * my + R[6] * mz;
        const float ny = R[1] * mx + R[4] * my + R[7] * mz;
        const float nz = R[2] * mx + R[5] * my + R[8] * mz;
        const float px = c.c.x + R[0] * lx + R[3] * ly + R[6] * lz;
        const float py = c.c.y + R[1] * lx + R[4] * ly + R[7] * lz;
        const float pz = c.c.z + R[2] * lx + R[5] * ly + R[8] * lz;
        s_->cNx[kk] = nx;
        s_->cNy[kk] = ny;
        s_->cNz[kk] = nz;
        s_->cPx[kk] = px;
        s_->cPy[kk] = py;
        s_->cPz[kk] = pz;
        s_->cD[kk] = nx * px + ny * py + nz * pz;
        // Starts the push total afresh. ApplyFriction skips contacts whose total is zero, so a
        // leftover value would make particles drag that nothing pushed.
        s_->cLambda[kk] = 0.0f;
    }
}

// Makes one pass over the contacts in stored order, moving particles in q directly, so a later
// contact sees what earlier ones did to the same particle. Only the particle moves, never the
// collider, and repeated calls add to the same cLambda.
void SoftBodySolver::ProjectContacts() {
    for (int k = 0; k < s_->contactCount; ++k) {
        auto kk = static_cast<std::size_t>(k);
        auto s = static_cast<std::size_t>(s_->cParticle[kk]);
        // A particle with zero inverse mass is immovable and is left where it is, even inside a
        // collider.
        if (s_->invMass[s] == 0.0f) continue;
        float nx = s_->cNx[kk], ny = s_->cNy[kk], nz = s_->cNz[kk];
        // Signed gap between the particle's surface and the plane. For the plane y = 0.5, radius
        // 0.1 and a particle at y = 0.55, C is -0.05: the particle moves up to 0.6 and cLambda
        // grows by 0.05. Being a distance, it relies on a unit normal.
        float C = nx * s_->q[4 * s] + ny * s_->q[4 * s + 1] + nz * s_->q[4 * s + 2] - s_->cD[kk] - s_->radius[s];
        if (C < 0.0f) {
            s_->q[4 * s] -= C * nx;
            s_->q[4 * s + 1] -= C * ny;
            s_->q[4 * s + 2] -= C * nz;
            s_->cLambda[kk] -= C;
            // Only ever set here, not cleared, so the mark outlasts later passes in which the
            // particle is no longer pushed.
            s_->held[s] = 1.0f;
        }
    }
}

}  // namespace wobble
