#include "engine/softbody/softbody_solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_system.h"

namespace wobble {

namespace {

constexpr int kContactsPerParticle = 4;
// The largest push into a collider, in particle radii per substep, that still counts fully for friction.
constexpr float kMaxGrip = 0.5f;

void QuatToColumns(const Quat& q, float* m) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m[0] = 1 - 2 * (y * y + z * z); m[1] = 2 * (x * y + w * z); m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z); m[4] = 1 - 2 * (x * x + z * z); m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y); m[7] = 2 * (y * z - w * x); m[8] = 1 - 2 * (x * x + y * y);
}

// r = A * B for column-major 3x3 matrices.
void Mul3(const float* A, const float* B, float* r) {
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r[c * 3 + row] = A[0 * 3 + row] * B[c * 3 + 0] + A[1 * 3 + row] * B[c * 3 + 1] + A[2 * 3 + row] * B[c * 3 + 2];
        }
    }
}

void Transpose3(const float* A, float* r) {
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) r[c * 3 + row] = A[row * 3 + c];
    }
}

Vec3 Apply3(const float* M, const Vec3& v) {
    return {M[0] * v.x + M[3] * v.y + M[6] * v.z, M[1] * v.x + M[4] * v.y + M[7] * v.z, M[2] * v.x + M[5] * v.y + M[8] * v.z};
}

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }
// Plain comparisons: the library fmin / fmax are calls in hot loops.
inline float Min(float a, float b) { return b < a ? b : a; }
inline float Max(float a, float b) { return a < b ? b : a; }

// Four floats in one register where the target has them (plain scalars elsewhere).
typedef float F4 __attribute__((vector_size(16)));
inline F4 Load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}
inline void Store4(float* p, F4 v) { std::memcpy(p, &v, sizeof(v)); }
inline F4 Splat(float v) { return F4{v, v, v, v}; }
typedef int I4 __attribute__((vector_size(16)));
inline F4 Min4(F4 a, F4 b) {
    I4 m = a < b;
    return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & m) | (reinterpret_cast<I4>(b) & ~m));
}
inline F4 Max4(F4 a, F4 b) {
    I4 m = a > b;
    return reinterpret_cast<F4>((reinterpret_cast<I4>(a) & m) | (reinterpret_cast<I4>(b) & ~m));
}
inline float Sum4(F4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }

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
    std::vector<Quat> oRot = clusterRotation_;
    std::vector<Quat> oTurn = clusterTurn_;
    memberShare_.clear();
    std::vector<ParticleForce> oForces = externalForces.items_;

    int total = 0, totalMembers = 0, totalClusters = 0;
    for (SoftBodyActor* a : actors_) {
        total += a->particleCount();
        totalClusters += static_cast<int>(a->blueprint_.clusters.size());
        for (const ShapeCluster& c : a->blueprint_.clusters) totalMembers += static_cast<int>(c.particles.size());
    }
    auto n = static_cast<std::size_t>(total);
    for (auto* arr : {&px_, &py_, &pz_, &vx_, &vy_, &vz_, &ax_, &ay_, &az_, &mass_, &invMass_, &radius_, &invMembership_, &restX_,
                      &restY_, &restZ_, &held_}) {
        arr->assign(n, 0.0f);
    }
    // One slot past the end: the padding members of the 4-wide loops point at it.
    for (auto* arr : {&qx_, &qy_, &qz_}) arr->assign(n + 1, 0.0f);
    externalForces.items_.assign(n, ParticleForce{});
    memberStart_.assign(1, 0);
    memberCount_.clear();
    memberStart_.reserve(static_cast<std::size_t>(totalClusters) + 1);
    memberParticle_.clear();
    memberRx_.clear();
    memberRy_.clear();
    memberRz_.clear();
    memberMass_.clear();
    for (auto* arr : {&memberRx_, &memberRy_, &memberRz_, &memberMass_}) arr->reserve(static_cast<std::size_t>(totalMembers + 3 * totalClusters));
    memberParticle_.reserve(static_cast<std::size_t>(totalMembers + 3 * totalClusters));
    clusterInvMass_.clear();
    clusterRotation_.clear();
    clusterTurn_.clear();
    surfParticle_.clear();
    faceA_.clear();
    faceB_.clear();
    faceC_.clear();
    faceD_.clear();
    ranges_.clear();
    maxRadius_ = 0.0f;

    int offset = 0, clusterOffset = 0;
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
        for (int i = 0; i < count; ++i) {
            Vec3 rr = bp.particles[static_cast<std::size_t>(i)].restPosition - a->restCenter_;
            auto s = static_cast<std::size_t>(offset + i);
            restX_[s] = rr.x;
            restY_[s] = rr.y;
            restZ_[s] = rr.z;
        }
        for (std::size_t ci = 0; ci < bp.clusters.size(); ++ci) {
            const ShapeCluster& c = bp.clusters[ci];
            float cm = 0.0f;
            Vec3 cc{};
            for (int p : c.particles) {
                if (p < 0 || p >= count) continue;
                float m = mass_[static_cast<std::size_t>(offset + p)];
                cm += m;
                cc += bp.particles[static_cast<std::size_t>(p)].restPosition * m;
            }
            if (cm > 0.0f) cc /= cm;
            for (int p : c.particles) {
                if (p < 0 || p >= count) continue;
                Vec3 rr = bp.particles[static_cast<std::size_t>(p)].restPosition - cc;
                memberParticle_.push_back(offset + p);
                memberRx_.push_back(rr.x);
                memberRy_.push_back(rr.y);
                memberRz_.push_back(rr.z);
                memberMass_.push_back(mass_[static_cast<std::size_t>(offset + p)]);
                invMembership_[static_cast<std::size_t>(offset + p)] += 1.0f;
            }
            memberCount_.push_back(static_cast<int>(memberParticle_.size()) - memberStart_.back());
            // Pad to a multiple of four (weightless copies of the first member) for the 4-wide loops.
            while ((memberParticle_.size() - static_cast<std::size_t>(memberStart_.back())) % 4 != 0) {
                memberParticle_.push_back(total);
                memberRx_.push_back(0.0f);
                memberRy_.push_back(0.0f);
                memberRz_.push_back(0.0f);
                memberMass_.push_back(0.0f);
            }
            memberStart_.push_back(static_cast<int>(memberParticle_.size()));
            clusterInvMass_.push_back(cm > 0.0f ? 1.0f / cm : 0.0f);
            bool keepRot = keep && oldFirstCluster >= 0 && oldFirstCluster + static_cast<int>(ci) < static_cast<int>(oRot.size());
            clusterRotation_.push_back(keepRot ? oRot[static_cast<std::size_t>(oldFirstCluster) + ci] : Quat{});
            clusterTurn_.push_back(keepRot && oldFirstCluster + static_cast<int>(ci) < static_cast<int>(oTurn.size())
                                       ? oTurn[static_cast<std::size_t>(oldFirstCluster) + ci]
                                       : Quat{});
        }
        for (int i = r.begin; i < r.end; ++i) {
            float& k = invMembership_[static_cast<std::size_t>(i)];
            k = k > 0.0f ? 1.0f / k : 0.0f;
        }
        // Each member moves by its share of the cluster's pull: one over the
        // number of clusters it is in; pinned particles and padding not at all.
        memberShare_.resize(memberParticle_.size(), 0.0f);
        for (int c = r.clusterBegin; c < r.clusterEnd; ++c) {
            for (int m = memberStart_[static_cast<std::size_t>(c)]; m < memberStart_[static_cast<std::size_t>(c) + 1]; ++m) {
                int p = memberParticle_[static_cast<std::size_t>(m)];
                memberShare_[static_cast<std::size_t>(m)] =
                    p < total && invMass_[static_cast<std::size_t>(p)] > 0.0f ? invMembership_[static_cast<std::size_t>(p)] : 0.0f;
            }
        }
        // The surface: its particles get slots of their own (the volume's
        // gradient lives there) and its faces name the slots.
        r.surfBegin = r.surfEnd = static_cast<int>(surfParticle_.size());
        r.faceBegin = r.faceEnd = static_cast<int>(faceA_.size());
        if (!bp.surface.empty()) {
            std::vector<int> slot(static_cast<std::size_t>(count), -1);
            auto slotOf = [&](int p) {
                if (slot[static_cast<std::size_t>(p)] < 0) {
                    slot[static_cast<std::size_t>(p)] = static_cast<int>(surfParticle_.size());
                    surfParticle_.push_back(offset + p);
                }
                return slot[static_cast<std::size_t>(p)];
            };
            for (const SurfaceFace& f : bp.surface) {
                if (f.a < 0 || f.b < 0 || f.c < 0 || f.d < 0 || f.a >= count || f.b >= count || f.c >= count || f.d >= count) {
                    continue;
                }
                slotOf(f.a);
                slotOf(f.b);
                slotOf(f.c);
                slotOf(f.d);
                faceA_.push_back(offset + f.a);
                faceB_.push_back(offset + f.b);
                faceC_.push_back(offset + f.c);
                faceD_.push_back(offset + f.d);
            }
            r.surfEnd = static_cast<int>(surfParticle_.size());
            r.faceEnd = static_cast<int>(faceA_.size());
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
    clusterStart_.assign(clusterRotation_.size(), Quat{});
    for (auto* arr : {&sgx_, &sgy_, &sgz_}) arr->assign(n, 0.0f);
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
    for (int c = r.clusterBegin; c < r.clusterEnd; ++c) {
        clusterRotation_[static_cast<std::size_t>(c)] = rot;
        clusterTurn_[static_cast<std::size_t>(c)] = Quat{};
    }
    a.fitRotation_ = rot;
    a.depthPlane_ = (transform().position() + transform().rotation() * (pos + rot * a.restCenter_)).z;
}

void SoftBodySolver::ApplyForces(float dt, const Quat& toLocal) {
    Vec3 g = toLocal * Vec3{Finite(gravity.x), Finite(gravity.y), Finite(gravity.z)};
    for (ActorRange& r : ranges_) {
        if (!r.active) continue;
        SoftBodyActor& a = *r.actor;
        // Velocity changes from impulses, about the current centre of mass.
        Vec3 dv = toLocal * a.pendingVelocityChange_;
        Vec3 dw = toLocal * a.pendingAngularVelocityChange_;
        bool kick = dv.SqrMagnitude() > 0.0f || dw.SqrMagnitude() > 0.0f;
        Vec3 c{};
        if (kick) {
            float m = 0.0f;
            for (int i = r.begin; i < r.end; ++i) {
                auto s = static_cast<std::size_t>(i);
                c += Vec3{px_[s], py_[s], pz_[s]} * mass_[s];
                m += mass_[s];
            }
            if (m > 0.0f) c /= m;
        }
        a.pendingVelocityChange_ = {};
        a.pendingAngularVelocityChange_ = {};
        float M[9];
        QuatToColumns(toLocal, M);
        const ParticleForce* forces = externalForces.items_.data();
        for (int i = r.begin; i < r.end; ++i) {
            auto s = static_cast<std::size_t>(i);
            const float im = invMass_[s];
            if (im == 0.0f) {
                ax_[s] = ay_[s] = az_[s] = 0.0f;
                vx_[s] = vy_[s] = vz_[s] = 0.0f;
                continue;
            }
            float fx = forces[s].x * im, fy = forces[s].y * im, fz = forces[s].z * im;
            // A force that is not a finite number is no force.
            if (!std::isfinite(fx + fy + fz)) fx = fy = fz = 0.0f;
            ax_[s] = g.x + M[0] * fx + M[3] * fy + M[6] * fz;
            ay_[s] = g.y + M[1] * fx + M[4] * fy + M[7] * fz;
            az_[s] = g.z + M[2] * fx + M[5] * fy + M[8] * fz;
            if (kick) {
                Vec3 w = dv + Vec3::Cross(dw, Vec3{px_[s], py_[s], pz_[s]} - c);
                vx_[s] += Finite(w.x);
                vy_[s] += Finite(w.y);
                vz_[s] += Finite(w.z);
            }
        }
    }
    (void)dt;
}

void SoftBodySolver::GatherCandidates(float dt, PhysicsWorld* physics, const Quat& solverRot, const Vec3& solverPos) {
    candidates_.clear();
    candidateIndices_.clear();
    stepReach_ = 0.0f;
    if (physics == nullptr) return;
    // The bodies' box in solver space, grown by how far they may move this step.
    Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    float maxTravel = 0.0f;
    bool any = false;
    for (const ActorRange& r : ranges_) {
        if (!r.active || r.end == r.begin) continue;
        any = true;
        const F4 dt4 = Splat(dt);
        F4 lx = Splat(1e30f), ly = lx, lz = lx, hx = Splat(-1e30f), hy = hx, hz = hx, sp4{};
        int i = r.begin;
        for (; i + 4 <= r.end; i += 4) {
            const F4 x = Load4(&px_[Idx(i)]), y = Load4(&py_[Idx(i)]), z = Load4(&pz_[Idx(i)]);
            lx = Min4(lx, x); ly = Min4(ly, y); lz = Min4(lz, z);
            hx = Max4(hx, x); hy = Max4(hy, y); hz = Max4(hz, z);
            const F4 vx = Load4(&vx_[Idx(i)]), vy = Load4(&vy_[Idx(i)]), vz = Load4(&vz_[Idx(i)]);
            const F4 wx = vx + Load4(&ax_[Idx(i)]) * dt4, wy = vy + Load4(&ay_[Idx(i)]) * dt4, wz = vz + Load4(&az_[Idx(i)]) * dt4;
            sp4 = Max4(sp4, Max4(vx * vx + vy * vy + vz * vz, wx * wx + wy * wy + wz * wz));
        }
        float sp2 = 0.0f;
        for (int l = 0; l < 4; ++l) {
            lo = {Min(lo.x, lx[l]), Min(lo.y, ly[l]), Min(lo.z, lz[l])};
            hi = {Max(hi.x, hx[l]), Max(hi.y, hy[l]), Max(hi.z, hz[l])};
            sp2 = Max(sp2, sp4[l]);
        }
        for (; i < r.end; ++i) {
            auto s = static_cast<std::size_t>(i);
            lo = {Min(lo.x, px_[s]), Min(lo.y, py_[s]), Min(lo.z, pz_[s])};
            hi = {Max(hi.x, px_[s]), Max(hi.y, py_[s]), Max(hi.z, pz_[s])};
            float vx = vx_[s] + ax_[s] * dt, vy = vy_[s] + ay_[s] * dt, vz = vz_[s] + az_[s] * dt;
            sp2 = Max(sp2, Max(vx_[s] * vx_[s] + vy_[s] * vy_[s] + vz_[s] * vz_[s], vx * vx + vy * vy + vz * vz));
        }
        maxTravel = Max(maxTravel, std::sqrt(sp2) * dt);
    }
    if (!any) return;
    stepReach_ = Min(maxTravel, Max(0.0f, Finite(maxSpeed)) * dt);
    float grow = stepReach_ + maxRadius_ + contactMargin + 1e-3f;
    lo -= Vec3{grow, grow, grow};
    hi += Vec3{grow, grow, grow};
    Vec3 centre = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    Vec3 ax = solverRot * Vec3{1, 0, 0}, ay = solverRot * Vec3{0, 1, 0}, az = solverRot * Vec3{0, 0, 1};
    Vec3 wc = solverPos + solverRot * centre;
    Vec3 we{std::fabs(ax.x) * half.x + std::fabs(ay.x) * half.y + std::fabs(az.x) * half.z,
            std::fabs(ax.y) * half.x + std::fabs(ay.y) * half.y + std::fabs(az.y) * half.z,
            std::fabs(ax.z) * half.x + std::fabs(ay.z) * half.y + std::fabs(az.z) * half.z};
    // The colliders' own motion over the step: test the box against both poses.
    Aabb query{wc - we, wc + we};
    physics->QuerySolids(query, candidateIndices_);
    Quat toLocal = solverRot.Inverse();
    // Where the colliders were at the previous step, seen from where the solver
    // object was then: moving the solver object (a jump carries it along its
    // arc) moves the world against the particles, so a ledge in the way sweeps
    // into the body and pushes it like any moving collider. A move too far for
    // one step is a teleport, and sweeps nothing.
    Vec3 lastPos = solverPos;
    Quat lastToLocal = toLocal;
    if (hasLastPose_) {
        const float far = Max(0.0f, Finite(maxSpeed)) * dt + 1e-3f;
        const float turned = 2.0f * std::acos(Min(1.0f, std::fabs(Quat::Dot(lastSolverRot_, solverRot))));
        if ((solverPos - lastSolverPos_).SqrMagnitude() <= far * far && turned < 0.5f) {
            lastPos = lastSolverPos_;
            lastToLocal = lastSolverRot_.Inverse();
        }
    }
    for (int idx : candidateIndices_) {
        const PhysicsWorld::ShapeEntry& e = physics->Shape(idx);
        Candidate c;
        c.index = idx;
        c.kind = static_cast<int>(e.current.kind);
        c.c0 = lastToLocal * (e.previous.center - lastPos);
        c.c1 = toLocal * (e.current.center - solverPos);
        c.r0 = (lastToLocal * e.previous.rotation).Normalized();
        c.r1 = (toLocal * e.current.rotation).Normalized();
        c.c0Own = toLocal * (e.previous.center - solverPos);
        c.r0Own = (toLocal * e.previous.rotation).Normalized();
        if (Quat::Dot(c.r0Own, c.r1) < 0.0f) c.r0Own = {-c.r0Own.x, -c.r0Own.y, -c.r0Own.z, -c.r0Own.w};
        if (Quat::Dot(c.r0, c.r1) < 0.0f) c.r0 = {-c.r0.x, -c.r0.y, -c.r0.z, -c.r0.w};
        c.halfExtents = e.current.halfExtents;
        c.radius = e.current.radius;
        c.halfHeight = e.current.halfHeight;
        c.localAxis = (e.current.rotation.Inverse() * e.current.axis).Normalized();
        c.boundRadius = e.current.kind == ShapeKind::Box ? e.current.halfExtents.Magnitude()
                                                         : e.current.halfHeight + e.current.radius;
        candidates_.push_back(c);
    }
}

void SoftBodySolver::UpdateCandidates(float t0, float t1, float reach) {
    for (Candidate& c : candidates_) {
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
            c.tOwn = (ceOwn - csOwn) - Apply3(c.Mown, c.c);
        }
        c.axis = Apply3(c.R, c.localAxis);
        float ang = 2.0f * std::acos(Min(1.0f, std::fabs(Quat::Dot(rs, re))));
        c.reach = (c.c - cs).Magnitude() + ang * c.boundRadius;
        // Box of the shape at the end of the substep, grown by every reach.
        Vec3 e;
        if (c.kind == static_cast<int>(ShapeKind::Box)) {
            const float* R = c.R;
            e = {std::fabs(R[0]) * c.halfExtents.x + std::fabs(R[3]) * c.halfExtents.y + std::fabs(R[6]) * c.halfExtents.z,
                 std::fabs(R[1]) * c.halfExtents.x + std::fabs(R[4]) * c.halfExtents.y + std::fabs(R[7]) * c.halfExtents.z,
                 std::fabs(R[2]) * c.halfExtents.x + std::fabs(R[5]) * c.halfExtents.y + std::fabs(R[8]) * c.halfExtents.z};
        } else if (c.kind == static_cast<int>(ShapeKind::Capsule)) {
            e = {std::fabs(c.axis.x) * c.halfHeight + c.radius, std::fabs(c.axis.y) * c.halfHeight + c.radius,
                 std::fabs(c.axis.z) * c.halfHeight + c.radius};
        } else {
            e = {c.radius, c.radius, c.radius};
        }
        float g = reach + c.reach + maxRadius_ + contactMargin;
        e += Vec3{g, g, g};
        c.boxMin = c.c - e;
        c.boxMax = c.c + e;
    }
}

void SoftBodySolver::GenerateContacts(float h) {
    contactCount_ = 0;
    const int capacity = static_cast<int>(cParticle_.size());
    for (int ci = 0; ci < static_cast<int>(candidates_.size()); ++ci) {
        const Candidate& c = candidates_[static_cast<std::size_t>(ci)];
        // Each particle's contact feature is found where the collider is at the
        // step's start, where every particle was left outside it: against where
        // it will be, a collider that moves more than its own thickness in a step
        // would put particles in front of it on its far side, and push them through.
        float R0[9];
        QuatToColumns(c.r0, R0);
        const Vec3 c0 = c.c0;
        const Vec3 axis0 = Apply3(R0, c.localAxis);
        for (const ActorRange& r : ranges_) {
            if (!r.active) continue;
            auto consider = [&](int i) {
                auto s = static_cast<std::size_t>(i);
                float x = px_[s], y = py_[s], z = pz_[s];
                if (x < c.boxMin.x || x > c.boxMax.x || y < c.boxMin.y || y > c.boxMax.y || z < c.boxMin.z || z > c.boxMax.z) {
                    return;
                }
                float nx, ny, nz, dist, ptx, pty, ptz;
                float rx = x - c0.x, ry = y - c0.y, rz = z - c0.z;
                if (c.kind == static_cast<int>(ShapeKind::Box)) {
                    const float* R = R0;
                    float lx = R[0] * rx + R[1] * ry + R[2] * rz;
                    float ly = R[3] * rx + R[4] * ry + R[5] * rz;
                    float lz = R[6] * rx + R[7] * ry + R[8] * rz;
                    float hx = c.halfExtents.x, hy = c.halfExtents.y, hz = c.halfExtents.z;
                    float cx = Min(Max(lx, -hx), hx);
                    float cy = Min(Max(ly, -hy), hy);
                    float cz = Min(Max(lz, -hz), hz);
                    float ex = lx - cx, ey = ly - cy, ez = lz - cz;
                    float len2 = ex * ex + ey * ey + ez * ez;
                    float lnx, lny, lnz;
                    if (len2 > 1e-18f) {
                        float len = std::sqrt(len2);
                        dist = len;
                        lnx = ex / len; lny = ey / len; lnz = ez / len;
                    } else {
                        // Inside: out through the nearest face.
                        float gx = hx - std::fabs(lx), gy = hy - std::fabs(ly), gz = hz - std::fabs(lz);
                        lnx = lny = lnz = 0.0f;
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
                        t = Min(Max(t, -c.halfHeight), c.halfHeight);
                        sx += axis0.x * t;
                        sy += axis0.y * t;
                        sz += axis0.z * t;
                    }
                    float ddx = x - sx, ddy = y - sy, ddz = z - sz;
                    float len = std::sqrt(ddx * ddx + ddy * ddy + ddz * ddz);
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
                if (dist >= radius_[s] + contactMargin + stepReach_ + c.reach) return;
                if (contactCount_ == capacity) {
                    ++droppedContacts_;
                    return;
                }
                auto k = static_cast<std::size_t>(contactCount_++);
                cParticle_[k] = i;
                cCandidate_[k] = ci;
                // Kept in the collider's own frame: each substep places the plane
                // where the collider is then.
                const float* R = R0;
                float qx = ptx - c0.x, qy = pty - c0.y, qz = ptz - c0.z;
                cLx_[k] = R[0] * qx + R[1] * qy + R[2] * qz;
                cLy_[k] = R[3] * qx + R[4] * qy + R[5] * qz;
                cLz_[k] = R[6] * qx + R[7] * qy + R[8] * qz;
                cLnx_[k] = R[0] * nx + R[1] * ny + R[2] * nz;
                cLny_[k] = R[3] * nx + R[4] * ny + R[5] * nz;
                cLnz_[k] = R[6] * nx + R[7] * ny + R[8] * nz;
            };
            // Four particles at a time against the collider's box; most miss it.
            const F4 lx = Splat(c.boxMin.x), ly = Splat(c.boxMin.y), lz = Splat(c.boxMin.z);
            const F4 hx = Splat(c.boxMax.x), hy = Splat(c.boxMax.y), hz = Splat(c.boxMax.z);
            int i = r.begin;
            for (; i + 4 <= r.end; i += 4) {
                const F4 x = Load4(&px_[Idx(i)]), y = Load4(&py_[Idx(i)]), z = Load4(&pz_[Idx(i)]);
                const I4 in = (x >= lx) & (x <= hx) & (y >= ly) & (y <= hy) & (z >= lz) & (z <= hz);
                if ((in[0] | in[1] | in[2] | in[3]) == 0) continue;
                for (int l = 0; l < 4; ++l) {
                    if (in[l] != 0) consider(i + l);
                }
            }
            for (; i < r.end; ++i) consider(i);
        }
    }
    (void)h;
}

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

void SoftBodySolver::HoldDepth(const ActorRange& r, const Vec3& n, float offset) {
    // The centre of mass's depth is a linear constraint: its projection moves
    // every particle by the same amount along the plane's normal. Pinned
    // particles stay, and the moving ones carry the whole correction.
    float m = 0.0f, depth = 0.0f;
    for (int i = r.begin; i < r.end; ++i) {
        auto s = Idx(i);
        if (invMass_[s] == 0.0f) continue;
        m += mass_[s];
        depth += mass_[s] * (n.x * qx_[s] + n.y * qy_[s] + n.z * qz_[s]);
    }
    if (!(m > 0.0f)) return;
    const float shift = offset - depth / m;
    if (!std::isfinite(shift)) return;
    const float sx = n.x * shift, sy = n.y * shift, sz = n.z * shift;
    for (int i = r.begin; i < r.end; ++i) {
        auto s = Idx(i);
        if (invMass_[s] == 0.0f) continue;
        qx_[s] += sx;
        qy_[s] += sy;
        qz_[s] += sz;
    }
}

void SoftBodySolver::PlaceContactPlanes() {
    for (int k = 0; k < contactCount_; ++k) {
        auto kk = static_cast<std::size_t>(k);
        const Candidate& c = candidates_[static_cast<std::size_t>(cCandidate_[kk])];
        const float* R = c.R;
        const float lx = cLx_[kk], ly = cLy_[kk], lz = cLz_[kk];
        const float mx = cLnx_[kk], my = cLny_[kk], mz = cLnz_[kk];
        const float nx = R[0] * mx + R[3] * my + R[6] * mz;
        const float ny = R[1] * mx + R[4] * my + R[7] * mz;
        const float nz = R[2] * mx + R[5] * my + R[8] * mz;
        const float px = c.c.x + R[0] * lx + R[3] * ly + R[6] * lz;
        const float py = c.c.y + R[1] * lx + R[4] * ly + R[7] * lz;
        const float pz = c.c.z + R[2] * lx + R[5] * ly + R[8] * lz;
        cNx_[kk] = nx;
        cNy_[kk] = ny;
        cNz_[kk] = nz;
        cPx_[kk] = px;
        cPy_[kk] = py;
        cPz_[kk] = pz;
        cD_[kk] = nx * px + ny * py + nz * pz;
        cLambda_[kk] = 0.0f;
    }
}

void SoftBodySolver::ProjectContacts() {
    for (int k = 0; k < contactCount_; ++k) {
        auto kk = static_cast<std::size_t>(k);
        auto s = static_cast<std::size_t>(cParticle_[kk]);
        if (invMass_[s] == 0.0f) continue;
        float nx = cNx_[kk], ny = cNy_[kk], nz = cNz_[kk];
        float C = nx * qx_[s] + ny * qy_[s] + nz * qz_[s] - cD_[kk] - radius_[s];
        if (C < 0.0f) {
            qx_[s] -= C * nx;
            qy_[s] -= C * ny;
            qz_[s] -= C * nz;
            cLambda_[kk] -= C;
            held_[s] = 1.0f;
        }
    }
}

void SoftBodySolver::ApplyFriction() {
    const float mus = std::fmax(0.0f, Finite(staticFriction));
    const float muk = std::fmax(0.0f, Finite(dynamicFriction));
    for (int k = 0; k < contactCount_; ++k) {
        auto kk = static_cast<std::size_t>(k);
        float lambda = cLambda_[kk];
        if (lambda <= 0.0f) continue;
        auto s = static_cast<std::size_t>(cParticle_[kk]);
        if (invMass_[s] == 0.0f) continue;
        // Grip has a limit: a particle pulled into a collider by more than half
        // its radius in one substep (its body tearing at it from the far side,
        // hundreds of g) slips, instead of hooking the body on that point for ever.
        lambda = std::fmin(lambda, kMaxGrip * radius_[s]);
        const Candidate& c = candidates_[static_cast<std::size_t>(cCandidate_[kk])];
        // Motion of the particle relative to the collider's surface point it touches.
        Vec3 p{cPx_[kk], cPy_[kk], cPz_[kk]};
        Vec3 surf = Apply3(c.Mown, p) + c.tOwn;
        float rx = (qx_[s] - px_[s]) - surf.x;
        float ry = (qy_[s] - py_[s]) - surf.y;
        float rz = (qz_[s] - pz_[s]) - surf.z;
        float nx = cNx_[kk], ny = cNy_[kk], nz = cNz_[kk];
        float dn = rx * nx + ry * ny + rz * nz;
        float tx = rx - dn * nx, ty = ry - dn * ny, tz = rz - dn * nz;
        float lt = std::sqrt(tx * tx + ty * ty + tz * tz);
        if (lt <= 1e-12f) continue;
        float f = lt < mus * lambda ? 1.0f : std::fmin(muk * lambda / lt, 1.0f);
        qx_[s] -= tx * f;
        qy_[s] -= ty * f;
        qz_[s] -= tz * f;
    }
}

float SoftBodySolver::Integrate(float h, float vmax, float finishScale) {
    // v += a h; q = x + v h, four particles at a time; the fastest speed bounds
    // how far any particle can get in this substep. With finishScale > 0 the
    // previous substep is finished in the same pass: v = (q - x) * finishScale, x = q.
    const F4 h4 = Splat(h);
    const F4 fin = Splat(finishScale);
    float maxSp2 = 0.0f;
    for (const ActorRange& r : ranges_) {
        if (!r.active) continue;
        int i = r.begin;
        F4 m4{};
        if (finishScale > 0.0f) {
            for (; i + 4 <= r.end; i += 4) {
                const F4 qx = Load4(&qx_[Idx(i)]), qy = Load4(&qy_[Idx(i)]), qz = Load4(&qz_[Idx(i)]);
                const F4 vx = (qx - Load4(&px_[Idx(i)])) * fin + Load4(&ax_[Idx(i)]) * h4;
                const F4 vy = (qy - Load4(&py_[Idx(i)])) * fin + Load4(&ay_[Idx(i)]) * h4;
                const F4 vz = (qz - Load4(&pz_[Idx(i)])) * fin + Load4(&az_[Idx(i)]) * h4;
                Store4(&px_[Idx(i)], qx);
                Store4(&py_[Idx(i)], qy);
                Store4(&pz_[Idx(i)], qz);
                Store4(&vx_[Idx(i)], vx);
                Store4(&vy_[Idx(i)], vy);
                Store4(&vz_[Idx(i)], vz);
                Store4(&qx_[Idx(i)], qx + vx * h4);
                Store4(&qy_[Idx(i)], qy + vy * h4);
                Store4(&qz_[Idx(i)], qz + vz * h4);
                m4 = Max4(m4, vx * vx + vy * vy + vz * vz);
            }
            for (int t = i; t < r.end; ++t) {
                auto s = Idx(t);
                vx_[s] = (qx_[s] - px_[s]) * finishScale;
                vy_[s] = (qy_[s] - py_[s]) * finishScale;
                vz_[s] = (qz_[s] - pz_[s]) * finishScale;
                px_[s] = qx_[s];
                py_[s] = qy_[s];
                pz_[s] = qz_[s];
            }
        }
        for (; i + 4 <= r.end; i += 4) {
            F4 vx = Load4(&vx_[Idx(i)]) + Load4(&ax_[Idx(i)]) * h4;
            F4 vy = Load4(&vy_[Idx(i)]) + Load4(&ay_[Idx(i)]) * h4;
            F4 vz = Load4(&vz_[Idx(i)]) + Load4(&az_[Idx(i)]) * h4;
            Store4(&vx_[Idx(i)], vx);
            Store4(&vy_[Idx(i)], vy);
            Store4(&vz_[Idx(i)], vz);
            Store4(&qx_[Idx(i)], Load4(&px_[Idx(i)]) + vx * h4);
            Store4(&qy_[Idx(i)], Load4(&py_[Idx(i)]) + vy * h4);
            Store4(&qz_[Idx(i)], Load4(&pz_[Idx(i)]) + vz * h4);
            m4 = Max4(m4, vx * vx + vy * vy + vz * vz);
        }
        maxSp2 = Max(maxSp2, Max(Max(m4[0], m4[1]), Max(m4[2], m4[3])));
        for (; i < r.end; ++i) {
            auto s = Idx(i);
            vx_[s] += ax_[s] * h;
            vy_[s] += ay_[s] * h;
            vz_[s] += az_[s] * h;
            qx_[s] = px_[s] + vx_[s] * h;
            qy_[s] = py_[s] + vy_[s] * h;
            qz_[s] = pz_[s] + vz_[s] * h;
            maxSp2 = Max(maxSp2, vx_[s] * vx_[s] + vy_[s] * vy_[s] + vz_[s] * vz_[s]);
        }
    }
    if (!(maxSp2 <= vmax * vmax)) {
        // Rare: some particle is over the speed limit (or not finite). Clamp it.
        maxSp2 = 0.0f;
        for (const ActorRange& r : ranges_) {
            if (!r.active) continue;
            for (int i = r.begin; i < r.end; ++i) {
                auto s = Idx(i);
                float sp2 = vx_[s] * vx_[s] + vy_[s] * vy_[s] + vz_[s] * vz_[s];
                if (!std::isfinite(sp2)) {
                    vx_[s] = vy_[s] = vz_[s] = 0.0f;
                    sp2 = 0.0f;
                } else if (sp2 > vmax * vmax) {
                    float f = vmax / std::sqrt(sp2);
                    vx_[s] *= f;
                    vy_[s] *= f;
                    vz_[s] *= f;
                    sp2 = vmax * vmax;
                }
                qx_[s] = px_[s] + vx_[s] * h;
                qy_[s] = py_[s] + vy_[s] * h;
                qz_[s] = pz_[s] + vz_[s] * h;
                maxSp2 = Max(maxSp2, sp2);
            }
        }
    }
    substepReach_ = std::sqrt(maxSp2) * h;
    return substepReach_;
}

void SoftBodySolver::ClampSpeeds(const ActorRange& r, float vmax) {
    const F4 limit2 = Splat(vmax * vmax);
    for (int i = r.begin; i < r.end; i += 4) {
        int n = r.end - i < 4 ? r.end - i : 4;
        bool fine = false;
        if (n == 4) {
            const F4 vx = Load4(&vx_[Idx(i)]), vy = Load4(&vy_[Idx(i)]), vz = Load4(&vz_[Idx(i)]);
            const I4 ok = (vx * vx + vy * vy + vz * vz) <= limit2;
            fine = (ok[0] & ok[1] & ok[2] & ok[3]) != 0;
        }
        if (fine) continue;
        for (int l = 0; l < n; ++l) {
            auto s = Idx(i + l);
            float sp2 = vx_[s] * vx_[s] + vy_[s] * vy_[s] + vz_[s] * vz_[s];
            if (!std::isfinite(sp2)) {
                vx_[s] = vy_[s] = vz_[s] = 0.0f;
            } else if (sp2 > vmax * vmax) {
                float f = vmax / std::sqrt(sp2);
                vx_[s] *= f;
                vy_[s] *= f;
                vz_[s] *= f;
            }
        }
    }
}

void SoftBodySolver::UpdateVelocities(float scale, float vmax) {
    // v = (q - x) / h, damped and kept under the speed limit (a collider that
    // jumps through a body must not fling it); x = q.
    const F4 k = Splat(scale);
    const F4 limit2 = Splat(vmax * vmax);
    auto clampOne = [&](std::size_t s) {
        float sp2 = vx_[s] * vx_[s] + vy_[s] * vy_[s] + vz_[s] * vz_[s];
        if (!std::isfinite(sp2)) {
            vx_[s] = vy_[s] = vz_[s] = 0.0f;
        } else if (sp2 > vmax * vmax) {
            float f = vmax / std::sqrt(sp2);
            vx_[s] *= f;
            vy_[s] *= f;
            vz_[s] *= f;
        }
    };
    for (const ActorRange& r : ranges_) {
        if (!r.active) continue;
        int i = r.begin;
        for (; i + 4 <= r.end; i += 4) {
            F4 qx = Load4(&qx_[Idx(i)]), qy = Load4(&qy_[Idx(i)]), qz = Load4(&qz_[Idx(i)]);
            F4 vx = (qx - Load4(&px_[Idx(i)])) * k, vy = (qy - Load4(&py_[Idx(i)])) * k, vz = (qz - Load4(&pz_[Idx(i)])) * k;
            Store4(&vx_[Idx(i)], vx);
            Store4(&vy_[Idx(i)], vy);
            Store4(&vz_[Idx(i)], vz);
            Store4(&px_[Idx(i)], qx);
            Store4(&py_[Idx(i)], qy);
            Store4(&pz_[Idx(i)], qz);
            // Not "> limit": a NaN fails every comparison and must be caught too.
            const I4 ok = (vx * vx + vy * vy + vz * vz) <= limit2;
            if ((ok[0] & ok[1] & ok[2] & ok[3]) == 0) {
                for (int l = 0; l < 4; ++l) clampOne(Idx(i + l));
            }
        }
        for (; i < r.end; ++i) {
            auto s = Idx(i);
            vx_[s] = (qx_[s] - px_[s]) * scale;
            vy_[s] = (qy_[s] - py_[s]) * scale;
            vz_[s] = (qz_[s] - pz_[s]) * scale;
            px_[s] = qx_[s];
            py_[s] = qy_[s];
            pz_[s] = qz_[s];
            clampOne(s);
        }
    }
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
    GatherCandidates(dt, physics, solverRot, solverPos);
    // Contacts are found once a step, against where the colliders will be at
    // its end, with a margin for everything that can move within the step;
    // every substep then re-places their planes and projects against them.
    UpdateCandidates(0.0f, 1.0f, stepReach_);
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
        // Each cluster's rotation starts from where its turn over the previous
        // substep would carry it, so a spinning body's clusters do not lag
        // behind it (a lag would act as a brake on every spin).
        for (std::size_t c = 0; c < clusterRotation_.size(); ++c) {
            clusterStart_[c] = clusterRotation_[c];
            clusterRotation_[c] = (clusterTurn_[c] * clusterRotation_[c]).Normalized();
        }
        for (ActorRange& r : ranges_) r.volumeLambda = 0.0f;
        std::fill(held_.begin(), held_.end(), 0.0f);
        for (int it = 0; it < I; ++it) {
            // Cluster rotations are refined in the first pass of every other
            // substep; in between they follow their extrapolated turn.
            for (ActorRange& r : ranges_) {
                if (!r.active) continue;
                ProjectShapes(r, it == 0 && sub % 2 == 0);
                // The volume once a substep, in its last pass, just before the
                // contacts have the last word: as firm as every pass (within a
                // percent or two) at half the cost.
                if (it == I - 1) ProjectVolume(r);
            }
            ProjectContacts();
        }
        ApplyFriction();
        for (std::size_t c = 0; c < clusterRotation_.size(); ++c) {
            Quat t = clusterRotation_[c] * clusterStart_[c].Conjugate();
            if (t.w < 0.0f) t = {-t.x, -t.y, -t.z, -t.w};
            clusterTurn_[c] = t.Normalized();
        }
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

void SoftBodySolver::DampInternalMotion(const ActorRange& r, float k) {
    // Rigid motion of the body: centre velocity and the spin that best explains
    // the particle velocities (angular momentum over inertia).
    const float* px = px_.data();
    const float* py = py_.data();
    const float* pz = pz_.data();
    float* vx = vx_.data();
    float* vy = vy_.data();
    float* vz = vz_.data();
    const float* wm = mass_.data();
    const int b = r.begin, e = r.end, e4 = b + (e - b) / 4 * 4;
    const float ox = px[b], oy = py[b], oz = pz[b];
    F4 m4{}, cx4{}, cy4{}, cz4{}, vx4{}, vy4{}, vz4{};
    const F4 ox4 = Splat(ox), oy4 = Splat(oy), oz4 = Splat(oz);
    for (int i = b; i < e4; i += 4) {
        F4 w = Load4(wm + i);
        m4 += w;
        cx4 += (Load4(px + i) - ox4) * w;
        cy4 += (Load4(py + i) - oy4) * w;
        cz4 += (Load4(pz + i) - oz4) * w;
        vx4 += Load4(vx + i) * w;
        vy4 += Load4(vy + i) * w;
        vz4 += Load4(vz + i) * w;
    }
    float m = Sum4(m4), sx = Sum4(cx4), sy = Sum4(cy4), sz = Sum4(cz4), svx = Sum4(vx4), svy = Sum4(vy4), svz = Sum4(vz4);
    for (int i = e4; i < e; ++i) {
        float w = wm[i];
        m += w;
        sx += (px[i] - ox) * w;
        sy += (py[i] - oy) * w;
        sz += (pz[i] - oz) * w;
        svx += vx[i] * w;
        svy += vy[i] * w;
        svz += vz[i] * w;
    }
    if (m <= 0.0f) return;
    const float cx = ox + sx / m, cy = oy + sy / m, cz = oz + sz / m;
    const float bvx = svx / m, bvy = svy / m, bvz = svz / m;
    // L = sum w r x v and the inertia tensor, both about the centre.
    const F4 c4x = Splat(cx), c4y = Splat(cy), c4z = Splat(cz);
    F4 lx4{}, ly4{}, lz4{}, ixx4{}, iyy4{}, izz4{}, ixy4{}, ixz4{}, iyz4{};
    for (int i = b; i < e4; i += 4) {
        F4 w = Load4(wm + i);
        F4 rx = Load4(px + i) - c4x, ry = Load4(py + i) - c4y, rz = Load4(pz + i) - c4z;
        F4 ux = Load4(vx + i) * w, uy = Load4(vy + i) * w, uz = Load4(vz + i) * w;
        lx4 += ry * uz - rz * uy;
        ly4 += rz * ux - rx * uz;
        lz4 += rx * uy - ry * ux;
        F4 wx = rx * w, wy = ry * w, wz = rz * w;
        ixx4 += wy * ry + wz * rz;
        iyy4 += wx * rx + wz * rz;
        izz4 += wx * rx + wy * ry;
        ixy4 -= wx * ry;
        ixz4 -= wx * rz;
        iyz4 -= wy * rz;
    }
    float L[3] = {Sum4(lx4), Sum4(ly4), Sum4(lz4)};
    float I[6] = {Sum4(ixx4), Sum4(iyy4), Sum4(izz4), Sum4(ixy4), Sum4(ixz4), Sum4(iyz4)};
    for (int i = e4; i < e; ++i) {
        float w = wm[i];
        float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
        float ux = vx[i] * w, uy = vy[i] * w, uz = vz[i] * w;
        L[0] += ry * uz - rz * uy;
        L[1] += rz * ux - rx * uz;
        L[2] += rx * uy - ry * ux;
        I[0] += w * (ry * ry + rz * rz);
        I[1] += w * (rx * rx + rz * rz);
        I[2] += w * (rx * rx + ry * ry);
        I[3] -= w * rx * ry;
        I[4] -= w * rx * rz;
        I[5] -= w * ry * rz;
    }
    // The centre's own motion adds nothing to L about the centre (sum w r = 0).
    const Vec3 omega = SolveSymmetric3(I, {L[0], L[1], L[2]});
    const F4 k4 = Splat(k), bx = Splat(bvx), by = Splat(bvy), bz = Splat(bvz);
    const F4 wx = Splat(omega.x), wy = Splat(omega.y), wz = Splat(omega.z);
    const float* im = invMass_.data();
    for (int i = b; i < e4; i += 4) {
        F4 rx = Load4(px + i) - c4x, ry = Load4(py + i) - c4y, rz = Load4(pz + i) - c4z;
        F4 kk = k4 * reinterpret_cast<F4>(reinterpret_cast<I4>(Splat(1.0f)) & (Load4(im + i) > Splat(0.0f)));
        F4 ux = Load4(vx + i), uy = Load4(vy + i), uz = Load4(vz + i);
        Store4(vx + i, ux + (bx + wy * rz - wz * ry - ux) * kk);
        Store4(vy + i, uy + (by + wz * rx - wx * rz - uy) * kk);
        Store4(vz + i, uz + (bz + wx * ry - wy * rx - uz) * kk);
    }
    for (int i = e4; i < e; ++i) {
        if (im[i] == 0.0f) continue;
        float rx = px[i] - cx, ry = py[i] - cy, rz = pz[i] - cz;
        vx[i] += (bvx + omega.y * rz - omega.z * ry - vx[i]) * k;
        vy[i] += (bvy + omega.z * rx - omega.x * rz - vy[i]) * k;
        vz[i] += (bvz + omega.x * ry - omega.y * rx - vz[i]) * k;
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
