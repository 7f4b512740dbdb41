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
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event_list.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/softbody/force_mode.h"
#include "engine/softbody/softbody_cluster_layout.h"
#include "engine/softbody/softbody_contact.h"
#include "engine/softbody/softbody_kernels.h"

namespace wobble {

class SoftBodyActor;
class SoftBodySystem;
class PhysicsWorld;
class Collider;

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
    SoftBodySolver() = default;
    // A copy (Instantiate) takes the settings; its actors join it on their own create.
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
    int particleCount() const { return static_cast<int>(px_.size()); }
    Vec3 LocalParticlePosition(int i) const { return {px_[Idx(i)], py_[Idx(i)], pz_[Idx(i)]}; }
    Vec3 LocalParticleVelocity(int i) const { return {vx_[Idx(i)], vy_[Idx(i)], vz_[Idx(i)]}; }
    Vec3 ParticlePosition(int i) const;   // world
    Vec3 ParticleVelocity(int i) const;   // world
    float ParticleMass(int i) const { return mass_[Idx(i)]; }
    float ParticleRadius(int i) const { return radius_[Idx(i)]; }
    // Teleports / sets one particle (world space); for tests and tools.
    void SetParticlePosition(int i, const Vec3& world);
    void SetParticleVelocity(int i, const Vec3& world);

    const std::vector<SoftBodyActor*>& actors() const { return actors_; }

    // The contacts of the latest step (the report's buffer).
    SoftBodyContactReport lastContacts() const { return {contacts_.data(), static_cast<int>(contacts_.size())}; }
    // The collider a contact touches, or null when it is gone.
    Collider* ColliderOf(const SoftBodyContact& c) const;

    // One solver step of dt seconds. The SoftBodySystem calls it; tests may too.
    // physics may be null (no collisions).
    void Step(float dt, PhysicsWorld* physics);

    void OnCreate() override;
    void OnDestroy() override;

    // Contacts that did not fit the contact buffer in the latest step (0 in normal play).
    int droppedContacts() const { return droppedContacts_; }

    // How the shape matching is laid out (for tests and the benchmark): groups
    // of up to eight clusters solved side by side, the clusters in them, and
    // the clusters solved member by member.
    int laneGroupCount() const { return static_cast<int>(clusters_.groups.size()); }
    int laneClusterCount() const;
    int memberClusterCount() const { return static_cast<int>(clusters_.memberClusters.size()); }

    // Used by SoftBodyActor.
    void AddActor(SoftBodyActor& actor);
    void RemoveActor(SoftBodyActor& actor);
    // Drops an actor that is being torn down; the arrays are rebuilt at the next step.
    void ForgetActor(SoftBodyActor& actor);
    // Rebuilds the particle arrays after actors joined, left or changed shape
    // (setup work: it allocates). Particles of unchanged actors keep their state.
    void Relayout();

private:
    friend class SoftBodyActor;
    static std::size_t Idx(int i) { return static_cast<std::size_t>(i); }

    // One actor's slice of the particle and cluster arrays.
    struct ActorRange {
        SoftBodyActor* actor = nullptr;
        int begin = 0, end = 0;                // particles
        int clusterBegin = 0, clusterEnd = 0;  // clusters of the blueprint (slots of clusterHome_)
        int groupBegin = 0, groupEnd = 0;      // lane groups of clusters_
        int memberBegin = 0, memberEnd = 0;    // member clusters of clusters_
        int surfBegin = 0, surfEnd = 0;        // surface particles (slots of surfParticle_)
        int faceBegin = 0, faceEnd = 0;        // blocks of surface faces
        float restVolume = 0.0f;
        bool active = false;                   // stepped this step
        float alpha = 0.0f;                    // shape-matching stiffness per pass
        float targetVolume = 0.0f;             // this step's; 0 keeps none
        float volumeAlpha = 0.0f;              // compliance / h^2
        float volumeLambda = 0.0f;             // the volume constraint's multiplier in this substep
        // How far a particle may be pulled from its place in the body's fitted
        // rest shape and still grip what it touches (see grip_).
        float gripReach = 0.0f;
    };
    // A solid collider near the bodies, in solver space.
    struct Candidate {
        int index = -1;
        int kind = 0;  // ShapeKind
        Vec3 c0{}, c1{};  // centre at the previous and the current physics step
        Quat r0{}, r1{};
        Vec3 halfExtents{};
        float radius = 0.0f, halfHeight = 0.0f;
        Vec3 localAxis{0, 1, 0};
        float boundRadius = 0.0f;
        // At the end of the current substep.
        Vec3 c{};
        float R[9] = {};    // columns: the shape's axes
        Vec3 axis{};        // capsule
        // The collider's own motion, without the solver object's: friction
        // drags with it, so a body carried by its solver object slides over
        // what it touches on the way rather than being held back by it.
        Vec3 c0Own{};
        Quat r0Own{};
        float Mown[9] = {};  // maps a surface point at the end of the substep to its own motion over the substep
        Vec3 tOwn{};
        float reach = 0.0f; // how far its surface may move within the substep
        Vec3 boxMin{}, boxMax{};
    };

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
    std::vector<ActorRange> ranges_;
    SoftBodySystem* system_ = nullptr;

    // Particle state, solver space, structure of arrays.
    std::vector<float> px_, py_, pz_;   // positions
    std::vector<float> vx_, vy_, vz_;   // velocities
    std::vector<float> ax_, ay_, az_;   // this step's acceleration (external + gravity)
    std::vector<float> mass_, invMass_, radius_;
    std::vector<float> invMembership_;  // 1 / number of clusters a particle is in
    std::vector<float> restX_, restY_, restZ_;  // rest position about its actor's rest centre
    // Predicted positions within a substep, four floats a particle (x, y, z,
    // unused) so that a cluster pass moves a whole position with one load and
    // one store; one slot past the particles: the zero particle, for padding.
    std::vector<float> q_;

    // Shape-matching clusters, laid out for the kernels; clusterHome_[c] is
    // where cluster c (counted over the actors' blueprints in order) lives.
    ClusterLayout clusters_;
    std::vector<int> clusterHome_;

    // Surfaces: the particles on them (surface slots), their faces eight to a
    // block, what each face gives each of its corners towards the volume's
    // gradient (softbody_kernels::FaceCornerAt), and which of those each
    // surface slot sums: entries [surfEntryStart_[k], surfEntryStart_[k + 1])
    // of surfEntry_, in the order of the faces.
    std::vector<int> surfParticle_;
    std::vector<FaceBlock> faceBlocks_;
    std::vector<float> faceCorners_;
    std::vector<int> surfEntryStart_;
    std::vector<std::uint32_t> surfEntry_;
    std::vector<float> surfGradient_;  // the volume's gradient at each surface slot, four floats each
    // 1 for a particle that a contact pushed in this substep, else 0: the
    // volume is kept by the particles that are free to move.
    std::vector<float> held_;
    // 1 for a particle within its body's grip reach of its place in the body's
    // shape at the start of the step, else 0: one pulled further out (its
    // body gone on without it, hooked on an edge or a moving bar) slips
    // instead of holding there while the body stretches away from it.
    std::vector<float> grip_;
    // How far each particle is from its place in its body's fitted rest shape
    // at the start of the step: its body may pull it that far back within the
    // step, a move its velocity knows nothing of (a particle held out
    // by a contact and let go as it slips off an edge), so contacts are looked
    // for that much further out.
    std::vector<float> pull_;

    std::vector<Candidate> candidates_;
    std::vector<int> candidateIndices_;

    // Contacts of the current step.
    int contactCount_ = 0;
    std::vector<int> cParticle_, cCandidate_;
    std::vector<float> cNx_, cNy_, cNz_, cD_, cLambda_, cPx_, cPy_, cPz_;  // solver space, this substep
    std::vector<float> cLx_, cLy_, cLz_, cLnx_, cLny_, cLnz_;           // point and normal in the collider's frame
    std::vector<SoftBodyContact> contacts_;  // the report of the last step
    int droppedContacts_ = 0;
    float maxRadius_ = 0.0f;
    bool layoutDirty_ = false;
    float substepReach_ = 0.0f;  // how far the fastest particle travels in the current substep
    float stepReach_ = 0.0f;     // ... and in the whole step
    float pullReach_ = 0.0f;     // the largest of pull_ over the stepped bodies
    // The solver object's pose in the previous step: moved since, it carried
    // its particles with it, so the world's colliders moved against them.
    Vec3 lastSolverPos_{};
    Quat lastSolverRot_{};
    bool hasLastPose_ = false;
};

}  // namespace wobble
