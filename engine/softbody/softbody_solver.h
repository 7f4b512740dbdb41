// SoftBodySolver: the component on the solver object that simulates the
// particles of every SoftBodyActor below it. Particles live in this object's
// local space (its position and rotation; scale is ignored), so moving or
// reparenting the solver object carries every body with it. The scene's
// SoftBodySystem steps it once per physics step.
//
// One step of dt: external forces and gravity; contacts found once against
// every live solid collider near the bodies (triggers are ignored), with a
// margin for all the step's motion; then `substeps` substeps, each predicting
// positions (and, with lockDepth, holding each body's centre on its plane),
// placing the contact planes where their (possibly moving) colliders are,
// projecting `iterations` passes of shape matching and the contact planes
// (each body's volume in the last pass), and applying friction against the
// colliders' own motion (a particle pulled far from its place in its body's
// shape slips, and contacts are looked for as far out as its body may pull
// it back). At the end: wobble damping, actor poses updated, external forces
// cleared, and CollisionEvent raised once with the step's contacts measured
// at the final positions. Each stage has its file (softbody_prediction,
// _contacts, _shape_matching, _volume, _friction); the shape matching and the
// volume's faces run in SIMD lanes (softbody_kernels.h).
//
//   auto* solver = obj->GetComponent<SoftBodySolver>();
//   solver->gravity = {0, 0, 0};                     // read and write at run time
//   solver->damping = 0.75f;                         // fraction of velocity lost per second
//   solver->externalForces[i] = {0, v, 0, 0};        // i: a solver particle index
//   solver->CollisionEvent.Subscribe(this, &Me::OnContacts);
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_list.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/softbody/force_mode.h"
#include "engine/softbody/softbody_contact.h"

namespace wobble {

class SoftBodyActor;
class SoftBodySystem;
class PhysicsWorld;
class Collider;
enum class ShapePass;  // softbody_cluster_layout.h

// The solver's per-particle external-force list (world-space forces). Entries
// are set directly or accumulated by SoftBodyActor::AddForce / AddTorque; the
// solver applies them in its next step and then sets them all to zero.
class ExternalForceList {
public:
    ParticleForce& operator[](int i) { return items_[static_cast<std::size_t>(i)]; }
    const ParticleForce& operator[](int i) const { return items_[static_cast<std::size_t>(i)]; }
    int size() const { return static_cast<int>(items_.size()); }
    void Clear();

private:
    friend class SoftBodySolver;
    std::vector<ParticleForce> items_;
};

class SoftBodySolver : public Component {
public:
    // A copy (Instantiate) takes the settings; its actors join it on their own create.
    SoftBodySolver();
    SoftBodySolver(const SoftBodySolver& o);
    SoftBodySolver& operator=(const SoftBodySolver&) = delete;
    ~SoftBodySolver() override;

    // --- settings (authored; read and write at run time) ---
    Vec3 gravity{0.0f, -9.81f, 0.0f};  // world units / s^2, world space
    float damping = 0.1f;             // fraction of velocity lost per second, 0..1
    // Rate (1/s) at which each particle's velocity relative to its body's rigid
    // motion (centre velocity plus spin) dies away: calms wobble and bounce
    // without slowing the body's travel or roll. 0 = none.
    float internalDamping = 60.0f;
    int substeps = 4;
    int iterations = 2;                // constraint passes per substep
    float staticFriction = 0.8f;
    float dynamicFriction = 0.6f;
    float contactMargin = 0.02f;       // extra gap within which contacts are reported, units
    float maxSpeed = 100.0f;           // particle speed limit, units/s (a guard against blow-ups)
    // Keeps each body's centre of mass at the world depth (z) it was placed
    // at, for side-on worlds: a push or a roll with some depth in it cannot
    // carry a body off the course sideways. The body still bulges and turns in depth.
    bool lockDepth = false;

    // Raised once at the end of every step with that step's contacts (maybe none).
    EventList<SoftBodySolver&, const SoftBodyContactReport&> CollisionEvent;

    ExternalForceList externalForces;

    // --- particles (solver indices; see SoftBodyActor for an actor's map) ---
    int particleCount() const;
    Vec3 LocalParticlePosition(int i) const;  // solver space
    Vec3 LocalParticleVelocity(int i) const;  // solver space
    Vec3 ParticlePosition(int i) const;   // world
    Vec3 ParticleVelocity(int i) const;   // world
    float ParticleMass(int i) const;
    float ParticleRadius(int i) const;
    // Teleports / sets one particle (world space); for tests and tools.
    void SetParticlePosition(int i, const Vec3& world);
    void SetParticleVelocity(int i, const Vec3& world);

    const std::vector<SoftBodyActor*>& actors() const { return actors_; }

    // The contacts of the latest step (the report's buffer).
    SoftBodyContactReport lastContacts() const;
    // The collider a contact touches, or null when it is gone.
    Collider* ColliderOf(const SoftBodyContact& c) const;

    // One solver step of dt seconds. The SoftBodySystem calls it; tests may too.
    // physics may be null (no collisions).
    void Step(float dt, PhysicsWorld* physics);

    void OnCreate() override;
    void OnDestroy() override;

    // Contacts that did not fit the contact buffer in the latest step (0 in normal play).
    int droppedContacts() const;

    // How the shape matching is laid out (for tests and the benchmark): groups
    // of up to eight clusters solved side by side, the clusters in them, and
    // the clusters solved member by member.
    int laneGroupCount() const;
    int laneClusterCount() const;
    int memberClusterCount() const;

    // Used by SoftBodyActor.
    void AddActor(SoftBodyActor& actor);
    void RemoveActor(SoftBodyActor& actor);
    // Drops an actor that is being torn down; the arrays are rebuilt at the next step.
    void ForgetActor(SoftBodyActor& actor);
    // Rebuilds the particle arrays after actors joined, left or changed shape
    // (setup work: it allocates). Particles of unchanged actors keep their state.
    void Relayout();

    // Internal, opaque here: the solver's arrays and its per-step working
    // state, defined in softbody_solver_state.h, which only the solver's own
    // files include.
    struct ActorRange;
    struct Candidate;
    struct State;

private:
    friend class SoftBodyActor;

    void Place(ActorRange& r);
    void ApplyForces(float dt, const Quat& toLocal);
    void GatherCandidates(float dt, PhysicsWorld* physics, const Quat& solverRot, const Vec3& solverPos);
    void UpdateCandidates(float t0, float t1, float reach);
    float Integrate(float h, float vmax, float finishScale);
    void UpdateVelocities(float scale, float vmax);
    // One particle's substep finished: v = (q - x) * scale, x = q.
    void MoveToPredicted(std::size_t s, float scale);
    void ClampSpeeds(const ActorRange& r, float vmax);
    void GenerateContacts(float h);
    void ProjectShapes(const ActorRange& r, ShapePass pass);
    void ProjectVolume(ActorRange& r);
    void HoldDepth(const ActorRange& r, const Vec3& normal, float offset);
    void PlaceContactPlanes();
    void ProjectContacts();
    void ApplyFriction();
    void DampInternalMotion(const ActorRange& r, float k);
    // How far each of a body's particles is from its place in the body's
    // fitted rest shape (pull_, at most `far`), and so which may grip (grip_).
    void UpdateGrip(const ActorRange& r, float far);
    void FinishStep(const Quat& solverRot, const Vec3& solverPos);

    std::vector<SoftBodyActor*> actors_;
    SoftBodySystem* system_ = nullptr;
    std::unique_ptr<State> s_;
};

}  // namespace wobble
