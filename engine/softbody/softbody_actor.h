// SoftBodyActor: one soft body, on a child (or deeper descendant) of the
// object that carries its SoftBodySolver. It owns the rest shape (particles,
// shape-matching clusters, particle groups) and joins the solver when created;
// the solver then keeps this object's transform at the body's centre of mass
// and best-fit rotation after every step (the transform is an output: move
// the solver object to move the body).
//
// Built from its authored jelly parameters unless code gives it a blueprint:
//   actor->SetBlueprint(BuildJellyBody(params));
// Forces are world-space; the game uses ForceMode::Acceleration throughout:
//   actor->AddForce({0, 12, 0}, ForceMode::Acceleration);   // same acceleration for every particle
//   actor->AddTorque(axis * radians, ForceMode::Acceleration);
//   int i = actor->GroupSolverIndex(0, k);                   // group 0's k-th particle -> solver index
//   actor->solver()->externalForces[i] = {0, v, 0, 0};       // replaces this step's share on i
//   actor->deformationResistance = 0.8f;                     // 0 = no shape, 1 = rigid
//   actor->pressure = 1.0f;                                  // keeps its rest volume: squashed, it spreads
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/softbody/force_mode.h"
#include "engine/softbody/softbody_blueprint.h"

namespace wobble {

class SoftBodySolver;

class SoftBodyActor : public Component {
public:
    SoftBodyActor() = default;
    SoftBodyActor(const SoftBodyActor& o);
    SoftBodyActor& operator=(const SoftBodyActor&) = delete;
    ~SoftBodyActor() override;

    // --- authored ---
    JellyBodyParams jelly;               // used at create when no blueprint was given
    float deformationResistance = 0.5f;  // 0..1; read and write at run time
    // The volume the body keeps, as a multiple of its rest volume (the volume
    // its surface encloses at rest), like the gas of a pressure body: squashed
    // it spreads, stretched it thins. 0 keeps no volume. Read and write at run time.
    float pressure = 1.0f;
    // How far the volume gives under load (the constraint's compliance, in
    // volume units per unit of force); 0 holds it exactly.
    float volumeCompliance = 0.0f;

    // --- shape ---
    const SoftBodyBlueprint& blueprint() const { return blueprint_; }
    // Replaces the rest shape; the particles are placed at this object's
    // current pose (relative to the solver) and rejoin the solver at rest.
    void SetBlueprint(SoftBodyBlueprint blueprint);
    int particleCount() const { return blueprint_.particleCount(); }

    // --- groups and the solver map ---
    int groupCount() const { return static_cast<int>(blueprint_.groups.size()); }
    const ParticleGroup& GetGroup(int index) const { return blueprint_.groups[static_cast<std::size_t>(index)]; }
    // Solver index of the actor's particle i (-1 while not in a solver).
    int SolverIndex(int actorParticle) const;
    // Solver index of the k-th particle of group g.
    int GroupSolverIndex(int group, int k) const { return SolverIndex(GetGroup(group).particles[static_cast<std::size_t>(k)]); }
    const std::vector<int>& solverIndices() const { return solverIndices_; }
    SoftBodySolver* solver() const { return solver_; }

    // --- forces (world space), applied in the solver's next step ---
    // Force / Acceleration add into the solver's external-force list, so a
    // direct write to an entry afterwards replaces this step's share on it.
    // Impulse / VelocityChange change the velocity at the start of the next step.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // Torque about the body's centre of mass; radians. Acceleration mode gives
    // every particle the tangential acceleration alpha x r.
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // --- state (world space) ---
    Vec3 CenterOfMass() const;
    Vec3 LinearVelocity() const;
    float TotalMass() const;
    // The volume the body's surface encloses now, and at rest (units^3; 0 without a surface).
    float Volume() const;
    float RestVolume() const { return blueprint_.RestVolume(); }
    Vec3 ParticlePosition(int actorParticle) const;
    Vec3 ParticleVelocity(int actorParticle) const;

    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class SoftBodySolver;
    void Join();
    void Leave();

    SoftBodyBlueprint blueprint_;
    std::vector<int> solverIndices_;
    SoftBodySolver* solver_ = nullptr;
    int firstParticle_ = -1;   // solver index of particle 0 (the actor's particles are contiguous)
    int firstCluster_ = -1;
    Quat fitRotation_{};       // best-fit rotation in solver space, warm start
    Vec3 restCenter_{};        // mass centre of the rest positions
    float depthPlane_ = 0.0f;  // world z the body was placed at (SoftBodySolver::lockDepth)
    Vec3 pendingVelocityChange_{};       // world, from Impulse / VelocityChange
    Vec3 pendingAngularVelocityChange_{};  // world, radians/s
    bool placed_ = false;      // particles placed from the transform since the last SetBlueprint
};

}  // namespace wobble
