/*
 * Owns the solver's particle store and runs its time step. Relayout packs the actors' blueprints
 * into shared arrays, lane groups, member clusters and face blocks, and later calls find their
 * particles through the ranges it records. Step then applies forces, gathers contacts once, and
 * for each substep predicts positions in q, projects shapes, volume and contacts on q, and lets
 * the velocities follow from how far q moved. FinishStep turns the result into actor poses and a
 * contact report. Particle data is in solver space, so the world-space accessors convert through
 * the solver's transform, and a layout marked dirty must be rebuilt before the ranges are used.
 */
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/core/assert.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_solver_math.h"
#include "engine/softbody/softbody_system.h"

namespace wobble {


using namespace softbody_detail;

namespace {

// Sizes the contact buffers in Relayout, with a floor of 64: 10 particles get room for 64
// contacts, 100 particles for 400.
constexpr int kContactsPerParticle = 4;

// An empty array counts as finite, so a solver without particles passes.
bool AllFinite(const std::vector<float>& v) {
    for (float f : v) {
        if (!std::isfinite(f)) return false;
    }
    return true;
}

// Only the assertions use it (compiled out of release builds).
[[maybe_unused]] bool Finite3(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

namespace softbody_detail {

// Looks at positions and velocities only, not at q, the accelerations or the external forces.
bool ParticlesFinite(const SoftBodySolver::State& s) {
    return AllFinite(s.px) && AllFinite(s.py) && AllFinite(s.pz) && AllFinite(s.vx) && AllFinite(s.vy) && AllFinite(s.vz);
}

// Checks every stored offset and index against the arrays it points into. Offsets into q are four
// times a particle index, so with 10 particles 36 is the last real one, 40 is the zero particle,
// and 41 or 44 fails.
bool LayoutInRange(const SoftBodySolver::State& s) {
    const std::size_t n = s.px.size();
    const auto slot = [&](std::uint32_t at) { return at % 4 == 0 && at / 4 <= n; };  // n: the zero particle
    if (s.q.size() != 4 * (n + 1)) return false;
    for (const ClusterGroup& g : s.clusters.groups) {
        if (g.slotBegin < 0 || g.slotCount < 0 || Idx(g.slotBegin + g.slotCount) > s.clusters.slots.size()) return false;
    }
    for (const ClusterSlot& sl : s.clusters.slots) {
        for (std::uint32_t at : sl.at) {
            if (!slot(at)) return false;
        }
    }
    for (const MemberCluster& m : s.clusters.memberClusters) {
        if (m.begin < 0 || m.end < m.begin || Idx(m.end) > s.clusters.memberAt.size()) return false;
    }
    for (std::uint32_t at : s.clusters.memberAt) {
        if (!slot(at)) return false;
    }
    for (const FaceBlock& b : s.faceBlocks) {
        for (int l = 0; l < kClusterLanes; ++l) {
            if (!slot(b.a[l]) || !slot(b.b[l]) || !slot(b.c[l]) || !slot(b.d[l])) return false;
        }
    }
    // These are plain particle indices, not offsets into q, and the zero particle is not allowed
    // among them.
    for (int p : s.surfParticle) {
        if (p < 0 || Idx(p) >= n) return false;
    }
    // Slot k sums the entries from surfEntryStart[k] up to surfEntryStart[k + 1], so the starts
    // need one element more than there are slots.
    if (s.surfEntryStart.size() != s.surfParticle.size() + 1) return false;
    // The corner address of the block just past the last one is also the length of faceCorners:
    // with eight lanes, two blocks give 2 * 8 * 4 * 4 = 256 floats.
    const std::size_t corners = softbody_kernels::FaceCornerAt(static_cast<int>(s.faceBlocks.size()), 0, 0);
    for (std::uint32_t e : s.surfEntry) {
        if (e >= corners) return false;
    }
    // A home encodes two kinds of place. A lane home divided by the lane count gives its group; -1
    // points at nothing and passes; anything else is member cluster -2 - home, so -2 is cluster 0
    // and -5 is cluster 3.
    for (int home : s.clusterHome) {
        if (IsLaneHome(home) ? Idx(home / kClusterLanes) >= s.clusters.groups.size()
                             : home != -1 && Idx(-2 - home) >= s.clusters.memberClusters.size()) {
            return false;
        }
    }
    for (const SoftBodySolver::ActorRange& r : s.ranges) {
        if (r.begin < 0 || r.end < r.begin || Idx(r.end) > n) return false;
    }
    return true;
}

// Only the first contactCount entries are checked, because the buffers keep their full size and
// what lies beyond the count is left over.
bool ContactsInRange(const SoftBodySolver::State& s) {
    if (s.contactCount < 0 || Idx(s.contactCount) > s.cParticle.size()) return false;
    for (int k = 0; k < s.contactCount; ++k) {
        const int p = s.cParticle[Idx(k)], c = s.cCandidate[Idx(k)];
        if (p < 0 || Idx(p) >= s.px.size() || c < 0 || Idx(c) >= s.candidates.size()) return false;
    }
    return true;
}

}  // namespace softbody_detail

// Zeroes the entries but keeps the length, since ApplyForces indexes this list by solver particle.
void ExternalForceList::Clear() { std::fill(items_.begin(), items_.end(), ParticleForce{}); }

SoftBodySolver::SoftBodySolver() : s_(std::make_unique<State>()) {}

// Copies the settings alone. The copy gets a fresh State and does not take over the actors, the
// external forces or the registration with the system, so the two solvers share no particles.
SoftBodySolver::SoftBodySolver(const SoftBodySolver& o)
    : Component(o),
      gravity(o.gravity),
      damping(o.damping),
      internalDamping(o.internalDamping),
      substeps(o.substeps),
      iterations(o.iterations),
      staticFriction(o.staticFriction),
      dynamicFriction(o.dynamicFriction),
      contactMargin(o.contactMargin),
      maxSpeed(o.maxSpeed),
      lockDepth(o.lockDepth),
      s_(std::make_unique<State>()) {}

// Actors hold a plain pointer back to their solver, so it is cleared here before it can dangle.
// Their index lists keep their length but hold -1, which marks each particle as having no place in
// a solver.
SoftBodySolver::~SoftBodySolver() {
    if (system_ != nullptr) system_->Unregister(*this);
    for (SoftBodyActor* a : actors_) {
        a->solver_ = nullptr;
        a->solverIndices_.assign(a->solverIndices_.size(), -1);
    }
}

// Does nothing when already registered, so a second call cannot register the solver twice. In a
// world without a SoftBodySystem it stays unregistered.
void SoftBodySolver::OnCreate() {
    if (system_ != nullptr) return;
    if (SoftBodySystem* s = world().Get<SoftBodySystem>()) {
        system_ = s;
        s->Register(*this);
    }
}

void SoftBodySolver::OnDestroy() {
    if (system_ != nullptr) system_->Unregister(*this);
    // Cleared so that the destructor does not unregister a second time.
    system_ = nullptr;
}

int SoftBodySolver::particleCount() const { return static_cast<int>(s_->px.size()); }
Vec3 SoftBodySolver::LocalParticlePosition(int i) const {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    return {s_->px[Idx(i)], s_->py[Idx(i)], s_->pz[Idx(i)]};
}
Vec3 SoftBodySolver::LocalParticleVelocity(int i) const {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    return {s_->vx[Idx(i)], s_->vy[Idx(i)], s_->vz[Idx(i)]};
}
float SoftBodySolver::ParticleMass(int i) const {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    return s_->mass[Idx(i)];
}
float SoftBodySolver::ParticleRadius(int i) const {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    return s_->radius[Idx(i)];
}
// The report points straight into the solver's own list, which Relayout empties and FinishStep
// refills. Copy what must outlive the next step.
SoftBodyContactReport SoftBodySolver::lastContacts() const {
    return {s_->contacts.data(), static_cast<int>(s_->contacts.size())};
}
int SoftBodySolver::droppedContacts() const { return s_->droppedContacts; }
int SoftBodySolver::laneGroupCount() const { return static_cast<int>(s_->clusters.groups.size()); }
int SoftBodySolver::memberClusterCount() const { return static_cast<int>(s_->clusters.memberClusters.size()); }
Vec3 SoftBodySolver::ParticlePosition(int i) const {
    return transform().position() + transform().rotation() * LocalParticlePosition(i);
}
Vec3 SoftBodySolver::ParticleVelocity(int i) const { return transform().rotation() * LocalParticleVelocity(i); }
// Takes a world position and moves the particle without touching its velocity: the first Integrate
// of a step starts from this position, so the jump is not read as motion. A value that is not
// finite trips the assertion at the start of the next Step.
void SoftBodySolver::SetParticlePosition(int i, const Vec3& w) {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    Vec3 l = transform().rotation().Inverse() * (w - transform().position());
    s_->px[Idx(i)] = l.x;
    s_->py[Idx(i)] = l.y;
    s_->pz[Idx(i)] = l.z;
}
void SoftBodySolver::SetParticleVelocity(int i, const Vec3& w) {
    WOBBLE_ASSERT(i >= 0 && i < particleCount(), "a solver particle index out of range");
    Vec3 l = transform().rotation().Inverse() * w;
    s_->vx[Idx(i)] = l.x;
    s_->vy[Idx(i)] = l.y;
    s_->vz[Idx(i)] = l.z;
}

// Looks the collider up by index at the time of the call, and gives null when the world has no
// physics.
Collider* SoftBodySolver::ColliderOf(const SoftBodyContact& c) const {
    PhysicsWorld* pw = world().Get<PhysicsWorld>();
    return pw ? pw->ColliderAt(c.colliderIndex) : nullptr;
}

int SoftBodySolver::laneClusterCount() const {
    int n = 0;
    for (const ClusterGroup& g : s_->clusters.groups) n += g.lanes;
    return n;
}

// Adding an actor that is already listed does not duplicate it but still rebuilds the layout.
void SoftBodySolver::AddActor(SoftBodyActor& a) {
    if (std::find(actors_.begin(), actors_.end(), &a) == actors_.end()) actors_.push_back(&a);
    Relayout();
}

void SoftBodySolver::RemoveActor(SoftBodyActor& a) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &a), actors_.end());
    a.solverIndices_.assign(a.solverIndices_.size(), -1);
    // With no first particle, a later Relayout cannot take the old positions for this actor and
    // places it afresh from its transform.
    a.firstParticle_ = -1;
    Relayout();
}

// Uses the actor's address only and never reads or writes the actor itself. The range goes at once
// so nothing reaches the actor through it, while the particles stay in the arrays until the next
// Relayout, which Step runs when it sees the dirty mark.
void SoftBodySolver::ForgetActor(SoftBodyActor& a) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &a), actors_.end());
    s_->ranges.erase(std::remove_if(s_->ranges.begin(), s_->ranges.end(), [&a](const ActorRange& r) { return r.actor == &a; }),
                  s_->ranges.end());
    s_->layoutDirty = true;
}

// Rebuilds all arrays from the actor list. Actors already placed get back their positions,
// velocities, forces and cluster rotations from copies of the old arrays; the others are placed
// from their transforms. Indices may shift for everyone, because actors are packed one after
// another in list order.
void SoftBodySolver::Relayout() {
    s_->layoutDirty = false;
    // Old state, to carry over the particles of actors whose shape did not change.
    std::vector<float> opx = s_->px, opy = s_->py, opz = s_->pz, ovx = s_->vx, ovy = s_->vy, ovz = s_->vz;
    // Both the clusters and their homes are copied: a cluster may land in another lane or group
    // this time, so its old rotation can only be found through its old home.
    const ClusterLayout oldClusters = s_->clusters;
    const std::vector<int> oldHome = s_->clusterHome;
    std::vector<ParticleForce> oForces = externalForces.items_;

    // The total must be known before anything is packed, because it is also the index of the zero
    // particle that padding refers to.
    int total = 0;
    for (SoftBodyActor* a : actors_) total += a->particleCount();
    auto n = static_cast<std::size_t>(total);
    for (auto* arr : {&s_->px, &s_->py, &s_->pz, &s_->vx, &s_->vy, &s_->vz, &s_->ax, &s_->ay, &s_->az, &s_->mass, &s_->invMass, &s_->radius, &s_->invMembership, &s_->restX,
                      &s_->restY, &s_->restZ, &s_->held}) {
        arr->assign(n, 0.0f);
    }
    // Full grip and no pull are the starting values. They also stay in force for a body whose mass
    // is zero, as UpdateGrip returns early for it.
    s_->grip.assign(n, 1.0f);
    s_->pull.assign(n, 0.0f);
    // One slot past the end: the zero particle that padding reads and writes.
    s_->q.assign(4 * (n + 1), 0.0f);
    externalForces.items_.assign(n, ParticleForce{});
    s_->clusters.Reset(total);
    s_->clusterHome.clear();
    s_->surfParticle.clear();
    s_->faceBlocks.clear();
    // Starts with a single 0, the beginning of the first slot's entries; each slot then appends
    // its end.
    s_->surfEntryStart.assign(1, 0);
    s_->surfEntry.clear();
    s_->ranges.clear();
    s_->maxRadius = 0.0f;

    int offset = 0, clusterOffset = 0;
    std::vector<ClusterSource> sources;
    std::vector<int> stamp;
    for (SoftBodyActor* a : actors_) {
        const SoftBodyBlueprint& bp = a->blueprint_;
        int count = bp.particleCount();
        ActorRange r;
        r.actor = a;
        r.begin = offset;
        r.end = offset + count;
        r.clusterBegin = clusterOffset;
        r.clusterEnd = clusterOffset + static_cast<int>(bp.clusters.size());
        // The old particles are reused only if the actor was placed and its old run lies inside
        // the old arrays: a first particle of 30 and a count of 20 need at least 50 old particles.
        bool keep = a->placed_ && a->firstParticle_ >= 0 && a->firstParticle_ + count <= static_cast<int>(opx.size());
        // Read before they are overwritten at the end of this loop: they index the old arrays,
        // while offset and clusterOffset index the new ones.
        int oldFirst = a->firstParticle_;
        int oldFirstCluster = a->firstCluster_;
        a->solverIndices_.resize(static_cast<std::size_t>(count));
        float restMass = 0.0f;
        Vec3 restCentre{};
        for (int i = 0; i < count; ++i) {
            const BlueprintParticle& bpp = bp.particles[static_cast<std::size_t>(i)];
            auto s = static_cast<std::size_t>(offset + i);
            a->solverIndices_[static_cast<std::size_t>(i)] = offset + i;
            // A mass that is zero, negative or not finite becomes 0, and so does its inverse. An
            // inverse mass of 0 is what marks a particle as pinned throughout the solver; a mass
            // of 2 gives 0.5.
            float m = std::isfinite(bpp.mass) && bpp.mass > 0.0f ? bpp.mass : 0.0f;
            s_->mass[s] = m;
            s_->invMass[s] = m > 0.0f ? 1.0f / m : 0.0f;
            s_->radius[s] = std::isfinite(bpp.radius) && bpp.radius > 0.0f ? bpp.radius : 0.0f;
            s_->maxRadius = std::fmax(s_->maxRadius, s_->radius[s]);
            restMass += m;
            restCentre += bpp.restPosition * m;
            if (keep) {
                auto o = static_cast<std::size_t>(oldFirst + i);
                s_->px[s] = opx[o]; s_->py[s] = opy[o]; s_->pz[s] = opz[o];
                s_->vx[s] = ovx[o]; s_->vy[s] = ovy[o]; s_->vz[s] = ovz[o];
                // Forces added since the last step would otherwise be lost when another actor
                // joins or leaves before the next one.
                externalForces.items_[s] = oForces[o];
            }
        }
        a->restCenter_ = restMass > 0.0f ? restCentre / restMass : Vec3{};
        Vec3 restLo{}, restHi{};
        float largestRadius = 0.0f;
        // A second pass, because the rest offsets are taken from the centre of mass that the first
        // pass had to finish summing. That makes their mass-weighted sum zero, which FinishStep
        // relies on.
        for (int i = 0; i < count; ++i) {
            Vec3 rr = bp.particles[static_cast<std::size_t>(i)].restPosition - a->restCenter_;
            auto s = static_cast<std::size_t>(offset + i);
            s_->restX[s] = rr.x;
            s_->restY[s] = rr.y;
            s_->restZ[s] = rr.z;
            restLo = i == 0 ? rr : Vec3::Min(restLo, rr);
            restHi = i == 0 ? rr : Vec3::Max(restHi, rr);
            largestRadius = std::fmax(largestRadius, s_->radius[s]);
        }
        // A particle may be pulled half the body's thickness from its place and
        // still grip: a squash, a stretch or a roll stays well within that.
        const Vec3 restSize = restHi - restLo;
        // A body 2 by 1 by 0.4 gets a reach of 0.2. The largest radius is the floor, so a flat
        // body, whose thinnest side is 0, still has some reach.
        r.gripReach = std::fmax(0.5f * std::fmin(restSize.x, std::fmin(restSize.y, restSize.z)), largestRadius);
        // Each cluster's members (a particle named twice counts once), their
        // rest offsets from the cluster's rest centre, and its mass.
        sources.assign(bp.clusters.size(), ClusterSource{});
        // Holds, for each particle, the last cluster that took it in. Comparing with the current
        // cluster number finds repeats without clearing the array in between: particles 3, 3, 5
        // add 3 and 5 once each.
        stamp.assign(static_cast<std::size_t>(count), -1);
        for (std::size_t ci = 0; ci < bp.clusters.size(); ++ci) {
            ClusterSource& src = sources[ci];
            float cm = 0.0f;
            Vec3 cc{};
            for (int p : bp.clusters[ci].particles) {
                if (p < 0 || p >= count || stamp[static_cast<std::size_t>(p)] == static_cast<int>(ci)) continue;
                stamp[static_cast<std::size_t>(p)] = static_cast<int>(ci);
                float m = s_->mass[static_cast<std::size_t>(offset + p)];
                cm += m;
                cc += bp.particles[static_cast<std::size_t>(p)].restPosition * m;
                src.particles.push_back(offset + p);
            }
            if (cm > 0.0f) cc /= cm;
            for (int s : src.particles) {
                Vec3 rr = bp.particles[static_cast<std::size_t>(s - offset)].restPosition - cc;
                src.rx.push_back(rr.x);
                src.ry.push_back(rr.y);
                src.rz.push_back(rr.z);
                src.mass.push_back(s_->mass[static_cast<std::size_t>(s)]);
                // Only a count of memberships for now. It can be inverted once every cluster of
                // this actor has been seen, in the loop below.
                s_->invMembership[static_cast<std::size_t>(s)] += 1.0f;
            }
            src.invMass = cm > 0.0f ? 1.0f / cm : 0.0f;
        }
        // A particle in four clusters ends with 0.25, so the pulls of its clusters average instead
        // of adding up. One in no cluster keeps 0.
        for (int i = r.begin; i < r.end; ++i) {
            float& k = s_->invMembership[static_cast<std::size_t>(i)];
            k = k > 0.0f ? 1.0f / k : 0.0f;
        }
        // Each member moves by its share of the cluster's pull: one over the
        // number of clusters it is in; pinned particles not at all.
        for (ClusterSource& src : sources) {
            for (int s : src.particles) {
                auto ss = static_cast<std::size_t>(s);
                src.share.push_back(s_->invMass[ss] > 0.0f ? s_->invMembership[ss] : 0.0f);
            }
        }
        // Needs the sources complete, shares included. What it returns tells where each cluster
        // went, either to a lane group or to the member clusters.
        const ActorClusters placed = s_->clusters.AddActor(sources);
        r.groupBegin = placed.groupBegin;
        r.groupEnd = placed.groupEnd;
        r.memberBegin = placed.memberBegin;
        r.memberEnd = placed.memberEnd;
        for (std::size_t ci = 0; ci < bp.clusters.size(); ++ci) {
            const int home = placed.home[ci];
            // Pushed in blueprint order, so the range's clusterBegin plus ci finds the home again.
            // Place depends on this.
            s_->clusterHome.push_back(home);
            const std::size_t old = static_cast<std::size_t>(oldFirstCluster) + ci;
            if (keep && oldFirstCluster >= 0 && old < oldHome.size()) {
                s_->clusters.SetRotation(home, oldClusters.rotation(oldHome[old]), oldClusters.turn(oldHome[old]));
            }
        }
        // The surface: its particles get slots of their own (the volume's
        // gradient lives there), its faces go eight to a block, and each slot
        // learns which face corners it sums.
        r.surfBegin = r.surfEnd = static_cast<int>(s_->surfParticle.size());
        r.faceBegin = r.faceEnd = static_cast<int>(s_->faceBlocks.size());
        if (!bp.surface.empty()) {
            // Maps the actor's own particle numbers to surface slots, with -1 for a particle no
            // face has used yet. A corner shared by several faces thus gets one slot, where all
            // their gradient parts are summed.
            std::vector<int> slot(static_cast<std::size_t>(count), -1);
            std::vector<std::array<int, 4>> faces;
            for (const SurfaceFace& f : bp.surface) {
                // A face that names a particle the body does not have is left out whole, so the
                // blocks below hold valid corners only.
                if (f.a < 0 || f.b < 0 || f.c < 0 || f.d < 0 || f.a >= count || f.b >= count || f.c >= count || f.d >= count) {
                    continue;
                }
                faces.push_back({f.a, f.b, f.c, f.d});
                for (int p : faces.back()) {
                    if (slot[static_cast<std::size_t>(p)] < 0) {
                        slot[static_cast<std::size_t>(p)] = static_cast<int>(s_->surfParticle.size());
                        s_->surfParticle.push_back(offset + p);
                    }
                }
            }
            r.surfEnd = static_cast<int>(s_->surfParticle.size());
            const auto zeroAt = static_cast<std::uint32_t>(4 * total);
            std::vector<std::vector<std::uint32_t>> entries(static_cast<std::size_t>(r.surfEnd - r.surfBegin));
            for (std::size_t i = 0; i < faces.size(); ++i) {
                // Faces fill the lanes in order: with eight lanes and faceBegin at 3, face 10 goes
                // to block 4, lane 2.
                const int block = r.faceBegin + static_cast<int>(i) / kClusterLanes, lane = static_cast<int>(i) % kClusterLanes;
                // A new block starts with every lane at the zero particle, so lanes that no face
                // fills still read inside q and enclose no volume, all four corners being the same
                // point.
                if (lane == 0) {
                    FaceBlock spare;
                    for (int l = 0; l < kClusterLanes; ++l) spare.a[l] = spare.b[l] = spare.c[l] = spare.d[l] = zeroAt;
                    s_->faceBlocks.push_back(spare);
                }
                FaceBlock& fb = s_->faceBlocks.back();
                std::uint32_t* corner[4] = {fb.a, fb.b, fb.c, fb.d};
                for (int k = 0; k < 4; ++k) {
                    const int p = faces[i][static_cast<std::size_t>(k)];
                    corner[k][lane] = static_cast<std::uint32_t>(4 * (offset + p));
                    entries[static_cast<std::size_t>(slot[static_cast<std::size_t>(p)] - r.surfBegin)].push_back(
                        softbody_kernels::FaceCornerAt(block, lane, k));
                }
            }
            // Flattens the lists slot by slot. If this were the only surface, slots with 3 and 2
            // entries would give the starts 0, 3, 5.
            for (const std::vector<std::uint32_t>& e : entries) {
                s_->surfEntry.insert(s_->surfEntry.end(), e.begin(), e.end());
                s_->surfEntryStart.push_back(static_cast<int>(s_->surfEntry.size()));
            }
            r.faceEnd = static_cast<int>(s_->faceBlocks.size());
            r.restVolume = bp.RestVolume();
        }
        a->firstParticle_ = offset;
        a->firstCluster_ = clusterOffset;
        s_->ranges.push_back(r);
        // Placing now gives the particles usable positions at once. Clearing placed_ makes Step
        // place the body again when it is first active, at wherever its transform has moved to by
        // then.
        if (!keep) {
            a->placed_ = false;
            Place(s_->ranges.back());
        }
        offset += count;
        clusterOffset += r.clusterEnd - r.clusterBegin;
    }

    // Buffers the step works in, sized once here so a step never allocates.
    auto maxContacts = static_cast<std::size_t>(std::max(64, total * kContactsPerParticle));
    for (auto* arr : {&s_->cNx, &s_->cNy, &s_->cNz, &s_->cD, &s_->cLambda, &s_->cPx, &s_->cPy, &s_->cPz, &s_->cLx, &s_->cLy, &s_->cLz, &s_->cLnx, &s_->cLny, &s_->cLnz}) {
        arr->assign(maxContacts, 0.0f);
    }
    s_->cParticle.assign(maxContacts, 0);
    s_->cCandidate.assign(maxContacts, 0);
    // Old contacts name particles by their old indices, so neither they nor the old report may
    // survive a new layout.
    s_->contactCount = 0;
    s_->contacts.clear();
    s_->contacts.reserve(maxContacts);
    s_->candidates.reserve(256);
    s_->candidateIndices.reserve(256);
    s_->faceCorners.assign(softbody_kernels::FaceCornerAt(static_cast<int>(s_->faceBlocks.size()), 0, 0), 0.0f);
    s_->surfGradient.assign(4 * s_->surfParticle.size(), 0.0f);
    WOBBLE_ASSERT(LayoutInRange(*s_), "the solver's layout names a particle or slot that is not there");
}

// Sets a body down in its rest shape at its actor's transform, brought into solver space, and at
// rest. The range and its cluster homes must already be recorded.
void SoftBodySolver::Place(ActorRange& r) {
    SoftBodyActor& a = *r.actor;
    Quat solverInv = transform().rotation().Inverse();
    Quat rot = (solverInv * a.transform().rotation()).Normalized();
    Vec3 pos = solverInv * (a.transform().position() - transform().position());
    for (int i = r.begin; i < r.end; ++i) {
        auto s = static_cast<std::size_t>(i);
        Vec3 p = pos + rot * a.blueprint_.particles[static_cast<std::size_t>(i - r.begin)].restPosition;
        s_->px[s] = p.x; s_->py[s] = p.y; s_->pz[s] = p.z;
        s_->vx[s] = s_->vy[s] = s_->vz[s] = 0.0f;
    }
    // Every cluster starts from the body's own rotation; one left from an earlier pose would have
    // to be refined away over the following passes.
    for (int c = r.clusterBegin; c < r.clusterEnd; ++c) s_->clusters.SetRotation(s_->clusterHome[static_cast<std::size_t>(c)], rot, Quat{});
    a.fitRotation_ = rot;
    // The centre of mass is taken back to world space, since the depth to hold is a world z. Step
    // subtracts the solver's z before handing it to HoldDepth.
    a.depthPlane_ = (transform().position() + transform().rotation() * (pos + rot * a.restCenter_)).z;
}

void SoftBodySolver::Step(float dt, PhysicsWorld* physics) {
    // Written as a negated comparison so that a NaN is turned away as well as zero and negative
    // times.
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    // Must come before any use of the ranges: ForgetActor only marks the layout and leaves the
    // arrays as they were.
    if (s_->layoutDirty) Relayout();
    const Quat solverRot = transform().rotation().Normalized();
    const Vec3 solverPos = transform().position();
    const Quat toLocal = solverRot.Inverse();
    // The settings are finite numbers: the loader reads no other, and the code
    // that changes them at run time keeps them so. Their ranges are the
    // data's to get wrong, so they are kept to them here.
    WOBBLE_ASSERT(Finite3(gravity) && std::isfinite(damping) && std::isfinite(internalDamping) && std::isfinite(maxSpeed) &&
                      std::isfinite(staticFriction) && std::isfinite(dynamicFriction) && std::isfinite(contactMargin),
                  "a soft-body solver setting that is not a finite number");
    // A step keeps the particles finite, so one that is not came from outside
    // (a caller setting a position): caught here, before the step's clamps
    // quietly mend it and hide where it came from.
    WOBBLE_ASSERT(ParticlesFinite(*s_), "a soft-body particle's position or velocity is not a finite number entering a step");
    const int S = std::clamp(substeps, 1, 64);
    const int I = std::clamp(iterations, 1, 64);
    // A step of 0.02 in 4 substeps gives h = 0.005.
    const float h = dt / static_cast<float>(S);
    // The share of velocity kept per substep, shaped so that damping means the part lost per
    // second whatever the step size. Damping 0.75 keeps 0.25 after a second, and for h = 0.5 keeps
    // 0.5 each time, 0.5 * 0.5 = 0.25. At 1 or more the result is set to 0, as the power of a
    // negative base would be NaN.
    const float keep = damping >= 1.0f ? 0.0f : std::pow(1.0f - std::fmax(0.0f, damping), h);
    const float vmax = std::fmax(0.0f, maxSpeed);
    s_->droppedContacts = 0;

    // Whether an actor is active is read once here and holds for the whole step. A body that
    // becomes active for the first time must be placed before forces and grip use its positions.
    for (ActorRange& r : s_->ranges) {
        r.active = r.actor->IsActiveAndEnabled();
        if (r.active && !r.actor->placed_) {
            Place(r);
            r.actor->placed_ = true;
        }
        WOBBLE_ASSERT(std::isfinite(r.actor->deformationResistance) && std::isfinite(r.actor->pressure) &&
                          std::isfinite(r.actor->volumeCompliance),
                      "a soft-body actor setting that is not a finite number");
        // Resistance is the share of the deformation removed over a whole step, so each pass gets
        // the root of what remains. With 0.75 and two passes in all, each removes 0.5 and leaves
        // 0.5 * 0.5 = 0.25. This keeps stiffness from growing with more substeps or iterations.
        float k = mathf::Clamp01(r.actor->deformationResistance);
        r.alpha = k >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - k, 1.0f / static_cast<float>(S * I));
        // A body keeps at most ten times its rest volume, whatever the data says.
        float pressure = std::clamp(r.actor->pressure, 0.0f, 10.0f);
        // A pressure of 1.5 on a rest volume of 2 aims for 3. A body without faces has no volume
        // to keep.
        r.targetVolume = r.faceEnd > r.faceBegin ? pressure * r.restVolume : 0.0f;
        // Compliance is divided by the squared substep time, the usual form in position-based
        // dynamics, so softness does not depend on the substep count: 0.0001 with h = 0.01 gives
        // 1.
        r.volumeAlpha = std::fmax(0.0f, r.actor->volumeCompliance) / (h * h);
    }
    // The plane each body keeps to, in solver space: n . x = depth - solver z.
    const Vec3 depthNormal = toLocal * Vec3{0.0f, 0.0f, 1.0f};

    // Turns forces and gravity into accelerations and adds pending impulses to the velocities, so
    // it must precede the first Integrate.
    ApplyForces(dt, toLocal);
    for (const ActorRange& r : s_->ranges) {
        // The cap on pull is the furthest a particle may travel in this step: a limit of 10 over
        // 0.02 is 0.2.
        if (r.active) UpdateGrip(r, vmax * dt);
    }
    GatherCandidates(dt, physics, solverRot, solverPos);
    // Contacts are found once a step, against where the colliders will be at
    // its end, with a margin for everything that can move within the step;
    // every substep then re-places their planes and projects against them.
    UpdateCandidates(0.0f, 1.0f, s_->stepReach + s_->pullReach);
    GenerateContacts(dt);

    for (int sub = 0; sub < S; ++sub) {
        // Substeps after the first finish the previous one in the same pass.
        float maxReach = Integrate(h, vmax, sub == 0 ? 0.0f : 1.0f / h * keep);
        // Integrate has just written fresh predictions, so the shift has to follow it. It also
        // comes before the contact planes are placed and projected.
        if (lockDepth) {
            for (const ActorRange& r : s_->ranges) {
                if (r.active) HoldDepth(r, depthNormal, r.actor->depthPlane_ - solverPos.z);
            }
        }
        UpdateCandidates(static_cast<float>(sub) / static_cast<float>(S), static_cast<float>(sub + 1) / static_cast<float>(S),
                         maxReach);
        PlaceContactPlanes();
        // The multiplier builds up within one substep only; carried into the next it would count
        // corrections made to a prediction that is gone.
        for (ActorRange& r : s_->ranges) r.volumeLambda = 0.0f;
        std::fill(s_->held.begin(), s_->held.end(), 0.0f);
        // With three substeps of two iterations the passes run Refine, Recentre, Turn, Recentre,
        // Refine, Recentre.
        for (int it = 0; it < I; ++it) {
            // The first pass of a substep starts each cluster's rotation from
            // where its turn over the previous substep would carry it, so a
            // spinning body's clusters do not lag behind it (a lag would act
            // as a brake on every spin); every other substep refines it
            // against the members. Later passes keep it.
            const ShapePass pass = it > 0 ? ShapePass::Recentre : sub % 2 == 0 ? ShapePass::Refine : ShapePass::Turn;
            for (ActorRange& r : s_->ranges) {
                if (!r.active) continue;
                ProjectShapes(r, pass);
                // The volume once a substep, in its last pass, just before the
                // contacts have the last word: as firm as every pass (within a
                // percent or two) at half the cost.
                if (it == I - 1) ProjectVolume(r);
            }
            // Runs after all bodies have been projected, so within each iteration the contacts
            // correct what the shapes and volumes have just moved.
            ProjectContacts();
        }
        ApplyFriction();
        // Velocities come from the distance between q and the old positions. Earlier substeps
        // leave that to the next Integrate; the last one has no successor, so it is done here,
        // with the speed limit applied.
        if (sub == S - 1) UpdateVelocities(1.0f / h * keep, vmax);
    }
    // The blend towards rigid motion for the whole step: an internal damping of 5 over 0.02 gives
    // 1 - exp(-0.1), about 0.095. The exponential keeps it below 1 for ordinary values and makes
    // the effect independent of step length.
    const float kInternal = 1.0f - std::exp(-std::fmax(0.0f, internalDamping) * dt);
    if (kInternal > 0.0f) {
        for (const ActorRange& r : s_->ranges) {
            if (!r.active) continue;
            DampInternalMotion(r, kInternal);
            ClampSpeeds(r, vmax);  // the blend towards the rigid motion may overshoot the limit
        }
    }
    // Comes after the damping so that listeners to its event see the final velocities, and uses
    // the solver pose read at the start of the step.
    FinishStep(solverRot, solverPos);
    WOBBLE_ASSERT(ParticlesFinite(*s_), "a soft-body particle's position or velocity is not a finite number after a step");
    // Stored last, as the pose this step ran with, for the next step to compare against.
    s_->lastSolverPos = solverPos;
    s_->lastSolverRot = solverRot;
    s_->hasLastPose = true;
}


// Compares each particle with its place in the rest shape, carried to the current centre of mass
// and last fitted rotation. It writes grip as 1 within the body's reach and 0 beyond, and pull as
// the distance, capped at far.
void SoftBodySolver::UpdateGrip(const ActorRange& r, float far) {
    // The body's centre of mass now and its rotation fitted at the end of the
    // last step: where each particle's place in the rest shape is.
    const int b = r.begin, e = r.end;
    if (e == b) return;
    // Sums are taken relative to the first particle, which keeps the numbers small and the centre
    // precise when a body is far from the solver's origin.
    const float ox = s_->px[Idx(b)], oy = s_->py[Idx(b)], oz = s_->pz[Idx(b)];
    // Four lanes of sums, then the rest one by one (as FinishStep sums).
    const int e4 = b + (e - b) / 4 * 4;
    const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
    F4 m4{}, sx4{}, sy4{}, sz4{};
    for (int i = b; i < e4; i += 4) {
        const F4 w = Load4(&s_->mass[Idx(i)]);
        m4 += w;
        sx4 += (Load4(&s_->px[Idx(i)]) - ox4) * w;
        sy4 += (Load4(&s_->py[Idx(i)]) - oy4) * w;
        sz4 += (Load4(&s_->pz[Idx(i)]) - oz4) * w;
    }
    float m = Sum4(m4), sx = Sum4(sx4), sy = Sum4(sy4), sz = Sum4(sz4);
    for (int i = e4; i < e; ++i) {
        const auto s = Idx(i);
        m += s_->mass[s];
        sx += (s_->px[s] - ox) * s_->mass[s];
        sy += (s_->py[s] - oy) * s_->mass[s];
        sz += (s_->pz[s] - oz) * s_->mass[s];
    }
    // A body with no mass, such as one whose particles are all pinned by a zero mass, keeps the
    // grip and pull it had.
    if (!(m > 0.0f)) return;
    const float cx = ox + sx / m, cy = oy + sy / m, cz = oz + sz / m;
    float R[9];
    QuatToColumns(r.actor->fitRotation_, R);
    // Distances are compared squared, which spares a root for the grip test.
    const float reach2 = r.gripReach * r.gripReach;
    const float far2 = far * far;
    // A particle pulled further than the speed limit lets it go in a step
    // (or not a number: a body gone wrong) counts as that far.
    const auto one = [&](std::size_t s) {
        const float rx = s_->restX[s], ry = s_->restY[s], rz = s_->restZ[s];
        const float dx = s_->px[s] - (cx + R[0] * rx + R[3] * ry + R[6] * rz);
        const float dy = s_->py[s] - (cy + R[1] * rx + R[4] * ry + R[7] * rz);
        const float dz = s_->pz[s] - (cz + R[2] * rx + R[5] * ry + R[8] * rz);
        const float d2 = dx * dx + dy * dy + dz * dz;
        // A NaN distance fails both comparisons, so such a particle gets no grip and a pull of
        // far, and no NaN is passed on.
        s_->grip[s] = d2 <= reach2 ? 1.0f : 0.0f;
        s_->pull[s] = d2 <= far2 ? std::sqrt(d2) : far;
    };
    const F4 cx4 = Splat(cx), cy4 = Splat(cy), cz4 = Splat(cz), reach4 = Splat(reach2), far4 = Splat(far), farSq4 = Splat(far2);
    const F4 R0 = Splat(R[0]), R1 = Splat(R[1]), R2 = Splat(R[2]), R3 = Splat(R[3]), R4 = Splat(R[4]), R5 = Splat(R[5]),
             R6 = Splat(R[6]), R7 = Splat(R[7]), R8 = Splat(R[8]);
    for (int i = b; i < e4; i += 4) {
        const F4 rx = Load4(&s_->restX[Idx(i)]), ry = Load4(&s_->restY[Idx(i)]), rz = Load4(&s_->restZ[Idx(i)]);
        const F4 dx = Load4(&s_->px[Idx(i)]) - (cx4 + R0 * rx + R3 * ry + R6 * rz);
        const F4 dy = Load4(&s_->py[Idx(i)]) - (cy4 + R1 * rx + R4 * ry + R7 * rz);
        const F4 dz = Load4(&s_->pz[Idx(i)]) - (cz4 + R2 * rx + R5 * ry + R8 * rz);
        const F4 d2 = dx * dx + dy * dy + dz * dz;
        // Must keep the same tests and fallbacks as the one-by-one version, or a particle's result
        // would depend on whether it falls in a full group of four.
        Store4(&s_->grip[Idx(i)], Select4(d2 <= reach4, Splat(1.0f), F4{}));
        Store4(&s_->pull[Idx(i)], Select4(d2 <= farSq4, Sqrt4(d2), far4));
    }
    // The last one to three particles, when the count is not a multiple of four: for 10 particles
    // the lanes take 8 and this takes 2.
    for (int i = e4; i < e; ++i) one(Idx(i));
}

// Fits a rigid pose to each active body and writes it to its actor, then builds the contact
// report, clears the forces and raises the event.
void SoftBodySolver::FinishStep(const Quat& solverRot, const Vec3& solverPos) {
    // Actor poses: centre of mass and best-fit rotation of the whole body.
    for (ActorRange& r : s_->ranges) {
        if (!r.active || r.end == r.begin) continue;
        SoftBodyActor& a = *r.actor;
        const int b = r.begin, e = r.end, e4 = b + (e - b) / 4 * 4;
        const float ox = s_->px[Idx(b)], oy = s_->py[Idx(b)], oz = s_->pz[Idx(b)];
        const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
        // a0 to a8 build the column-major matrix ExtractRotation expects: the sum of each weighted
        // position times its rest offset. Positions are measured from the first particle rather
        // than the centre; this does not change the sum, since the weighted rest offsets add up to
        // zero.
        F4 m4{}, sx4{}, sy4{}, sz4{}, a0{}, a1{}, a2{}, a3{}, a4{}, a5{}, a6{}, a7{}, a8{};
        for (int i = b; i < e4; i += 4) {
            const F4 w = Load4(&s_->mass[Idx(i)]);
            const F4 x = (Load4(&s_->px[Idx(i)]) - ox4) * w, y = (Load4(&s_->py[Idx(i)]) - oy4) * w, z = (Load4(&s_->pz[Idx(i)]) - oz4) * w;
            const F4 rx = Load4(&s_->restX[Idx(i)]), ry = Load4(&s_->restY[Idx(i)]), rz = Load4(&s_->restZ[Idx(i)]);
            m4 += w;
            sx4 += x; sy4 += y; sz4 += z;
            a0 += x * rx; a1 += y * rx; a2 += z * rx;
            a3 += x * ry; a4 += y * ry; a5 += z * ry;
            a6 += x * rz; a7 += y * rz; a8 += z * rz;
        }
        float m = Sum4(m4), sx = Sum4(sx4), sy = Sum4(sy4), sz = Sum4(sz4);
        float A[9] = {Sum4(a0), Sum4(a1), Sum4(a2), Sum4(a3), Sum4(a4), Sum4(a5), Sum4(a6), Sum4(a7), Sum4(a8)};
        for (int i = e4; i < e; ++i) {
            auto s = Idx(i);
            float w = s_->mass[s];
            float x = (s_->px[s] - ox) * w, y = (s_->py[s] - oy) * w, z = (s_->pz[s] - oz) * w;
            m += w;
            sx += x; sy += y; sz += z;
            float rx = s_->restX[s], ry = s_->restY[s], rz = s_->restZ[s];
            A[0] += x * rx; A[1] += y * rx; A[2] += z * rx;
            A[3] += x * ry; A[4] += y * ry; A[5] += z * ry;
            A[6] += x * rz; A[7] += y * rz; A[8] += z * rz;
        }
        // Without mass there is no centre to divide out, so the actor keeps its present pose.
        if (m <= 0.0f) continue;
        Vec3 c{ox + sx / m, oy + sy / m, oz + sz / m};
        // Starting from the last fit lets a few iterations suffice, and a matrix that gives no
        // usable turn leaves that rotation as it was.
        a.fitRotation_ = ExtractRotation(A, a.fitRotation_, 8);
        // The actor's origin need not be its centre of mass, so the turned rest centre is taken
        // off again, the reverse of what Place does.
        Vec3 origin = c - a.fitRotation_ * a.restCenter_;
        a.transform().SetPosition(solverPos + solverRot * origin);
        a.transform().SetRotation((solverRot * a.fitRotation_).Normalized());
    }

    // The report: the last substep's contacts, measured at the final positions.
    s_->contacts.clear();
    for (int k = 0; k < s_->contactCount; ++k) {
        auto kk = static_cast<std::size_t>(k);
        int i = s_->cParticle[kk];
        auto s = static_cast<std::size_t>(i);
        Vec3 n{s_->cNx[kk], s_->cNy[kk], s_->cNz[kk]};
        Vec3 p{s_->px[s], s_->py[s], s_->pz[s]};
        // The gap is measured from the particle's centre to the plane; the reported distance also
        // takes off the radius. A gap of 0.08 with radius 0.1 is reported as -0.02, an overlap.
        float planeGap = Vec3::Dot(n, p) - s_->cD[kk];
        SoftBodyContact c;
        c.distance = planeGap - s_->radius[s];
        // The contact stores a position in the candidate list, which is translated here to the
        // physics world's own index that ColliderOf expects.
        c.colliderIndex = s_->candidates[static_cast<std::size_t>(s_->cCandidate[kk])].index;
        c.particle = i;
        c.normal = solverRot * n;
        // Going back along the normal by the gap lands on the plane itself, so the reported point
        // is on the contact plane and not at the particle's centre.
        c.point = solverPos + solverRot * (p - n * planeGap);
        s_->contacts.push_back(c);
    }
    // External forces last for one step. They are cleared before the event is raised, so forces a
    // listener adds are kept for the next step.
    externalForces.Clear();
    // Raised every step, even with an empty report, once all actor poses are written.
    CollisionEvent.Raise(*this, lastContacts());
}

// The same ten settings that the copy constructor carries over, so a new one needs a line in both
// places. Step keeps several of them in range itself: substeps of 0 run as 1.
WOBBLE_COMPONENT(SoftBodySolver) {
    t.Field("gravity", &SoftBodySolver::gravity);
    t.Field("damping", &SoftBodySolver::damping);
    t.Field("substeps", &SoftBodySolver::substeps);
    t.Field("iterations", &SoftBodySolver::iterations);
    t.Field("staticFriction", &SoftBodySolver::staticFriction);
    t.Field("dynamicFriction", &SoftBodySolver::dynamicFriction);
    t.Field("contactMargin", &SoftBodySolver::contactMargin);
    t.Field("maxSpeed", &SoftBodySolver::maxSpeed);
    t.Field("internalDamping", &SoftBodySolver::internalDamping);
    t.Field("lockDepth", &SoftBodySolver::lockDepth);
}

}  // namespace wobble
