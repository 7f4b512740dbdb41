#include "engine/softbody/softbody_actor.h"

#include "engine/core/game_object.h"
#include "engine/scene_io/component_registry.h"
#include "engine/softbody/softbody_solver.h"

namespace wobble {

SoftBodyActor::SoftBodyActor(const SoftBodyActor& o)
    : Component(o), jelly(o.jelly), deformationResistance(o.deformationResistance), blueprint_(o.blueprint_) {}

SoftBodyActor::~SoftBodyActor() { Leave(); }

void SoftBodyActor::OnCreate() {
    if (blueprint_.particles.empty()) blueprint_ = BuildJellyBody(jelly);
    Join();
}

void SoftBodyActor::OnDestroy() { Leave(); }

void SoftBodyActor::SetBlueprint(SoftBodyBlueprint bp) {
    blueprint_ = std::move(bp);
    placed_ = false;
    if (solver_ != nullptr) solver_->Relayout();
}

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
    solver_ = nullptr;
    s->RemoveActor(*this);
}

int SoftBodyActor::SolverIndex(int i) const {
    if (i < 0 || i >= static_cast<int>(solverIndices_.size())) return -1;
    return solverIndices_[static_cast<std::size_t>(i)];
}

void SoftBodyActor::AddForce(const Vec3&, ForceMode) {}
void SoftBodyActor::AddTorque(const Vec3&, ForceMode) {}
Vec3 SoftBodyActor::CenterOfMass() const { return transform().position(); }
Vec3 SoftBodyActor::LinearVelocity() const { return {}; }
float SoftBodyActor::TotalMass() const { return 0.0f; }
Vec3 SoftBodyActor::ParticlePosition(int) const { return {}; }
Vec3 SoftBodyActor::ParticleVelocity(int) const { return {}; }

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

WOBBLE_COMPONENT(SoftBodyActor) {
    t.Field("jelly", &SoftBodyActor::jelly);
    t.Field("deformationResistance", &SoftBodyActor::deformationResistance);
}

}  // namespace wobble
