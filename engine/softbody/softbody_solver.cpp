#include "engine/softbody/softbody_solver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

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

constexpr int kContactsPerParticle = 4;

}  // namespace

void ExternalForceList::Clear() { std::fill(items_.begin(), items_.end(), ParticleForce{}); }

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
      lockDepth(o.lockDepth) {}

SoftBodySolver::~SoftBodySolver() {
    if (system_ != nullptr) system_->Unregister(*this);
    for (SoftBodyActor* a : actors_) {
        a->solver_ = nullptr;
        a->solverIndices_.assign(a->solverIndices_.size(), -1);
    }
}

void SoftBodySolver::OnCreate() {
    if (system_ != nullptr) return;
    if (SoftBodySystem* s = world().Get<SoftBodySystem>()) {
        system_ = s;
        s->Register(*this);
    }
}

void SoftBodySolver::OnDestroy() {
    if (system_ != nullptr) system_->Unregister(*this);
    system_ = nullptr;
}

Vec3 SoftBodySolver::ParticlePosition(int i) const {
    return transform().position() + transform().rotation() * LocalParticlePosition(i);
}
Vec3 SoftBodySolver::ParticleVelocity(int i) const { return transform().rotation() * LocalParticleVelocity(i); }
void SoftBodySolver::SetParticlePosition(int i, const Vec3& w) {
    Vec3 l = transform().rotation().Inverse() * (w - transform().position());
    px_[Idx(i)] = l.x;
    py_[Idx(i)] = l.y;
    pz_[Idx(i)] = l.z;
}
void SoftBodySolver::SetParticleVelocity(int i, const Vec3& w) {
    Vec3 l = transform().rotation().Inverse() * w;
    vx_[Idx(i)] = l.x;
    vy_[Idx(i)] = l.y;
    vz_[Idx(i)] = l.z;
}

Collider* SoftBodySolver::ColliderOf(const SoftBodyContact& c) const {
    PhysicsWorld* pw = world().Get<PhysicsWorld>();
    return pw ? pw->ColliderAt(c.colliderIndex) : nullptr;
}

int SoftBodySolver::laneClusterCount() const {
    int n = 0;
    for (const ClusterGroup& g : clusters_.groups) n += g.lanes;
    return n;
}

void SoftBodySolver::AddActor(SoftBodyActor& a) {
    if (std::find(actors_.begin(), actors_.end(), &a) == actors_.end()) actors_.push_back(&a);
    Relayout();
}

void SoftBodySolver::RemoveActor(SoftBodyActor& a) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &a), actors_.end());
    a.solverIndices_.assign(a.solverIndices_.size(), -1);
    a.firstParticle_ = -1;
    Relayout();
}

void SoftBodySolver::ForgetActor(SoftBodyActor& a) {
    actors_.erase(std::remove(actors_.begin(), actors_.end(), &a), actors_.end());
    ranges_.erase(std::remove_if(ranges_.begin(), ranges_.end(), [&a](const ActorRange& r) { return r.actor == &a; }),
                  ranges_.end());
    layoutDirty_ = true;
}

void SoftBodySolver::Relayout() {
    layoutDirty_ = false;
    // Old state, to carry over the particles of actors whose shape did not change.
    std::vector<float> opx = px_, opy = py_, opz = pz_, ovx = vx_, ovy = vy_, ovz = vz_;
    const ClusterLayout oldClusters = clusters_;
    const std::vector<int> oldHome = clusterHome_;
    std::vector<ParticleForce> oForces = externalForces.items_;

    int total = 0;
    for (SoftBodyActor* a : actors_) total += a->particleCount();
    auto n = static_cast<std::size_t>(total);
    for (auto* arr : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &ax_, &ay_, &az_, &mass_, &invMass_, &radius_, &invMembership_, &restX_,
                      &restY_, &restZ_, &held_}) {
        arr->assign(n, 0.0f);
    }
    grip_.assign(n, 1.0f);
    pull_.assign(n, 0.0f);
    // One slot past the end: the zero particle that padding reads and writes.
    q_.assign(4 * (n + 1), 0.0f);
    externalForces.items_.assign(n, ParticleForce{});
    clusters_.Reset(total);
    clusterHome_.clear();
    surfParticle_.clear();
    faceBlocks_.clear();
    surfEntryStart_.assign(1, 0);
    surfEntry_.clear();
    ranges_.clear();
    maxRadius_ = 0.0f;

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
        bool keep = a->placed_ && a->firstParticle_ >= 0 && a->firstParticle_ + count <= static_cast<int>(opx.size());
        int oldFirst = a->firstParticle_;
        int oldFirstCluster = a->firstCluster_;
        a->solverIndices_.resize(static_cast<std::size_t>(count));
        float restMass = 0.0f;
        Vec3 restCentre{};
        for (int i = 0; i < count; ++i) {
            const BlueprintParticle& bpp = bp.particles[static_cast<std::size_t>(i)];
            auto s = static_cast<std::size_t>(offset + i);
            a->solverIndices_[static_cast<std::size_t>(i)] = offset + i;
            float m = std::isfinite(bpp.mass) && bpp.mass > 0.0f ? bpp.mass : 0.0f;
            mass_[s] = m;
            invMass_[s] = m > 0.0f ? 1.0f / m : 0.0f;
            radius_[s] = std::isfinite(bpp.radius) && bpp.radius > 0.0f ? bpp.radius : 0.0f;
            maxRadius_ = std::fmax(maxRadius_, radius_[s]);
            restMass += m;
            restCentre += bpp.restPosition * m;
            if (keep) {
                auto o = static_cast<std::size_t>(oldFirst + i);
                px_[s] = opx[o]; py_[s] = opy[o]; pz_[s] = opz[o];
                vx_[s] = ovx[o]; vy_[s] = ovy[o]; vz_[s] = ovz[o];
                externalForces.items_[s] = oForces[o];
            }
        }
        a->restCenter_ = restMass > 0.0f ? restCentre / restMass : Vec3{};
        Vec3 restLo{}, restHi{};
        float largestRadius = 0.0f;
        for (int i = 0; i < count; ++i) {
            Vec3 rr = bp.particles[static_cast<std::size_t>(i)].restPosition - a->restCenter_;
            auto s = static_cast<std::size_t>(offset + i);
            restX_[s] = rr.x;
            restY_[s] = rr.y;
            restZ_[s] = rr.z;
            restLo = i == 0 ? rr : Vec3::Min(restLo, rr);
            restHi = i == 0 ? rr : Vec3::Max(restHi, rr);
            largestRadius = std::fmax(largestRadius, radius_[s]);
        }
        // A particle may be pulled half the body's thickness from its place and
        // still grip: a squash, a stretch or a roll stays well within that.
        const Vec3 restSize = restHi - restLo;
        r.gripReach = std::fmax(0.5f * std::fmin(restSize.x, std::fmin(restSize.y, restSize.z)), largestRadius);
        // Each cluster's members (a particle named twice counts once), their
        // rest offsets from the cluster's rest centre, and its mass.
        sources.assign(bp.clusters.size(), ClusterSource{});
        stamp.assign(static_cast<std::size_t>(count), -1);
        for (std::size_t ci = 0; ci < bp.clusters.size(); ++ci) {
            ClusterSource& src = sources[ci];
            float cm = 0.0f;
            Vec3 cc{};
            for (int p : bp.clusters[ci].particles) {
                if (p < 0 || p >= count || stamp[static_cast<std::size_t>(p)] == static_cast<int>(ci)) continue;
                stamp[static_cast<std::size_t>(p)] = static_cast<int>(ci);
                float m = mass_[static_cast<std::size_t>(offset + p)];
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
                src.mass.push_back(mass_[static_cast<std::size_t>(s)]);
                invMembership_[static_cast<std::size_t>(s)] += 1.0f;
            }
            src.invMass = cm > 0.0f ? 1.0f / cm : 0.0f;
        }
        for (int i = r.begin; i < r.end; ++i) {
            float& k = invMembership_[static_cast<std::size_t>(i)];
            k = k > 0.0f ? 1.0f / k : 0.0f;
        }
        // Each member moves by its share of the cluster's pull: one over the
        // number of clusters it is in; pinned particles not at all.
        for (ClusterSource& src : sources) {
            for (int s : src.particles) {
                auto ss = static_cast<std::size_t>(s);
                src.share.push_back(invMass_[ss] > 0.0f ? invMembership_[ss] : 0.0f);
            }
        }
        const ActorClusters placed = clusters_.AddActor(sources);
        r.groupBegin = placed.groupBegin;
        r.groupEnd = placed.groupEnd;
        r.memberBegin = placed.memberBegin;
        r.memberEnd = placed.memberEnd;
        for (std::size_t ci = 0; ci < bp.clusters.size(); ++ci) {
            const int home = placed.home[ci];
            clusterHome_.push_back(home);
            const std::size_t old = static_cast<std::size_t>(oldFirstCluster) + ci;
            if (keep && oldFirstCluster >= 0 && old < oldHome.size()) {
                clusters_.SetRotation(home, oldClusters.rotation(oldHome[old]), oldClusters.turn(oldHome[old]));
            }
        }
        // The surface: its particles get slots of their own (the volume's
        // gradient lives there), its faces go eight to a block, and each slot
        // learns which face corners it sums.
        r.surfBegin = r.surfEnd = static_cast<int>(surfParticle_.size());
        r.faceBegin = r.faceEnd = static_cast<int>(faceBlocks_.size());
        if (!bp.surface.empty()) {
            std::vector<int> slot(static_cast<std::size_t>(count), -1);
            std::vector<std::array<int, 4>> faces;
            for (const SurfaceFace& f : bp.surface) {
                if (f.a < 0 || f.b < 0 || f.c < 0 || f.d < 0 || f.a >= count || f.b >= count || f.c >= count || f.d >= count) {
                    continue;
                }
                faces.push_back({f.a, f.b, f.c, f.d});
                for (int p : faces.back()) {
                    if (slot[static_cast<std::size_t>(p)] < 0) {
                        slot[static_cast<std::size_t>(p)] = static_cast<int>(surfParticle_.size());
                        surfParticle_.push_back(offset + p);
                    }
                }
            }
            r.surfEnd = static_cast<int>(surfParticle_.size());
            const auto zeroAt = static_cast<std::uint32_t>(4 * total);
            std::vector<std::vector<std::uint32_t>> entries(static_cast<std::size_t>(r.surfEnd - r.surfBegin));
            for (std::size_t i = 0; i < faces.size(); ++i) {
                const int block = r.faceBegin + static_cast<int>(i) / kClusterLanes, lane = static_cast<int>(i) % kClusterLanes;
                if (lane == 0) {
                    FaceBlock spare;
                    for (int l = 0; l < kClusterLanes; ++l) spare.a[l] = spare.b[l] = spare.c[l] = spare.d[l] = zeroAt;
                    faceBlocks_.push_back(spare);
                }
                FaceBlock& fb = faceBlocks_.back();
                std::uint32_t* corner[4] = {fb.a, fb.b, fb.c, fb.d};
                for (int k = 0; k < 4; ++k) {
                    const int p = faces[i][static_cast<std::size_t>(k)];
                    corner[k][lane] = static_cast<std::uint32_t>(4 * (offset + p));
                    entries[static_cast<std::size_t>(slot[static_cast<std::size_t>(p)] - r.surfBegin)].push_back(
                        softbody_kernels::FaceCornerAt(block, lane, k));
                }
            }
            for (const std::vector<std::uint32_t>& e : entries) {
                surfEntry_.insert(surfEntry_.end(), e.begin(), e.end());
                surfEntryStart_.push_back(static_cast<int>(surfEntry_.size()));
            }
            r.faceEnd = static_cast<int>(faceBlocks_.size());
            r.restVolume = bp.RestVolume();
        }
        a->firstParticle_ = offset;
        a->firstCluster_ = clusterOffset;
        ranges_.push_back(r);
        if (!keep) {
            a->placed_ = false;
            Place(ranges_.back());
        }
        offset += count;
        clusterOffset += r.clusterEnd - r.clusterBegin;
    }

    // Buffers the step works in, sized once here so a step never allocates.
    auto maxContacts = static_cast<std::size_t>(std::max(64, total * kContactsPerParticle));
    for (auto* arr : {&cNx_, &cNy_, &cNz_, &cD_, &cLambda_, &cPx_, &cPy_, &cPz_, &cLx_, &cLy_, &cLz_, &cLnx_, &cLny_, &cLnz_}) {
        arr->assign(maxContacts, 0.0f);
    }
    cParticle_.assign(maxContacts, 0);
    cCandidate_.assign(maxContacts, 0);
    contactCount_ = 0;
    contacts_.clear();
    contacts_.reserve(maxContacts);
    candidates_.reserve(256);
    candidateIndices_.reserve(256);
    faceCorners_.assign(softbody_kernels::FaceCornerAt(static_cast<int>(faceBlocks_.size()), 0, 0), 0.0f);
    surfGradient_.assign(4 * surfParticle_.size(), 0.0f);
}

void SoftBodySolver::Place(ActorRange& r) {
    SoftBodyActor& a = *r.actor;
    Quat solverInv = transform().rotation().Inverse();
    Quat rot = (solverInv * a.transform().rotation()).Normalized();
    Vec3 pos = solverInv * (a.transform().position() - transform().position());
    for (int i = r.begin; i < r.end; ++i) {
        auto s = static_cast<std::size_t>(i);
        Vec3 p = pos + rot * a.blueprint_.particles[static_cast<std::size_t>(i - r.begin)].restPosition;
        px_[s] = p.x; py_[s] = p.y; pz_[s] = p.z;
        vx_[s] = vy_[s] = vz_[s] = 0.0f;
    }
    for (int c = r.clusterBegin; c < r.clusterEnd; ++c) clusters_.SetRotation(clusterHome_[static_cast<std::size_t>(c)], rot, Quat{});
    a.fitRotation_ = rot;
    a.depthPlane_ = (transform().position() + transform().rotation() * (pos + rot * a.restCenter_)).z;
}

void SoftBodySolver::Step(float dt, PhysicsWorld* physics) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    if (layoutDirty_) Relayout();
    const Quat solverRot = transform().rotation().Normalized();
    const Vec3 solverPos = transform().position();
    const Quat toLocal = solverRot.Inverse();
    const int S = std::clamp(substeps, 1, 64);
    const int I = std::clamp(iterations, 1, 64);
    const float h = dt / static_cast<float>(S);
    const float keep = damping >= 1.0f ? 0.0f : std::pow(1.0f - std::fmax(0.0f, Finite(damping)), h);
    const float vmax = std::fmax(0.0f, Finite(maxSpeed));
    droppedContacts_ = 0;

    for (ActorRange& r : ranges_) {
        r.active = r.actor->IsActiveAndEnabled();
        if (r.active && !r.actor->placed_) {
            Place(r);
            r.actor->placed_ = true;
        }
        float k = mathf::Clamp01(Finite(r.actor->deformationResistance));
        r.alpha = k >= 1.0f ? 1.0f : 1.0f - std::pow(1.0f - k, 1.0f / static_cast<float>(S * I));
        // A body keeps at most ten times its rest volume, whatever the data says.
        float pressure = std::clamp(Finite(r.actor->pressure), 0.0f, 10.0f);
        r.targetVolume = r.faceEnd > r.faceBegin ? pressure * r.restVolume : 0.0f;
        r.volumeAlpha = std::fmax(0.0f, Finite(r.actor->volumeCompliance)) / (h * h);
    }
    // The plane each body keeps to, in solver space: n . x = depth - solver z.
    const Vec3 depthNormal = toLocal * Vec3{0.0f, 0.0f, 1.0f};

    ApplyForces(dt, toLocal);
    for (const ActorRange& r : ranges_) {
        if (r.active) UpdateGrip(r, vmax * dt);
    }
    GatherCandidates(dt, physics, solverRot, solverPos);
    // Contacts are found once a step, against where the colliders will be at
    // its end, with a margin for everything that can move within the step;
    // every substep then re-places their planes and projects against them.
    UpdateCandidates(0.0f, 1.0f, stepReach_ + pullReach_);
    GenerateContacts(dt);

    for (int sub = 0; sub < S; ++sub) {
        // Substeps after the first finish the previous one in the same pass.
        float maxReach = Integrate(h, vmax, sub == 0 ? 0.0f : 1.0f / h * keep);
        if (lockDepth) {
            for (const ActorRange& r : ranges_) {
                if (r.active) HoldDepth(r, depthNormal, r.actor->depthPlane_ - solverPos.z);
            }
        }
        UpdateCandidates(static_cast<float>(sub) / static_cast<float>(S), static_cast<float>(sub + 1) / static_cast<float>(S),
                         maxReach);
        PlaceContactPlanes();
        for (ActorRange& r : ranges_) r.volumeLambda = 0.0f;
        std::fill(held_.begin(), held_.end(), 0.0f);
        for (int it = 0; it < I; ++it) {
            // The first pass of a substep starts each cluster's rotation from
            // where its turn over the previous substep would carry it, so a
            // spinning body's clusters do not lag behind it (a lag would act
            // as a brake on every spin); every other substep refines it
            // against the members. Later passes keep it.
            const ShapePass pass = it > 0 ? ShapePass::Recentre : sub % 2 == 0 ? ShapePass::Refine : ShapePass::Turn;
            for (ActorRange& r : ranges_) {
                if (!r.active) continue;
                ProjectShapes(r, pass);
                // The volume once a substep, in its last pass, just before the
                // contacts have the last word: as firm as every pass (within a
                // percent or two) at half the cost.
                if (it == I - 1) ProjectVolume(r);
            }
            ProjectContacts();
        }
        ApplyFriction();
        if (sub == S - 1) UpdateVelocities(1.0f / h * keep, vmax);
    }
    const float kInternal = 1.0f - std::exp(-std::fmax(0.0f, Finite(internalDamping)) * dt);
    if (kInternal > 0.0f) {
        for (const ActorRange& r : ranges_) {
            if (!r.active) continue;
            DampInternalMotion(r, kInternal);
            ClampSpeeds(r, vmax);  // the blend towards the rigid motion may overshoot the limit
        }
    }
    FinishStep(solverRot, solverPos);
    lastSolverPos_ = solverPos;
    lastSolverRot_ = solverRot;
    hasLastPose_ = true;
}


void SoftBodySolver::UpdateGrip(const ActorRange& r, float far) {
    // The body's centre of mass now and its rotation fitted at the end of the
    // last step: where each particle's place in the rest shape is.
    const int b = r.begin, e = r.end;
    if (e == b) return;
    const float ox = px_[Idx(b)], oy = py_[Idx(b)], oz = pz_[Idx(b)];
    float m = 0.0f, sx = 0.0f, sy = 0.0f, sz = 0.0f;
    for (int i = b; i < e; ++i) {
        const auto s = Idx(i);
        m += mass_[s];
        sx += (px_[s] - ox) * mass_[s];
        sy += (py_[s] - oy) * mass_[s];
        sz += (pz_[s] - oz) * mass_[s];
    }
    if (!(m > 0.0f)) return;
    const float cx = ox + sx / m, cy = oy + sy / m, cz = oz + sz / m;
    float R[9];
    QuatToColumns(r.actor->fitRotation_, R);
    const float reach2 = r.gripReach * r.gripReach;
    for (int i = b; i < e; ++i) {
        const auto s = Idx(i);
        const float rx = restX_[s], ry = restY_[s], rz = restZ_[s];
        const float dx = px_[s] - (cx + R[0] * rx + R[3] * ry + R[6] * rz);
        const float dy = py_[s] - (cy + R[1] * rx + R[4] * ry + R[7] * rz);
        const float dz = pz_[s] - (cz + R[2] * rx + R[5] * ry + R[8] * rz);
        const float d2 = dx * dx + dy * dy + dz * dz;
        // A particle pulled further than the speed limit lets it go in a step
        // (or not a number: a body gone wrong) counts as that far.
        grip_[s] = d2 <= reach2 ? 1.0f : 0.0f;
        pull_[s] = d2 <= far * far ? std::sqrt(d2) : far;
    }
}

void SoftBodySolver::FinishStep(const Quat& solverRot, const Vec3& solverPos) {
    // Actor poses: centre of mass and best-fit rotation of the whole body.
    for (ActorRange& r : ranges_) {
        if (!r.active || r.end == r.begin) continue;
        SoftBodyActor& a = *r.actor;
        const int b = r.begin, e = r.end, e4 = b + (e - b) / 4 * 4;
        const float ox = px_[Idx(b)], oy = py_[Idx(b)], oz = pz_[Idx(b)];
        const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
        F4 m4{}, sx4{}, sy4{}, sz4{}, a0{}, a1{}, a2{}, a3{}, a4{}, a5{}, a6{}, a7{}, a8{};
        for (int i = b; i < e4; i += 4) {
            const F4 w = Load4(&mass_[Idx(i)]);
            const F4 x = (Load4(&px_[Idx(i)]) - ox4) * w, y = (Load4(&py_[Idx(i)]) - oy4) * w, z = (Load4(&pz_[Idx(i)]) - oz4) * w;
            const F4 rx = Load4(&restX_[Idx(i)]), ry = Load4(&restY_[Idx(i)]), rz = Load4(&restZ_[Idx(i)]);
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
            float w = mass_[s];
            float x = (px_[s] - ox) * w, y = (py_[s] - oy) * w, z = (pz_[s] - oz) * w;
            m += w;
            sx += x; sy += y; sz += z;
            float rx = restX_[s], ry = restY_[s], rz = restZ_[s];
            A[0] += x * rx; A[1] += y * rx; A[2] += z * rx;
            A[3] += x * ry; A[4] += y * ry; A[5] += z * ry;
            A[6] += x * rz; A[7] += y * rz; A[8] += z * rz;
        }
        if (m <= 0.0f) continue;
        Vec3 c{ox + sx / m, oy + sy / m, oz + sz / m};
        a.fitRotation_ = ExtractRotation(A, a.fitRotation_, 8);
        Vec3 origin = c - a.fitRotation_ * a.restCenter_;
        a.transform().SetPosition(solverPos + solverRot * origin);
        a.transform().SetRotation((solverRot * a.fitRotation_).Normalized());
    }

    // The report: the last substep's contacts, measured at the final positions.
    contacts_.clear();
    for (int k = 0; k < contactCount_; ++k) {
        auto kk = static_cast<std::size_t>(k);
        int i = cParticle_[kk];
        auto s = static_cast<std::size_t>(i);
        Vec3 n{cNx_[kk], cNy_[kk], cNz_[kk]};
        Vec3 p{px_[s], py_[s], pz_[s]};
        float planeGap = Vec3::Dot(n, p) - cD_[kk];
        SoftBodyContact c;
        c.distance = planeGap - radius_[s];
        c.colliderIndex = candidates_[static_cast<std::size_t>(cCandidate_[kk])].index;
        c.particle = i;
        c.normal = solverRot * n;
        c.point = solverPos + solverRot * (p - n * planeGap);
        contacts_.push_back(c);
    }
    externalForces.Clear();
    CollisionEvent.Raise(*this, lastContacts());
}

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
