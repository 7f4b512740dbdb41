// The soft-body solver's shape-matching clusters, laid out for its kernels.
// Bodies of many small clusters (the player's jelly: one per lattice cell)
// have them coloured so that clusters of one colour share no particle, and
// eight of a colour are solved side by side in lanes (a lane group); bodies
// of a few large clusters are solved member by member, eight members at a
// time (member clusters). SoftBodySolver::Relayout builds it:
//
//   ClusterLayout layout;
//   layout.Reset(zeroParticle);
//   ActorClusters placed = layout.AddActor(clusters);   // one actor's clusters, in solver indices
//   layout.SetRotation(placed.home[k], rot, turn);       // a warm start carried over a re-layout
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/quat.h"

namespace wobble {

constexpr int kClusterLanes = 8;
// The most members a cluster solved in lanes may have (the kernels keep its
// members' positions in registers and on the stack between their two loops).
constexpr int kMaxLaneSlots = 32;

// One slot of a lane group: the slot's member of each of the group's eight
// clusters. A cluster with fewer members than its group's slots (and a lane
// without a cluster) points its spare slots at the zero particle, weightless.
// Particles are named by where they start in the predicted positions (four
// floats each): at = 4 * solver index.
struct alignas(32) ClusterSlot {
    std::uint32_t at[kClusterLanes];
    float mass[kClusterLanes];
    float share[kClusterLanes];  // 1 / clusters the particle is in (0: pinned, padding)
    float rx[kClusterLanes], ry[kClusterLanes], rz[kClusterLanes];  // rest offset from the cluster's rest centre
    // The rest offset turned by the cluster's rotation in this substep, set by
    // the substep's first pass (which finds the rotation) for the later ones.
    float gx[kClusterLanes], gy[kClusterLanes], gz[kClusterLanes];
};

// Eight clusters that share no particle, each in its lane.
struct alignas(32) ClusterGroup {
    float invMass[kClusterLanes];  // 0 in a lane without a cluster
    float rot[4][kClusterLanes];   // x, y, z, w: warm start of the polar decomposition
    float turn[4][kClusterLanes];  // its change over the last substep
    int slotBegin = 0, slotCount = 0;
    int lanes = 0;                 // lanes with a cluster (the first ones)
};

// A large cluster, solved member by member: members [begin, end) of the
// member arrays, padded to a multiple of eight with weightless members at the
// zero particle.
struct MemberCluster {
    int begin = 0, end = 0;
    int count = 0;  // real members
    float invMass = 0.0f;
    Quat rot{};
    Quat turn{};
    float R[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

// What a shape-matching pass does besides pulling members to their goals:
// the first pass of a substep carries each rotation on by its last turn (and
// every other substep refines it against the members); later passes keep it.
enum class ShapePass { Refine, Turn, Recentre };

// The member arrays of the member clusters, for the kernels.
struct MemberArrays {
    const std::uint32_t* at;  // 4 * solver index
    const float* mass;
    const float* share;
    const float* rx;
    const float* ry;
    const float* rz;
};

// One cluster as Relayout hands it over: solver indices and rest offsets.
struct ClusterSource {
    std::vector<int> particles;  // distinct solver indices
    std::vector<float> rx, ry, rz, mass, share;
    float invMass = 0.0f;
};

// Where one actor's clusters went. home[k] names the k-th source cluster's
// place (see ClusterLayout::rotation), or -1 for a cluster of fewer than two
// members, which has no shape to keep and is left out.
struct ActorClusters {
    int groupBegin = 0, groupEnd = 0;
    int memberBegin = 0, memberEnd = 0;  // member clusters
    std::vector<int> home;
};

class ClusterLayout {
public:
    // Empties the layout; zeroParticle is the solver's slot past its particles
    // that padding reads and writes: it stays zero (a weightless member's
    // goal is where it already is).
    void Reset(int zeroParticle);
    // Lays out one actor's clusters, in lanes or member by member, whichever
    // costs less for their sizes and overlaps.
    ActorClusters AddActor(const std::vector<ClusterSource>& clusters);

    int zeroParticle() const { return zero_; }
    // The rotation and turn of the cluster at a home (lanes are written back by the caller).
    Quat rotation(int home) const;
    Quat turn(int home) const;
    void SetRotation(int home, const Quat& rot, const Quat& turn);

    std::vector<ClusterGroup> groups;
    std::vector<ClusterSlot> slots;
    std::vector<MemberCluster> memberClusters;
    std::vector<std::uint32_t> memberAt;  // 4 * solver index
    std::vector<float> memberMass, memberShare, memberRx, memberRy, memberRz;
    MemberArrays members() const {
        return {memberAt.data(), memberMass.data(), memberShare.data(), memberRx.data(), memberRy.data(), memberRz.data()};
    }

private:
    void AddLanes(const std::vector<ClusterSource>& clusters, const std::vector<std::vector<int>>& lanes, ActorClusters& out);
    void AddMembers(const std::vector<ClusterSource>& clusters, ActorClusters& out);
    int zero_ = 0;
};

// Homes: lane g * 8 + l of the lane groups, or -2 - m for member cluster m.
inline bool IsLaneHome(int home) { return home >= 0; }
inline int MemberHome(int m) { return -2 - m; }

}  // namespace wobble
