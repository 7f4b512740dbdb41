/*
 * Packs the clusters of one body after another into flat arrays that can be worked through eight
 * at a time. AddActor colours a body's clusters, gathers them into groups of up to eight, weighs
 * the cost of that against a plain member list, and passes the whole body to either AddLanes or
 * AddMembers. Both append to arrays shared by all bodies, so ranges handed out earlier stay good
 * until Reset. Reset has to come first, since padding points at the particle it names. The home
 * numbers returned are the keys by which rotations are read and written afterwards.
 */
#include "engine/softbody/softbody_cluster_layout.h"

#include <algorithm>

namespace wobble {

namespace {

// Rough costs in eight-wide steps, to choose between the two layouts: a lane
// group costs a step per slot plus its rotation work; a member cluster a step
// per eight members plus its sums across lanes and its scalar rotation work.
constexpr int kGroupOverhead = 4;
constexpr int kMemberClusterOverhead = 6;
// Colours a particle's clusters may take (one bit each); a body whose clusters
// overlap more than this, or has a cluster too large for lanes, is solved
// member by member.
constexpr int kMaxColours = 64;

// Start of a particle in an array of four floats each: particle 5 starts at float 20.
std::uint32_t Offset(int particle) { return 4u * static_cast<std::uint32_t>(particle); }

}  // namespace

// Every home and range handed out before this call indexes the emptied arrays, so rotations to be
// carried over must be read out first.
void ClusterLayout::Reset(int zeroParticle) {
    zero_ = zeroParticle;
    groups.clear();
    slots.clear();
    memberClusters.clear();
    memberAt.clear();
    memberMass.clear();
    memberShare.clear();
    memberRx.clear();
    memberRy.clear();
    memberRz.clear();
}

// Works in four steps: colour, cut into groups, merge the part-filled groups, compare costs. A
// body is never split between the two layouts, so at most one of the two returned ranges is
// non-empty.
ActorClusters ClusterLayout::AddActor(const std::vector<ClusterSource>& clusters) {
    ActorClusters out;
    // Both ranges start out empty at the current ends; AddLanes or AddMembers then moves the end
    // of its own range only.
    out.groupBegin = out.groupEnd = static_cast<int>(groups.size());
    out.memberBegin = out.memberEnd = static_cast<int>(memberClusters.size());
    out.home.assign(clusters.size(), -1);

    // First-fit colouring: a cluster takes the lowest colour that none of the
    // clusters sharing one of its particles has taken.
    int lo = 0, hi = -1;
    for (const ClusterSource& c : clusters) {
        for (int p : c.particles) {
            if (hi < lo) lo = hi = p;
            lo = std::min(lo, p);
            hi = std::max(hi, p);
        }
    }
    // One mask per solver index between the lowest and highest used, so its size follows the
    // body's span and not the solver's: indices 100 to 349 need 250 entries. With no particles at
    // all, hi stays below lo and the table is empty.
    std::vector<std::uint64_t> taken(hi >= lo ? static_cast<std::size_t>(hi - lo + 1) : 0, 0);
    std::vector<int> colour(clusters.size(), -1);
    bool colourable = true;
    int colours = 0;
    for (std::size_t k = 0; k < clusters.size() && colourable; ++k) {
        // Keeps colour -1, so the gathering by colour below passes it over and its home stays -1.
        if (clusters[k].particles.size() < 2) continue;
        if (clusters[k].particles.size() > static_cast<std::size_t>(kMaxLaneSlots)) {
            colourable = false;
            break;
        }
        std::uint64_t used = 0;
        for (int p : clusters[k].particles) used |= taken[static_cast<std::size_t>(p - lo)];
        // Has to be tested before the search for a free bit, which would otherwise run past bit 63
        // and shift by the full width of the mask, which is undefined.
        if (used == ~std::uint64_t{0}) {
            colourable = false;
            break;
        }
        // Finds the lowest clear bit: with colours 0, 1 and 3 taken (binary 1011) the cluster gets
        // colour 2.
        int c = 0;
        while ((used >> c) & 1u) ++c;
        colour[k] = c;
        colours = std::max(colours, c + 1);
        for (int p : clusters[k].particles) taken[static_cast<std::size_t>(p - lo)] |= std::uint64_t{1} << c;
    }
    static_assert(kMaxColours == 64, "one bit of a 64-bit mask per colour");

    // Groups of eight: the clusters of each colour in turn, the larger first
    // so that groups of small clusters need fewer slots.
    std::vector<std::vector<int>> lanes;
    if (colourable) {
        for (int c = 0; c < colours; ++c) {
            std::vector<int> members;
            for (std::size_t k = 0; k < clusters.size(); ++k) {
                if (colour[k] == c) members.push_back(static_cast<int>(k));
            }
            std::stable_sort(members.begin(), members.end(), [&](int x, int y) {
                return clusters[static_cast<std::size_t>(x)].particles.size() > clusters[static_cast<std::size_t>(y)].particles.size();
            });
            // Cuts a colour into runs of eight: 19 clusters give groups of 8, 8 and 3. Only the
            // last run can be short, which is what bounds the number of part-filled groups by the
            // number of colours.
            for (std::size_t first = 0; first < members.size(); first += kClusterLanes) {
                const std::size_t last = std::min(members.size(), first + kClusterLanes);
                lanes.emplace_back(members.begin() + static_cast<std::ptrdiff_t>(first), members.begin() + static_cast<std::ptrdiff_t>(last));
            }
        }
        // Each colour's last group is seldom full. A cluster of a later one
        // moves into an earlier one that has room and shares none of its
        // particles, so fewer groups do the same work (clusters of one group
        // still share no particle; only the order the groups go in changes).
        // There is at most one such group per colour: a bit each per particle
        // says which of them use it.
        std::vector<std::size_t> partial;
        for (std::size_t g = 0; g < lanes.size(); ++g) {
            if (lanes[g].size() < static_cast<std::size_t>(kClusterLanes)) partial.push_back(g);
        }
        // Bit j here stands for the j-th part-filled group, not for a colour as in the table
        // above. There are at most 64 colours, so 64 bits are enough.
        std::vector<std::uint64_t> usedBy(taken.size(), 0);
        for (std::size_t j = 0; j < partial.size(); ++j) {
            for (int k : lanes[partial[j]]) {
                for (int p : clusters[static_cast<std::size_t>(k)].particles) usedBy[static_cast<std::size_t>(p - lo)] |= std::uint64_t{1} << j;
            }
        }
        // Fills earlier groups from later ones. If nothing clashes, groups of 5, 4 and 2 become 8,
        // 1 and 2, then 8, 3 and 0, which saves one group.
        for (std::size_t j = 0; j < partial.size(); ++j) {
            std::vector<int>& into = lanes[partial[j]];
            for (std::size_t i = j + 1; i < partial.size() && into.size() < static_cast<std::size_t>(kClusterLanes); ++i) {
                std::vector<int>& from = lanes[partial[i]];
                for (std::size_t m = 0; m < from.size() && into.size() < static_cast<std::size_t>(kClusterLanes);) {
                    const std::vector<int>& ps = clusters[static_cast<std::size_t>(from[m])].particles;
                    bool clash = false;
                    for (int p : ps) clash = clash || ((usedBy[static_cast<std::size_t>(p - lo)] >> j) & 1u) != 0;
                    // Only a cluster that stays behind advances m; after a move, the erase has
                    // already brought the next one to position m.
                    if (clash) {
                        ++m;
                        continue;
                    }
                    for (int p : ps) {
                        std::uint64_t& bits = usedBy[static_cast<std::size_t>(p - lo)];
                        // The particle now counts as used by group j and no longer by group i.
                        // Clearing bit i is right because no other cluster left in group i can
                        // hold this particle.
                        bits = (bits | std::uint64_t{1} << j) & ~(std::uint64_t{1} << i);
                    }
                    into.push_back(from[m]);
                    from.erase(from.begin() + static_cast<std::ptrdiff_t>(m));
                }
            }
        }
        // Emptied groups must go before the costs are added up, as that reads the front cluster of
        // each group.
        lanes.erase(std::remove_if(lanes.begin(), lanes.end(), [](const std::vector<int>& g) { return g.empty(); }), lanes.end());
        for (std::vector<int>& g : lanes) {
            // Moved clusters were appended at the back, perhaps behind smaller ones. Sorting again
            // puts the largest in front, where the cost estimate looks for the slot count.
            std::stable_sort(g.begin(), g.end(), [&](int x, int y) {
                return clusters[static_cast<std::size_t>(x)].particles.size() > clusters[static_cast<std::size_t>(y)].particles.size();
            });
        }
    }
    int laneCost = 0, memberCost = 0;
    for (const std::vector<int>& g : lanes) {
        // A group costs as many slots as its largest cluster has members, however few lanes are
        // filled.
        laneCost += static_cast<int>(clusters[static_cast<std::size_t>(g.front())].particles.size()) + kGroupOverhead;
    }
    for (const ClusterSource& c : clusters) {
        if (c.particles.size() < 2) continue;
        memberCost += (static_cast<int>(c.particles.size()) + kClusterLanes - 1) / kClusterLanes + kMemberClusterOverhead;
    }
    // With clusters of 8 members, one alone costs 8 + 4 = 12 steps in lanes against 1 + 6 = 7 by
    // members, so it goes by members. Two in one group still cost 12 against 14 and go in lanes.
    // When no cluster has two members there are no lanes, and AddMembers then adds nothing.
    if (colourable && !lanes.empty() && laneCost <= memberCost) {
        AddLanes(clusters, lanes, out);
    } else {
        AddMembers(clusters, out);
    }
    return out;
}

// Transposes each group: slot m holds the m-th member of all its clusters side by side. The mass,
// share and rest offset arrays of a source are read without a check, so each needs an entry per
// particle.
void ClusterLayout::AddLanes(const std::vector<ClusterSource>& clusters, const std::vector<std::vector<int>>& lanes,
                             ActorClusters& out) {
    for (const std::vector<int>& members : lanes) {
        ClusterGroup g{};
        g.lanes = static_cast<int>(members.size());
        g.slotBegin = static_cast<int>(slots.size());
        for (int k : members) g.slotCount = std::max(g.slotCount, static_cast<int>(clusters[static_cast<std::size_t>(k)].particles.size()));
        // The other components are already zero, so every lane starts with the identity rotation,
        // including lanes that get no cluster.
        for (int l = 0; l < kClusterLanes; ++l) {
            g.rot[3][l] = 1.0f;
            g.turn[3][l] = 1.0f;
        }
        slots.resize(slots.size() + static_cast<std::size_t>(g.slotCount));
        for (int k = 0; k < g.slotCount; ++k) {
            ClusterSlot& s = slots[static_cast<std::size_t>(g.slotBegin + k)];
            // Fills all eight lanes with padding first; the copy below overwrites just the real
            // members. In a group of sizes 8 and 6, lane 1 keeps padding in slots 6 and 7, and
            // lanes 2 to 7 keep it throughout.
            for (int l = 0; l < kClusterLanes; ++l) {
                s.at[l] = Offset(zero_);
                s.mass[l] = s.share[l] = s.rx[l] = s.ry[l] = s.rz[l] = s.gx[l] = s.gy[l] = s.gz[l] = 0.0f;
            }
        }
        const int index = static_cast<int>(groups.size());
        for (int l = 0; l < g.lanes; ++l) {
            const int k = members[static_cast<std::size_t>(l)];
            const ClusterSource& src = clusters[static_cast<std::size_t>(k)];
            g.invMass[l] = src.invMass;
            for (std::size_t m = 0; m < src.particles.size(); ++m) {
                ClusterSlot& s = slots[static_cast<std::size_t>(g.slotBegin) + m];
                s.at[l] = Offset(src.particles[m]);
                s.mass[l] = src.mass[m];
                s.share[l] = src.share[m];
                s.rx[l] = src.rx[m];
                s.ry[l] = src.ry[m];
                s.rz[l] = src.rz[m];
                // The turned offset starts equal to the rest offset, which matches the identity
                // rotation set above.
                s.gx[l] = src.rx[m];
                s.gy[l] = src.ry[m];
                s.gz[l] = src.rz[m];
            }
            // Group and lane in one number: group 3, lane 5 is home 29, and 29 / 8 and 29 % 8 give
            // them back.
            out.home[static_cast<std::size_t>(k)] = index * kClusterLanes + l;
        }
        groups.push_back(g);
    }
    out.groupEnd = static_cast<int>(groups.size());
}

// Appends each cluster as one contiguous run in the six parallel member arrays, which must always
// grow together.
void ClusterLayout::AddMembers(const std::vector<ClusterSource>& clusters, ActorClusters& out) {
    for (std::size_t k = 0; k < clusters.size(); ++k) {
        const ClusterSource& src = clusters[k];
        if (src.particles.size() < 2) continue;
        MemberCluster c;
        c.begin = static_cast<int>(memberAt.size());
        c.count = static_cast<int>(src.particles.size());
        c.invMass = src.invMass;
        for (std::size_t m = 0; m < src.particles.size(); ++m) {
            memberAt.push_back(Offset(src.particles[m]));
            memberMass.push_back(src.mass[m]);
            memberShare.push_back(src.share[m]);
            memberRx.push_back(src.rx[m]);
            memberRy.push_back(src.ry[m]);
            memberRz.push_back(src.rz[m]);
        }
        // Pads to whole blocks of eight: 10 real members get 6 weightless ones, so end is begin +
        // 16 while count stays 10. As every run is padded, each begins at a multiple of eight.
        while ((memberAt.size() - static_cast<std::size_t>(c.begin)) % kClusterLanes != 0) {
            memberAt.push_back(Offset(zero_));
            memberMass.push_back(0.0f);
            memberShare.push_back(0.0f);
            memberRx.push_back(0.0f);
            memberRy.push_back(0.0f);
            memberRz.push_back(0.0f);
        }
        c.end = static_cast<int>(memberAt.size());
        // Taken before the push, so the current size is the index the cluster is about to get.
        // Member cluster 0 has home -2 and cluster 3 has -5, leaving -1 free to mean no home.
        out.home[k] = MemberHome(static_cast<int>(memberClusters.size()));
        memberClusters.push_back(c);
    }
    out.memberEnd = static_cast<int>(memberClusters.size());
}

namespace {

// The arrays are stored component first, lane second, so one lane's quaternion is gathered from
// four rows.
Quat LaneQuat(const float (&q)[4][kClusterLanes], int l) { return {q[0][l], q[1][l], q[2][l], q[3][l]}; }

void SetLaneQuat(float (&q)[4][kClusterLanes], int l, const Quat& v) {
    q[0][l] = v.x;
    q[1][l] = v.y;
    q[2][l] = v.z;
    q[3][l] = v.w;
}

}  // namespace

// Lane homes are zero or above and member homes -2 or below; home -1 falls through to a default
// Quat. A home is not checked against the array sizes, so it must come from the present layout.
Quat ClusterLayout::rotation(int home) const {
    if (IsLaneHome(home)) return LaneQuat(groups[static_cast<std::size_t>(home / kClusterLanes)].rot, home % kClusterLanes);
    if (home <= -2) return memberClusters[static_cast<std::size_t>(-2 - home)].rot;
    return {};
}

Quat ClusterLayout::turn(int home) const {
    if (IsLaneHome(home)) return LaneQuat(groups[static_cast<std::size_t>(home / kClusterLanes)].turn, home % kClusterLanes);
    if (home <= -2) return memberClusters[static_cast<std::size_t>(-2 - home)].turn;
    return {};
}

// Sets both together, so the turn belongs to the rotation stored with it. Home -1 is ignored,
// which lets a caller pass every home of an actor without sorting out the clusters that were left
// out.
void ClusterLayout::SetRotation(int home, const Quat& rot, const Quat& turn) {
    if (IsLaneHome(home)) {
        ClusterGroup& g = groups[static_cast<std::size_t>(home / kClusterLanes)];
        SetLaneQuat(g.rot, home % kClusterLanes, rot);
        SetLaneQuat(g.turn, home % kClusterLanes, turn);
    } else if (home <= -2) {
        MemberCluster& c = memberClusters[static_cast<std::size_t>(-2 - home)];
        c.rot = rot;
        c.turn = turn;
    }
}

}  // namespace wobble
