// The soft-body solver's internal state: each actor's slice of the arrays,
// the solid colliders near the bodies, and the particle, cluster, surface and
// contact arrays the stages of a step work on (structure of arrays, solver
// space). Only the solver's own files (engine/softbody/softbody_*.cpp)
// include it; everyone else sees the small face of softbody_solver.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/softbody/softbody_cluster_layout.h"
#include "engine/softbody/softbody_contact.h"
#include "engine/softbody/softbody_kernels.h"
#include "engine/softbody/softbody_solver.h"

namespace wobble {

// One actor's slice of the particle and cluster arrays.
struct SoftBodySolver::ActorRange {
    SoftBodyActor* actor = nullptr;
    int begin = 0, end = 0;                // particles
    int clusterBegin = 0, clusterEnd = 0;  // clusters of the blueprint (slots of State::clusterHome)
    int groupBegin = 0, groupEnd = 0;      // lane groups of State::clusters
    int memberBegin = 0, memberEnd = 0;    // member clusters of State::clusters
    int surfBegin = 0, surfEnd = 0;        // surface particles (slots of State::surfParticle)
    int faceBegin = 0, faceEnd = 0;        // blocks of surface faces
    float restVolume = 0.0f;
    bool active = false;                   // stepped this step
    float alpha = 0.0f;                    // shape-matching stiffness per pass
    float targetVolume = 0.0f;             // this step's; 0 keeps none
    float volumeAlpha = 0.0f;              // compliance / h^2
    float volumeLambda = 0.0f;             // the volume constraint's multiplier in this substep
    // How far a particle may be pulled from its place in the body's fitted
    // rest shape and still grip what it touches (see State::grip).
    float gripReach = 0.0f;
};
// A solid collider near the bodies, in solver space.
struct SoftBodySolver::Candidate {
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

struct SoftBodySolver::State {
    std::vector<ActorRange> ranges;

    // Particle state, solver space, structure of arrays.
    std::vector<float> px, py, pz;   // positions
    std::vector<float> vx, vy, vz;   // velocities
    std::vector<float> ax, ay, az;   // this step's acceleration (external + gravity)
    std::vector<float> mass, invMass, radius;
    std::vector<float> invMembership;  // 1 / number of clusters a particle is in
    std::vector<float> restX, restY, restZ;  // rest position about its actor's rest centre
    // Predicted positions within a substep, four floats a particle (x, y, z,
    // unused) so that a cluster pass moves a whole position with one load and
    // one store; one slot past the particles: the zero particle, for padding.
    std::vector<float> q;

    // Shape-matching clusters, laid out for the kernels; clusterHome[c] is
    // where cluster c (counted over the actors' blueprints in order) lives.
    ClusterLayout clusters;
    std::vector<int> clusterHome;

    // Surfaces: the particles on them (surface slots), their faces eight to a
    // block, what each face gives each of its corners towards the volume's
    // gradient (softbody_kernels::FaceCornerAt), and which of those each
    // surface slot sums: entries [surfEntryStart[k], surfEntryStart[k + 1])
    // of surfEntry, in the order of the faces.
    std::vector<int> surfParticle;
    std::vector<FaceBlock> faceBlocks;
    std::vector<float> faceCorners;
    std::vector<int> surfEntryStart;
    std::vector<std::uint32_t> surfEntry;
    std::vector<float> surfGradient;  // the volume's gradient at each surface slot, four floats each
    // 1 for a particle that a contact pushed in this substep, else 0: the
    // volume is kept by the particles that are free to move.
    std::vector<float> held;
    // 1 for a particle within its body's grip reach of its place in the body's
    // shape at the start of the step, else 0: one pulled further out (its
    // body gone on without it, hooked on an edge or a moving bar) slips
    // instead of holding there while the body stretches away from it.
    std::vector<float> grip;
    // How far each particle is from its place in its body's fitted rest shape
    // at the start of the step: its body may pull it that far back within the
    // step, a move its velocity knows nothing of (a particle held out
    // by a contact and let go as it slips off an edge), so contacts are looked
    // for that much further out.
    std::vector<float> pull;

    std::vector<Candidate> candidates;
    std::vector<int> candidateIndices;

    // Contacts of the current step.
    int contactCount = 0;
    std::vector<int> cParticle, cCandidate;
    std::vector<float> cNx, cNy, cNz, cD, cLambda, cPx, cPy, cPz;  // solver space, this substep
    std::vector<float> cLx, cLy, cLz, cLnx, cLny, cLnz;           // point and normal in the collider's frame
    std::vector<SoftBodyContact> contacts;  // the report of the last step
    int droppedContacts = 0;
    float maxRadius = 0.0f;
    bool layoutDirty = false;
    float substepReach = 0.0f;  // how far the fastest particle travels in the current substep
    float stepReach = 0.0f;     // ... and in the whole step
    float pullReach = 0.0f;     // the largest of pull over the stepped bodies
    // The solver object's pose in the previous step: moved since, it carried
    // its particles with it, so the world's colliders moved against them.
    Vec3 lastSolverPos{};
    Quat lastSolverRot{};
    bool hasLastPose = false;
};

namespace softbody_detail {
inline std::size_t Idx(int i) { return static_cast<std::size_t>(i); }

// The invariants the solver asserts (WOBBLE_ASSERT, on in Debug and
// sanitizer builds), each a whole pass over its arrays:
// every position and velocity a finite number (after each step);
bool ParticlesFinite(const SoftBodySolver::State& s);
// every index the layout holds (cluster members, surface faces and slots,
// cluster homes, actor ranges) names a particle or slot that is there
// (after each Relayout);
bool LayoutInRange(const SoftBodySolver::State& s);
// every contact names a particle and a candidate that are there (after
// contacts are generated).
bool ContactsInRange(const SoftBodySolver::State& s);
}  // namespace softbody_detail

}  // namespace wobble
