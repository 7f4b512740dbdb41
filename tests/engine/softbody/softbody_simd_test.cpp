// The soft-body solver's SIMD paths: the lane layout keeps clusters that
// share a particle apart and solves each cluster once with its own members,
// and every path (the scalar reference, four lanes, AVX2 where the processor
// has it) takes a scene through the same steps to the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "engine/math/random.h"
#include "engine/softbody/softbody_cluster_layout.h"
#include "engine/softbody/softbody_kernels.h"
#include "engine/softbody/softbody_simd_path.h"
#include "tests/engine/softbody/softbody_fixture.h"

namespace wobble::testing {
namespace {

// Clusters as Relayout hands them over, with rest offsets and weights that
// name their cluster and member, so a misplaced member shows.
std::vector<ClusterSource> Sources(const std::vector<std::vector<int>>& members) {
    std::vector<ClusterSource> out;
    for (std::size_t c = 0; c < members.size(); ++c) {
        ClusterSource s;
        s.particles = members[c];
        for (std::size_t m = 0; m < members[c].size(); ++m) {
            const float tag = static_cast<float>(c) + 0.01f * static_cast<float>(m);
            s.rx.push_back(tag);
            s.ry.push_back(-tag);
            s.rz.push_back(2.0f * tag);
            s.mass.push_back(1.0f + tag);
            s.share.push_back(0.5f + tag);
        }
        s.invMass = 1.0f / (1.0f + static_cast<float>(c));
        out.push_back(s);
    }
    return out;
}

// Every cluster of two or more members is laid out once, with its own
// members and their numbers; the clusters of one lane group share no
// particle; spare slots read the zero particle with no weight.
void ExpectLaidOutOnce(const ClusterLayout& layout, const ActorClusters& placed, const std::vector<ClusterSource>& src) {
    ASSERT_EQ(placed.home.size(), src.size());
    std::set<int> homes;
    for (std::size_t c = 0; c < src.size(); ++c) {
        const int home = placed.home[c];
        if (src[c].particles.size() < 2) {
            EXPECT_EQ(home, -1) << "cluster " << c << " has no shape to keep";
            continue;
        }
        ASSERT_NE(home, -1) << "cluster " << c;
        EXPECT_TRUE(homes.insert(home).second) << "cluster " << c << " shares its home";
        // (particle, rest x, mass, share) of each member as laid out.
        std::vector<std::vector<float>> got, want;
        for (std::size_t m = 0; m < src[c].particles.size(); ++m) {
            want.push_back({static_cast<float>(src[c].particles[m]), src[c].rx[m], src[c].ry[m], src[c].rz[m], src[c].mass[m], src[c].share[m]});
        }
        if (IsLaneHome(home)) {
            const ClusterGroup& g = layout.groups[static_cast<std::size_t>(home / kClusterLanes)];
            const int l = home % kClusterLanes;
            EXPECT_LT(l, g.lanes);
            EXPECT_EQ(g.invMass[l], src[c].invMass);
            for (int k = 0; k < g.slotCount; ++k) {
                const ClusterSlot& s = layout.slots[static_cast<std::size_t>(g.slotBegin + k)];
                if (s.at[l] == 4u * static_cast<unsigned>(layout.zeroParticle())) {
                    EXPECT_EQ(s.mass[l], 0.0f);
                    EXPECT_EQ(s.share[l], 0.0f);
                    continue;
                }
                got.push_back({static_cast<float>(s.at[l] / 4), s.rx[l], s.ry[l], s.rz[l], s.mass[l], s.share[l]});
            }
        } else {
            const MemberCluster& mc = layout.memberClusters[static_cast<std::size_t>(-2 - home)];
            EXPECT_EQ(mc.invMass, src[c].invMass);
            EXPECT_EQ(mc.count, static_cast<int>(src[c].particles.size()));
            EXPECT_EQ((mc.end - mc.begin) % kClusterLanes, 0);
            for (int m = mc.begin; m < mc.end; ++m) {
                const auto i = static_cast<std::size_t>(m);
                if (m - mc.begin >= mc.count) {
                    EXPECT_EQ(layout.memberAt[i], 4u * static_cast<unsigned>(layout.zeroParticle()));
                    EXPECT_EQ(layout.memberMass[i], 0.0f);
                    EXPECT_EQ(layout.memberShare[i], 0.0f);
                    continue;
                }
                got.push_back({static_cast<float>(layout.memberAt[i] / 4), layout.memberRx[i], layout.memberRy[i], layout.memberRz[i],
                               layout.memberMass[i], layout.memberShare[i]});
            }
        }
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "cluster " << c;
    }
    for (int g = placed.groupBegin; g < placed.groupEnd; ++g) {
        const ClusterGroup& group = layout.groups[static_cast<std::size_t>(g)];
        std::set<unsigned> seen;
        for (int k = 0; k < group.slotCount; ++k) {
            const ClusterSlot& s = layout.slots[static_cast<std::size_t>(group.slotBegin + k)];
            for (int l = 0; l < group.lanes; ++l) {
                if (s.at[l] == 4u * static_cast<unsigned>(layout.zeroParticle())) continue;
                EXPECT_TRUE(seen.insert(s.at[l]).second) << "particle " << s.at[l] / 4 << " twice in group " << g;
            }
        }
    }
}

TEST(SoftBodyLaneLayoutTest, ThePlayersJellyGoesInLanesEachCellOnceAndNoGroupSharesAParticle) {
    JellyBodyParams p;
    p.clusterSpan = 1;
    const SoftBodyBlueprint bp = BuildJellyBody(p);
    std::vector<std::vector<int>> members;
    for (const ShapeCluster& c : bp.clusters) members.push_back(c.particles);
    const std::vector<ClusterSource> src = Sources(members);
    ClusterLayout layout;
    layout.Reset(bp.particleCount());
    const ActorClusters placed = layout.AddActor(src);
    EXPECT_EQ(placed.memberEnd - placed.memberBegin, 0);
    // A cell per cluster, eight to a group but for a few.
    const int groups = placed.groupEnd - placed.groupBegin;
    EXPECT_LE(groups, static_cast<int>(bp.clusters.size()) / kClusterLanes + 8);
    ExpectLaidOutOnce(layout, placed, src);
}

TEST(SoftBodyLaneLayoutTest, RandomClustersOfAnySizeAndOverlapAreLaidOutOnceEach) {
    Random rng(11);
    for (int round = 0; round < 40; ++round) {
        const int particles = rng.Range(2, 120);
        const int clusters = rng.Range(1, 80);
        const int largest = rng.Range(1, 48);
        std::vector<std::vector<int>> members;
        for (int c = 0; c < clusters; ++c) {
            std::set<int> m;
            const int size = rng.Range(1, largest + 1);
            while (static_cast<int>(m.size()) < std::min(size, particles)) m.insert(rng.Range(0, particles));
            members.emplace_back(m.begin(), m.end());
        }
        const std::vector<ClusterSource> src = Sources(members);
        ClusterLayout layout;
        layout.Reset(particles);
        // Two actors in one layout: the second one's ranges start after the first's.
        const ActorClusters first = layout.AddActor(src);
        const ActorClusters second = layout.AddActor(src);
        SCOPED_TRACE(::testing::Message() << "round " << round << ": " << clusters << " clusters of up to " << largest << " of "
                                        << particles << " particles");
        ExpectLaidOutOnce(layout, first, src);
        ExpectLaidOutOnce(layout, second, src);
        EXPECT_EQ(second.groupBegin, first.groupEnd);
        EXPECT_EQ(second.memberBegin, first.memberEnd);
    }
}

// Restores the path the program picked when the test ends.
struct SimdScope {
    SoftBodySimd was = CurrentSoftBodySimd();
    ~SimdScope() { UseSoftBodySimd(was); }
};

struct PathRun {
    std::vector<float> state;  // every particle's position and velocity, and each body's pose
    float travelled = 0.0f;
    int contacts = 0;
};

// The player's jelly (a cluster per cell, in lanes) and a default jelly (a
// few large clusters, member by member) with some pinned particles, pushed
// about by seeded random forces onto a floor and into a wall.
PathRun RunOnPath(SoftBodySimd simd) {
    EXPECT_TRUE(UseSoftBodySimd(simd));
    SoftBodyScene s;
    s.AddFloor(0.0f);
    s.AddBox("wall", {2.0f, 1.0f, 0}, {0.2f, 2, 4}, Quat::Euler(0, 0, 20));
    JellyBodyParams player;
    player.clusterSpan = 1;
    SoftBodyActor* lanes = s.AddJelly({0, 0.8f, 0}, player);
    lanes->pressure = 1.0f;
    SoftBodyBlueprint pinned = BuildJellyBody(JellyBodyParams{});
    for (int i = 0; i < pinned.particleCount(); i += 17) pinned.particles[static_cast<std::size_t>(i)].mass = 0.0f;
    GameObject* o = s.world.CreateObject("pinned", &s.solverObject->transform());
    o->transform().SetPosition({-2.0f, 1.5f, 0});
    auto* members = o->AddComponent<SoftBodyActor>();
    members->SetBlueprint(pinned);
    s.Step();
    EXPECT_GT(s.solver->laneGroupCount(), 0);
    EXPECT_GT(s.solver->memberClusterCount(), 0);
    const Vec3 start = lanes->CenterOfMass();
    std::vector<Vec3> pinnedAt;
    for (int i = 0; i < pinned.particleCount(); i += 17) pinnedAt.push_back(members->ParticlePosition(i));
    Random rng(3);
    PathRun run;
    for (int step = 0; step < 150; ++step) {
        lanes->AddForce({rng.Range(-5.0f, 40.0f), rng.Range(-10.0f, 30.0f), rng.Range(-3.0f, 3.0f)}, ForceMode::Acceleration);
        lanes->AddTorque({rng.Range(-20.0f, 20.0f), rng.Range(-20.0f, 20.0f), rng.Range(-40.0f, 40.0f)}, ForceMode::Acceleration);
        members->AddForce({rng.Range(-30.0f, 30.0f), rng.Range(-30.0f, 30.0f), 0}, ForceMode::Acceleration);
        s.Step();
        run.contacts += s.solver->lastContacts().size();
    }
    for (int i = 0, k = 0; i < pinned.particleCount(); i += 17, ++k) {
        EXPECT_EQ(members->ParticlePosition(i), pinnedAt[static_cast<std::size_t>(k)]) << "pinned particle " << i << " moved";
    }
    run.travelled = (lanes->CenterOfMass() - start).Magnitude();
    for (int i = 0; i < s.solver->particleCount(); ++i) {
        const Vec3 p = s.solver->LocalParticlePosition(i), v = s.solver->LocalParticleVelocity(i);
        run.state.insert(run.state.end(), {p.x, p.y, p.z, v.x, v.y, v.z});
    }
    for (SoftBodyActor* a : {lanes, members}) {
        const Vec3 p = a->transform().position();
        const Quat r = a->transform().rotation();
        run.state.insert(run.state.end(), {p.x, p.y, p.z, r.x, r.y, r.z, r.w});
    }
    return run;
}

TEST(SoftBodySimdTest, EveryPathTakesTheBodiesToTheSameBitsAsTheScalarReference) {
    SimdScope keep;
    const PathRun reference = RunOnPath(SoftBodySimd::Scalar);
    // The scene does something worth comparing: the body travels and touches.
    EXPECT_GT(reference.travelled, 0.5f);
    EXPECT_GT(reference.contacts, 1000);
    for (SoftBodySimd simd : {SoftBodySimd::Vector4, SoftBodySimd::Avx2}) {
        if (!SoftBodySimdAvailable(simd)) {
            std::printf("soft-body SIMD path %s: not on this processor\n", SoftBodySimdName(simd));
            continue;
        }
        const PathRun run = RunOnPath(simd);
        ASSERT_EQ(run.state.size(), reference.state.size());
        std::size_t differ = 0, first = run.state.size();
        for (std::size_t i = 0; i < run.state.size(); ++i) {
            if (std::memcmp(&run.state[i], &reference.state[i], sizeof(float)) != 0) {
                ++differ;
                first = std::min(first, i);
            }
        }
        EXPECT_EQ(differ, 0u) << SoftBodySimdName(simd) << ": " << differ << " of " << run.state.size()
                              << " numbers differ from the scalar reference, the first at " << first;
    }
}

// Clusters already in their rest shape, turned a third of the way round and
// with their rotation known: every pass finds each member at its goal, the
// later passes of a substep included (they take the turned rest offsets the
// first pass left), in lanes (eight cubes of eight) and member by member (a
// block of 40), on every path.
TEST(SoftBodySimdTest, ATurnedClusterInItsRestShapeStaysPutThroughEveryPass) {
    SimdScope keep;
    struct Case {
        const char* name;
        int clusters;
        int nx, ny, nz;  // each cluster's particles: a block of nx by ny by nz
    };
    const Case cases[] = {{"lane groups", 8, 2, 2, 2}, {"member cluster", 1, 2, 4, 5}};
    const Quat turned = Quat::AngleAxis(120.0f, Vec3{1.0f, 2.0f, 3.0f}.Normalized());
    const ShapePass passes[] = {ShapePass::Refine, ShapePass::Recentre, ShapePass::Turn, ShapePass::Recentre};
    for (const Case& c : cases) {
        const int per = c.nx * c.ny * c.nz, n = c.clusters * per;
        std::vector<ClusterSource> src(static_cast<std::size_t>(c.clusters));
        std::vector<float> start(4 * static_cast<std::size_t>(n + 1), 0.0f);
        for (int k = 0; k < c.clusters; ++k) {
            ClusterSource& cs = src[static_cast<std::size_t>(k)];
            const Vec3 centre{3.0f * static_cast<float>(k) + 5.0f, 1.0f, -2.0f};
            const Vec3 mid{0.5f * static_cast<float>(c.nx - 1), 0.5f * static_cast<float>(c.ny - 1), 0.5f * static_cast<float>(c.nz - 1)};
            for (int i = 0; i < per; ++i) {
                const int p = k * per + i;
                const Vec3 rest = Vec3{static_cast<float>(i % c.nx), static_cast<float>(i / c.nx % c.ny), static_cast<float>(i / (c.nx * c.ny))} - mid;
                const Vec3 at = centre + turned * rest;
                start[4 * static_cast<std::size_t>(p)] = at.x;
                start[4 * static_cast<std::size_t>(p) + 1] = at.y;
                start[4 * static_cast<std::size_t>(p) + 2] = at.z;
                cs.particles.push_back(p);
                cs.rx.push_back(rest.x);
                cs.ry.push_back(rest.y);
                cs.rz.push_back(rest.z);
                cs.mass.push_back(1.0f);
                cs.share.push_back(1.0f);
            }
            cs.invMass = 1.0f / static_cast<float>(per);
        }
        for (SoftBodySimd simd : {SoftBodySimd::Scalar, SoftBodySimd::Vector4, SoftBodySimd::Avx2}) {
            if (!UseSoftBodySimd(simd)) continue;
            ClusterLayout layout;
            layout.Reset(n);
            const ActorClusters placed = layout.AddActor(src);
            ASSERT_EQ(placed.groupEnd > placed.groupBegin, c.clusters > 1) << c.name;
            for (int home : placed.home) layout.SetRotation(home, turned, Quat{});
            std::vector<float> q = start;
            for (ShapePass pass : passes) {
                softbody_kernels::SolveGroups(layout.groups.data(), placed.groupEnd - placed.groupBegin, layout.slots.data(), q.data(), 0.5f, pass);
                softbody_kernels::SolveMembers(layout.memberClusters.data(), placed.memberEnd - placed.memberBegin, layout.members(), q.data(),
                                               0.5f, pass);
            }
            float worst = 0.0f;
            for (int p = 0; p < n; ++p) {
                for (int e = 0; e < 3; ++e) {
                    const std::size_t i = 4 * static_cast<std::size_t>(p) + static_cast<std::size_t>(e);
                    worst = std::max(worst, std::fabs(q[i] - start[i]));
                }
            }
            EXPECT_LT(worst, 1e-4f) << c.name << " on " << SoftBodySimdName(simd) << ": a member left its goal";
        }
    }
}

TEST(SoftBodySimdTest, AnUnavailablePathIsRefusedAndTheChoiceStays) {
    SimdScope keep;
    ASSERT_TRUE(UseSoftBodySimd(SoftBodySimd::Scalar));
    EXPECT_TRUE(SoftBodySimdAvailable(SoftBodySimd::Scalar));
    EXPECT_TRUE(SoftBodySimdAvailable(SoftBodySimd::Vector4));
    if (!SoftBodySimdAvailable(SoftBodySimd::Avx2)) {
        EXPECT_FALSE(UseSoftBodySimd(SoftBodySimd::Avx2));
    } else {
        EXPECT_TRUE(UseSoftBodySimd(SoftBodySimd::Avx2));
        EXPECT_TRUE(UseSoftBodySimd(SoftBodySimd::Scalar));
    }
    EXPECT_EQ(CurrentSoftBodySimd(), SoftBodySimd::Scalar);
}

}  // namespace
}  // namespace wobble::testing
