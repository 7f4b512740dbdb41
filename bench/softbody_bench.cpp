// The soft-body solver against Bullet's soft bodies, each set up as its own
// users set it up, on the same particles: the player's own jelly (built from
// data/prefabs/player.json by the loader, with the prefab's solver settings)
// and the same jelly grown to about 1,000 and 4,000 particles (a cluster per
// lattice cell, as the player's), each on a ground box, stepped 0.02 s at a
// time. Bullet's body has the same nodes and masses, links to its lattice
// neighbours shuffled by its own randomizeConstraints() (what its demos do
// after building a body), pose matching, and collides with the same ground.
//
// Its links, passes and stiffnesses are tuned (softbody_peer_tuning.h) until
// it rests as high as ours both placed gently on the ground and dropped on it
// from 0.25, 0.5 and 1 m, so neither side wins by being softer or cheaper.
// Each of our SIMD paths (AVX2, SSE2, scalar) is timed against Bullet in one
// loop, step for step. Counters: microseconds per step, nanoseconds per
// particle-iteration (step time / (particles x constraint passes)),
// allocations per step counted at malloc, the resting heights and the ratio.
// BM_SoftBodyStep times our step alone on the widest path and says how the
// shape matching was laid out.
//
//   WOBBLE_PEER_RETUNE=1 build/wobble_bench --benchmark_filter=VersusBullet
// searches Bullet's settings afresh instead of starting from the stored ones
// (the run does so by itself when the stored ones no longer match).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "bench/softbody_peer.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_simd_path.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_system.h"

namespace wobble {
namespace {

using bench::BodyCase;
using bench::Heights;
using bench::kDrops;
using bench::kDt;

int Memberships(const SoftBodyBlueprint& bp) {
    int n = 0;
    for (const ShapeCluster& c : bp.clusters) n += static_cast<int>(c.particles.size());
    return n;
}

// The player prefab's solver object and its body, with nothing of the game on
// them: the root's SoftBodySolver and the "Player" child's SoftBodyActor, as
// the loader reads them.
std::string PlayerJellyScene(std::string& error) {
    std::ifstream in(bench::DataFile("prefabs/player.json"));
    if (!in) {
        error = "data/prefabs/player.json cannot be read";
        return {};
    }
    std::stringstream ss;
    ss << in.rdbuf();
    Json prefab = Json::parse(ss.str(), nullptr, false);
    if (prefab.is_discarded() || !prefab.contains("children")) {
        error = "data/prefabs/player.json is not the player prefab";
        return {};
    }
    Json solver = prefab;
    solver.erase("id");
    Json keep = Json::array();
    for (Json& child : solver["children"]) {
        if (child.value("name", "") != "Player") continue;
        Json body = child;
        body.erase("children");
        body.erase("id");
        Json components = Json::array();
        for (const Json& c : child["components"]) {
            if (c.value("type", "") == "SoftBodyActor") components.push_back(c);
        }
        body["components"] = components;
        keep.push_back(body);
    }
    if (keep.size() != 1) {
        error = "the player prefab has no Player child with a SoftBodyActor";
        return {};
    }
    solver["children"] = keep;
    Json ground = {{"name", "Ground"},
                   {"transform", {{"position", {0, -0.5, 0}}}},
                   {"components", Json::array({{{"type", "BoxCollider"}, {"size", {40, 1, 40}}}})}};
    Json scene = {{"name", "player jelly bench"}, {"objects", Json::array({ground, solver})}};
    return scene.dump();
}

// Our solver on one body, resting on a ground box: the player prefab's solver
// and actor settings, with the case's blueprint in place of the prefab's own
// for the bigger jellies.
struct OurScene {
    PhysicsWorld physics;
    SoftBodySystem system;
    World world;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* actor = nullptr;

    // drop: how far above the ground the body starts (0: just clear of it).
    OurScene(const BodyCase& body, const std::string& sceneText, float drop = 0.0f) {
        world.Provide<PhysicsWorld>(&physics);
        world.Provide<SoftBodySystem>(&system);
        SceneLoader loader(bench::DataDir());
        LoadError err;
        world.BeginBuild();
        bool ok = loader.LoadText("player jelly bench", sceneText, world, err);
        world.EndBuild();
        if (!ok) return;
        for (SoftBodyActor* a : world.FindComponents<SoftBodyActor>()) actor = a;
        for (SoftBodySolver* s : world.FindComponents<SoftBodySolver>()) solver = s;
        if (actor == nullptr || solver == nullptr) return;
        actor->transform().SetPosition({0, bench::Lift(body.blueprint) + drop, 0});
        actor->SetBlueprint(body.blueprint);
        for (int i = 0, n = bench::SettleSteps(drop); i < n; ++i) Step();
    }
    bool ok() const { return actor != nullptr && solver != nullptr; }
    void Step() {
        system.Step(world, kDt);
        physics.DetectTriggers(world);
    }
    double Height() const { return actor->CenterOfMass().y; }
};

// The bodies: the player's jelly with the prefab's own settings, and the same
// jelly (a cluster per lattice cell) grown to about 1,000 and 4,000 particles.
struct Bodies {
    std::string sceneText, error;
    std::map<std::string, BodyCase> cases;
};

const char* const kBodyNames[] = {"player_jelly", "jelly_1000", "jelly_4000"};

// Made on first use (the loader's component table is complete only once
// every static initialiser has run).
const Bodies& AllBodies() {
    static const Bodies bodies = [] {
        Bodies b;
        b.sceneText = PlayerJellyScene(b.error);
        if (b.sceneText.empty()) return b;
        PhysicsWorld physics;
        SoftBodySystem system;
        World world;
        world.Provide<PhysicsWorld>(&physics);
        world.Provide<SoftBodySystem>(&system);
        SceneLoader loader(bench::DataDir());
        LoadError err;
        world.BeginBuild();
        bool ok = loader.LoadText("player jelly bench", b.sceneText, world, err);
        world.EndBuild();
        if (!ok) {
            b.error = err.ToString();
            b.sceneText.clear();
            return b;
        }
        BodyCase player;
        player.name = "player_jelly";
        JellyBodyParams jelly;
        for (SoftBodyActor* a : world.FindComponents<SoftBodyActor>()) {
            player.blueprint = a->blueprint();
            jelly = a->jelly;
        }
        for (SoftBodySolver* s : world.FindComponents<SoftBodySolver>()) player.passes = s->substeps * s->iterations;
        player.spacing = jelly.particleSpacing;
        b.cases[player.name] = player;
        // The same lattice, cells and clusters, at the same density.
        const float sizes[] = {1.6f, 2.75f};
        for (int k = 0; k < 2; ++k) {
            BodyCase c = player;
            c.name = kBodyNames[k + 1];
            JellyBodyParams p = jelly;
            const float s = sizes[k];
            p.size = {s * jelly.size.x, s * jelly.size.y, s * jelly.size.z};
            p.totalMass = jelly.totalMass * s * s * s;
            c.blueprint = BuildJellyBody(p);
            b.cases[c.name] = c;
        }
        return b;
    }();
    return bodies;
}

void LayoutCounters(benchmark::State& state, const SoftBodySolver& solver) {
    state.counters["lane_groups"] = solver.laneGroupCount();
    state.counters["lane_clusters"] = solver.laneClusterCount();
    state.counters["member_clusters"] = solver.memberClusterCount();
}

void BodyCounters(benchmark::State& state, const BodyCase& body) {
    state.counters["particles"] = body.blueprint.particleCount();
    state.counters["clusters"] = static_cast<double>(body.blueprint.clusters.size());
    state.counters["memberships_per_particle"] =
        static_cast<double>(Memberships(body.blueprint)) / std::max(1, body.blueprint.particleCount());
    state.counters["passes"] = body.passes;
    // Where the centre of mass would sit if the body did not sag at all.
    state.counters["rest_height"] = bench::Lift(body.blueprint) - 0.01;
}

// Our solver alone on the widest path: one physics step (solver, contacts,
// report, trigger pass) per iteration.
void RunSoftBodyStep(benchmark::State& state, const BodyCase& body) {
    OurScene scene(body, AllBodies().sceneText);
    if (!scene.ok()) {
        state.SkipWithError("the body did not load");
        return;
    }
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        scene.Step();
        allocs += bench::AllocationCount() - before;
    }
    auto steps = static_cast<double>(state.iterations());
    BodyCounters(state, body);
    state.counters["ns_per_particle_iter"] =
        benchmark::Counter(static_cast<double>(body.blueprint.particleCount()) * body.passes * steps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / steps;
    state.counters["ours_height"] = scene.Height();
    LayoutCounters(state, *scene.solver);
}

#ifdef WOBBLE_HAVE_BULLET
// Our centre heights, placed and dropped, found once per body for the run.
const Heights& OurHeights(const BodyCase& body) {
    static std::map<std::string, Heights> found;
    auto it = found.find(body.name);
    if (it != found.end()) return it->second;
    Heights h;
    h.placed = OurScene(body, AllBodies().sceneText).Height();
    for (int d = 0; d < bench::kDropCount; ++d) h.dropped[d] = OurScene(body, AllBodies().sceneText, kDrops[d]).Height();
    return found[body.name] = h;
}

void HeightCounters(benchmark::State& state, const char* prefix, const Heights& h) {
    const std::string p = prefix;
    state.counters[p + "_height"] = h.placed;
    for (int d = 0; d < bench::kDropCount; ++d) state.counters[p + "_height_drop_" + bench::DropName(d)] = h.dropped[d];
}

// Both solvers in one loop on the same particles, timed step by step, ours on
// one SIMD path (the one the program would pick restored afterwards).
void RunVersusBullet(benchmark::State& state, const BodyCase& body, SoftBodySimd simd) {
    const SoftBodySimd was = CurrentSoftBodySimd();
    if (!UseSoftBodySimd(simd)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    const Heights& ourHeights = OurHeights(body);
    OurScene ours(body, AllBodies().sceneText);
    if (!ours.ok()) {
        UseSoftBodySimd(was);
        state.SkipWithError("the body did not load");
        return;
    }
    const bench::PeerMatch& match = bench::MatchPeer(body, ourHeights);
    bench::PeerScene theirs(body, match.tuning);
    double oursSeconds = 0.0, theirsSeconds = 0.0;
    std::uint64_t oursAllocs = 0, theirsAllocs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::uint64_t a0 = bench::AllocationCount();
        auto t0 = Clock::now();
        ours.Step();
        auto t1 = Clock::now();
        std::uint64_t a1 = bench::AllocationCount();
        theirs.Step();
        auto t2 = Clock::now();
        std::uint64_t a2 = bench::AllocationCount();
        oursSeconds += std::chrono::duration<double>(t1 - t0).count();
        theirsSeconds += std::chrono::duration<double>(t2 - t1).count();
        oursAllocs += a1 - a0;
        theirsAllocs += a2 - a1;
    }
    UseSoftBodySimd(was);
    const double steps = static_cast<double>(state.iterations());
    const int n = body.blueprint.particleCount();
    BodyCounters(state, body);
    const double ourUs = oursSeconds * 1e6 / steps, theirUs = theirsSeconds * 1e6 / steps;
    state.counters["ours_us_per_step"] = ourUs;
    state.counters["ours_ns_per_particle_iter"] = ourUs * 1e3 / (n * body.passes);
    state.counters["ours_allocs_per_step"] = static_cast<double>(oursAllocs) / steps;
    state.counters["bullet_us_per_step"] = theirUs;
    state.counters["bullet_ns_per_particle_iter"] = theirUs * 1e3 / (n * match.tuning.passes);
    state.counters["bullet_allocs_per_step"] = static_cast<double>(theirsAllocs) / steps;
    state.counters["bullet_over_ours"] = oursSeconds > 0.0 ? theirsSeconds / oursSeconds : 0.0;
    HeightCounters(state, "ours", ourHeights);
    HeightCounters(state, "bullet", match.heights);
    state.counters["height_gap_pct"] = 100.0 * match.gap;
    state.counters["bullet_links_per_node"] = static_cast<double>(theirs.LinkCount()) / std::max(1, n);
    state.counters["bullet_passes"] = match.tuning.passes;
    state.counters["bullet_link_stiffness"] = match.tuning.linkStiffness;
    state.counters["bullet_pose_stiffness"] = match.tuning.poseStiffness;
    state.counters["bullet_reach"] = match.tuning.reach;
    LayoutCounters(state, *ours.solver);
}
#endif

const BodyCase* FindBody(const std::string& name, std::string& error) {
    const Bodies& b = AllBodies();
    error = b.error;
    if (b.sceneText.empty()) return nullptr;
    auto it = b.cases.find(name);
    return it == b.cases.end() ? nullptr : &it->second;
}

const bool kRegistered = [] {
    for (const char* name : kBodyNames) {
        std::string body = name;
        benchmark::RegisterBenchmark(("BM_SoftBodyStep/" + body).c_str(), [body](benchmark::State& s) {
            std::string error;
            const BodyCase* c = FindBody(body, error);
            if (c == nullptr) {
                s.SkipWithError(error.c_str());
                return;
            }
            RunSoftBodyStep(s, *c);
        })->Unit(benchmark::kMicrosecond);
    }
#ifdef WOBBLE_HAVE_BULLET
    for (const char* name : kBodyNames) {
        for (SoftBodySimd simd : {SoftBodySimd::Avx2, SoftBodySimd::Vector4, SoftBodySimd::Scalar}) {
            std::string body = name;
            benchmark::RegisterBenchmark(("BM_SoftBodyVersusBullet/" + body + "/" + SoftBodySimdName(simd)).c_str(),
                                         [body, simd](benchmark::State& s) {
                                             std::string error;
                                             const BodyCase* c = FindBody(body, error);
                                             if (c == nullptr) {
                                                 s.SkipWithError(error.c_str());
                                                 return;
                                             }
                                             RunVersusBullet(s, *c, simd);
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
#endif
    return true;
}();

}  // namespace
}  // namespace wobble
