/*
 * Links one soft body, described by a blueprint, to a solver that holds the live particle state.
 * Creation fills an empty blueprint and joins a solver found through the parents; destruction
 * leaves it. Once laid out, the body's particles occupy consecutive solver slots from
 * firstParticle_, and the mass, volume and motion queries read them there. Continuous forces are
 * added straight to the solver's per-particle list, while instantaneous changes collect in the
 * actor's pending fields. Particle arrays are in solver space, so body-level results are turned
 * into world space with the solver's transform.
 */
#include "engine/softbody/softbody_actor.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/softbody/softbody_rotation.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_solver_state.h"

namespace wobble {

// Only the tuning and the blueprint are copied. The solver link, slot indices and pending changes
// are left out, so a copy has to join a solver itself and never shares the source's particles.
SoftBodyActor::SoftBodyActor(const SoftBodyActor& o)
    : Component(o),
      jelly(o.jelly),
      deformationResistance(o.deformationResistance),
      pressure(o.pressure),
      volumeCompliance(o.volumeCompliance),
      blueprint_(o.blueprint_) {}

SoftBodyActor::~SoftBodyActor() {
    // Torn down without OnDestroy (the world is ending): leave without
    // re-laying out, since other objects may already be gone.
    if (solver_ != nullptr) solver_->ForgetActor(*this);
    solver_ = nullptr;
}

void SoftBodyActor::OnCreate() {
    // A blueprint that was set or copied earlier wins; jelly is used only when there are no
    // particles yet.
    if (blueprint_.particles.empty()) blueprint_ = BuildJellyBody(jelly);
    Join();
}

void SoftBodyActor::OnDestroy() { Leave(); }

void SoftBodyActor::SetBlueprint(SoftBodyBlueprint bp) {
    blueprint_ = std::move(bp);
    // Cleared before Relayout, so the solver meets the new particles and the reset flag together.
    placed_ = false;
    if (solver_ != nullptr) solver_->Relayout();
}

// Does nothing when already joined. With no solver among the parents the actor stays detached, and
// queries fall back to the blueprint or the transform.
void SoftBodyActor::Join() {
    if (solver_ != nullptr) return;
    SoftBodySolver* s = gameObject().GetComponentInParent<SoftBodySolver>();
    if (s == nullptr) return;
    solver_ = s;
    s->AddActor(*this);
}

void SoftBodyActor::Leave() {
    if (solver_ == nullptr) return;
    SoftBodySolver* s = solver_;
    // The link is cut before RemoveActor runs, so anything that call asks of the actor already
    // finds it detached.
    solver_ = nullptr;
    s->RemoveActor(*this);
}

// Gives -1 for an index out of range, which includes every index while the table is empty.
int SoftBodyActor::SolverIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(solverIndices_.size())) return -1;
    return solverIndices_[static_cast<std::size_t>(i)];
}

Vec3 SoftBodyActor::ParticlePosition(int i) const {
    int s = SolverIndex(i);
    // Without a slot the rest pose stands in, so i must still be a valid blueprint index.
    if (s < 0) return transform().TransformPoint(blueprint_.particles[static_cast<std::size_t>(i)].restPosition);
    return solver_->ParticlePosition(s);
}

Vec3 SoftBodyActor::ParticleVelocity(int i) const {
    int s = SolverIndex(i);
    return s < 0 ? Vec3{} : solver_->ParticleVelocity(s);
}

float SoftBodyActor::TotalMass() const {
    float m = 0.0f;
    if (solver_ == nullptr) {
        // Zero and negative masses count as nothing: 2, 0 and -1 add up to 2.
        for (const BlueprintParticle& p : blueprint_.particles) m += p.mass > 0.0f ? p.mass : 0.0f;
        return m;
    }
    for (int i = 0; i < particleCount(); ++i) m += solver_->s_->mass[static_cast<std::size_t>(firstParticle_ + i)];
    return m;
}

float SoftBodyActor::Volume() const {
    if (solver_ == nullptr || firstParticle_ < 0) return RestVolume();
    const int n = particleCount();
    // The origin below is read from the first particle, so an empty body has to return here.
    if (n == 0) return 0.0f;
    // Relative to one particle (see EnclosedVolume), without a copy of the positions.
    const auto o = static_cast<std::size_t>(firstParticle_);
    const Vec3 origin{solver_->s_->px[o], solver_->s_->py[o], solver_->s_->pz[o]};
    auto at = [&](int i) {
        auto s = static_cast<std::size_t>(firstParticle_ + i);
        return Vec3{solver_->s_->px[s], solver_->s_->py[s], solver_->s_->pz[s]} - origin;
    };
    double twentyFourTimes = 0.0;
    for (const SurfaceFace& f : blueprint_.surface) {
        if (f.a < 0 || f.b < 0 || f.c < 0 || f.d < 0 || f.a >= n || f.b >= n || f.c >= n || f.d >= n) continue;
        const Vec3 a = at(f.a), b = at(f.b), c = at(f.c), d = at(f.d);
        // Each quad adds 24 times the signed volume between it and the origin: the corner sum is 4
        // centroids, the crossed diagonals are 2 area vectors, and a pyramid takes a third. For a
        // unit cube seen from one corner, the three far faces give 8 each and the near ones 0, so
        // 24 / 24 = 1.
        twentyFourTimes += static_cast<double>(Vec3::Dot(a + b + c + d, Vec3::Cross(c - a, d - b)));
    }
    return static_cast<float>(twentyFourTimes / 24.0);
}

Vec3 SoftBodyActor::CenterOfMass() const {
    if (solver_ == nullptr || firstParticle_ < 0) return transform().position();
    float m = 0.0f;
    Vec3 c{};
    for (int i = 0; i < particleCount(); ++i) {
        auto s = static_cast<std::size_t>(firstParticle_ + i);
        c += Vec3{solver_->s_->px[s], solver_->s_->py[s], solver_->s_->pz[s]} * solver_->s_->mass[s];
        m += solver_->s_->mass[s];
    }
    // Avoids dividing by zero when no particle has mass.
    if (m <= 0.0f) return transform().position();
    return solver_->transform().position() + solver_->transform().rotation() * (c / m);
}

Vec3 SoftBodyActor::LinearVelocity() const {
    if (solver_ == nullptr || firstParticle_ < 0) return {};
    float m = 0.0f;
    Vec3 v{};
    for (int i = 0; i < particleCount(); ++i) {
        auto s = static_cast<std::size_t>(firstParticle_ + i);
        v += Vec3{solver_->s_->vx[s], solver_->s_->vy[s], solver_->s_->vz[s]} * solver_->s_->mass[s];
        m += solver_->s_->mass[s];
    }
    if (m <= 0.0f) return {};
    // Rotation alone is applied, since an offset does not alter a velocity; the solver object's
    // own motion is not added.
    return solver_->transform().rotation() * (v / m);
}

void SoftBodyActor::AddForce(const Vec3& force, ForceMode mode) {
    if (solver_ == nullptr || firstParticle_ < 0) return;
    // One NaN or infinity would otherwise reach every particle of the body.
    if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) return;
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        float m = TotalMass();
        if (mode == ForceMode::Impulse) {
            if (m > 0.0f) pendingVelocityChange_ += force / m;
        } else {
            pendingVelocityChange_ += force;
        }
        return;
    }
    // Force mode spreads the force by mass share (whole-body acceleration F / M);
    // acceleration mode gives each particle m_i * a, the same a for all.
    float scale = 1.0f;
    if (mode == ForceMode::Force) {
        float m = TotalMass();
        if (m <= 0.0f) return;
        // With masses 1 and 3, a force of 12 is scaled by 1/4 and splits into 3 and 9, so both
        // accelerate at 3.
        scale = 1.0f / m;
    }
    for (int i = 0; i < particleCount(); ++i) {
        auto s = static_cast<std::size_t>(firstParticle_ + i);
        float k = solver_->s_->mass[s] * scale;
        ParticleForce& f = solver_->externalForces[static_cast<int>(s)];
        // Added rather than assigned, so several calls before the next solver step sum up. The
        // list is in world space, so the force needs no rotation.
        f.x += force.x * k;
        f.y += force.y * k;
        f.z += force.z * k;
    }
}

void SoftBodyActor::AddTorque(const Vec3& torque, ForceMode mode) {
    if (solver_ == nullptr || firstParticle_ < 0) return;
    if (!std::isfinite(torque.x) || !std::isfinite(torque.y) || !std::isfinite(torque.z)) return;
    const Quat sr = solver_->transform().rotation();
    const Vec3 sp = solver_->transform().position();
    const Vec3 c = CenterOfMass();
    Vec3 alpha = torque;
    // These two modes depend on the body's inertia; the other two take the torque vector directly
    // as an angular acceleration or velocity change.
    if (mode == ForceMode::Force || mode == ForceMode::Impulse) {
        // Symmetric inertia tensor about the center of mass in world axes, ordered xx, yy, zz, xy,
        // xz, yz.
        float I[6] = {};
        for (int i = 0; i < particleCount(); ++i) {
            auto s = static_cast<std::size_t>(firstParticle_ + i);
            Vec3 r = sp + sr * Vec3{solver_->s_->px[s], solver_->s_->py[s], solver_->s_->pz[s]} - c;
            float m = solver_->s_->mass[s];
            I[0] += m * (r.y * r.y + r.z * r.z);
            I[1] += m * (r.x * r.x + r.z * r.z);
            I[2] += m * (r.x * r.x + r.y * r.y);
            I[3] -= m * r.x * r.y;
            I[4] -= m * r.x * r.z;
            I[5] -= m * r.y * r.z;
        }
        alpha = SolveSymmetric3(I, torque);
    }
    if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange) {
        pendingAngularVelocityChange_ += alpha;
        return;
    }
    for (int i = 0; i < particleCount(); ++i) {
        auto s = static_cast<std::size_t>(firstParticle_ + i);
        Vec3 r = sp + sr * Vec3{solver_->s_->px[s], solver_->s_->py[s], solver_->s_->pz[s]} - c;
        // Tangential acceleration times mass: alpha (0,0,2) at r (3,0,0) gives (0,6,0), or (0,3,0)
        // for mass 0.5. As r is measured from the center of mass, these forces cancel out and the
        // body turns without being pushed along.
        Vec3 a = Vec3::Cross(alpha, r) * solver_->s_->mass[s];
        ParticleForce& f = solver_->externalForces[static_cast<int>(s)];
        f.x += a.x;
        f.y += a.y;
        f.z += a.z;
    }
}

WOBBLE_RECORD(JellyBodyParams) {
    r.Field("size", &JellyBodyParams::size);
    r.Field("particleSpacing", &JellyBodyParams::particleSpacing);
    r.Field("particleRadius", &JellyBodyParams::particleRadius);
    r.Field("totalMass", &JellyBodyParams::totalMass);
    r.Field("roundness", &JellyBodyParams::roundness);
    r.Field("clusterSpan", &JellyBodyParams::clusterSpan);
    r.Field("topFraction", &JellyBodyParams::topFraction);
    r.Field("legsFraction", &JellyBodyParams::legsFraction);
}

// Only tuning is registered; the blueprint, solver link and pending changes are not.
WOBBLE_COMPONENT(SoftBodyActor) {
    t.Field("jelly", &SoftBodyActor::jelly);
    t.Field("deformationResistance", &SoftBodyActor::deformationResistance);
    t.Field("pressure", &SoftBodyActor::pressure);
    t.Field("volumeCompliance", &SoftBodyActor::volumeCompliance);
}

}  // namespace wobble
