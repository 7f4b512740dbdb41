#include "engine/softbody/softbody_solver.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_io/component_registry.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_system.h"

namespace wobble {

struct SoftBodySolver::CandidateCollider {
    int index = -1;
};

void ExternalForceList::Clear() { std::fill(items_.begin(), items_.end(), ParticleForce{}); }

SoftBodySolver::SoftBodySolver(const SoftBodySolver& o)
    : Component(o),
      gravity(o.gravity),
      damping(o.damping),
      substeps(o.substeps),
      iterations(o.iterations),
      staticFriction(o.staticFriction),
      dynamicFriction(o.dynamicFriction),
      contactMargin(o.contactMargin) {}

SoftBodySolver::~SoftBodySolver() {
    if (system_ != nullptr) system_->Unregister(*this);
    for (SoftBodyActor* a : actors_) a->solver_ = nullptr;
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
    Relayout();
}
void SoftBodySolver::Relayout() {}

void SoftBodySolver::Step(float dt, PhysicsWorld*) {
    lastDt_ = dt;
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
}

}  // namespace wobble
