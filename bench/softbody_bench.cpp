// The soft-body solver against Bullet's soft bodies on the same particles:
// the player's own jelly (built from data/prefabs/player.json by the loader,
// with the prefab's solver settings) and three plain lattices of about 250,
// 1,000 and 4,000 particles, each resting on a ground box, with the same step
// (0.02 s) and the same number of constraint passes. Bullet's link stiffness
// is tuned per body until both bodies rest with their centres of mass at the
// same height (within 5 %), so neither side wins by being softer.
// Counters: microseconds per step, nanoseconds per particle-iteration (step
// time / (particles x constraint passes)), allocations per step counted at
// malloc, the resting heights and the ratio. BM_SoftBodySimd runs our step on
// each SIMD path the processor has (the others run on the widest), and every
// run says how the shape matching was laid out: lane groups of up to eight
// clusters side by side, and clusters solved member by member.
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
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/softbody/softbody_actor.h"
#include "engine/softbody/softbody_simd_path.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_system.h"

#ifdef WOBBLE_HAVE_BULLET
#include <BulletSoftBody/btSoftBodyHelpers.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <btBulletDynamicsCommon.h>
#endif

namespace wobble {
namespace {

constexpr float kDt = 0.02f;
constexpr int kSettleSteps = 150;

// One body to compare: its rest shape and the solver settings it runs with.
struct BodyCase {
    std::string name;
    SoftBodyBlueprint blueprint;
    float spacing = 0.16f;  // lattice step: Bullet links neighbours within a face diagonal of it
    int substeps = 4;
    int iterations = 2;
    float damping = 0.1f;
    float deformationResistance = 0.5f;
    int passes() const { return substeps * iterations; }
};

// Lowest point of the rest shape below its centre, so the body starts just clear of the ground.
float Lift(const SoftBodyBlueprint& bp) {
    float lo = 0.0f;
    for (const BlueprintParticle& p : bp.particles) lo = std::fmin(lo, p.restPosition.y - p.radius);
    return -lo + 0.01f;
}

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

// Our solver on one body, resting on a ground box.
struct OurScene {
    PhysicsWorld physics;
    SoftBodySystem system;
    World world;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* actor = nullptr;

    // A scene text (the player's jelly) or, when empty, the case's blueprint on a default solver.
    OurScene(const BodyCase& body, const std::string& sceneText) {
        world.Provide<PhysicsWorld>(&physics);
        world.Provide<SoftBodySystem>(&system);
        if (!sceneText.empty()) {
            SceneLoader loader(bench::DataDir());
            LoadError err;
            world.BeginBuild();
            bool ok = loader.LoadText("player jelly bench", sceneText, world, err);
            world.EndBuild();
            if (!ok) return;
            for (SoftBodyActor* a : world.FindComponents<SoftBodyActor>()) actor = a;
            for (SoftBodySolver* s : world.FindComponents<SoftBodySolver>()) solver = s;
            if (actor == nullptr || solver == nullptr) return;
            actor->transform().SetPosition({0, Lift(actor->blueprint()), 0});
            actor->SetBlueprint(actor->blueprint());
        } else {
            GameObject* ground = world.CreateObject("ground");
            ground->transform().SetPosition({0, -0.5f, 0});
            ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
            GameObject* so = world.CreateObject("solver");
            solver = so->AddComponent<SoftBodySolver>();
            solver->substeps = body.substeps;
            solver->iterations = body.iterations;
            solver->damping = body.damping;
            GameObject* obj = world.CreateObject("body", &so->transform());
            obj->transform().SetPosition({0, Lift(body.blueprint), 0});
            actor = obj->AddComponent<SoftBodyActor>();
            actor->deformationResistance = body.deformationResistance;
            actor->SetBlueprint(body.blueprint);
        }
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    bool ok() const { return actor != nullptr && solver != nullptr; }
    void Step() {
        system.Step(world, kDt);
        physics.DetectTriggers(world);
    }
    float Height() const { return actor->CenterOfMass().y; }
};

// The player's jelly with the prefab's own settings, read back from the loaded scene.
BodyCase PlayerJellyCase(std::string& sceneText, std::string& error) {
    BodyCase c;
    c.name = "player_jelly";
    sceneText = PlayerJellyScene(error);
    if (sceneText.empty()) return c;
    PhysicsWorld physics;
    SoftBodySystem system;
    World world;
    world.Provide<PhysicsWorld>(&physics);
    world.Provide<SoftBodySystem>(&system);
    SceneLoader loader(bench::DataDir());
    LoadError err;
    world.BeginBuild();
    bool ok = loader.LoadText("player jelly bench", sceneText, world, err);
    world.EndBuild();
    if (!ok) {
        error = err.ToString();
        sceneText.clear();
        return c;
    }
    for (SoftBodyActor* a : world.FindComponents<SoftBodyActor>()) {
        c.blueprint = a->blueprint();
        c.spacing = a->jelly.particleSpacing;
        c.deformationResistance = a->deformationResistance;
    }
    for (SoftBodySolver* s : world.FindComponents<SoftBodySolver>()) {
        c.substeps = s->substeps;
        c.iterations = s->iterations;
        c.damping = s->damping;
    }
    return c;
}

// Plain lattices with the builder's default cluster span: about 250, 1,000 and 4,000 particles.
BodyCase LatticeCase(int sizeIndex) {
    const float sizes[] = {1.0f, 1.6f, 2.75f};
    const char* names[] = {"lattice_250", "lattice_1000", "lattice_4000"};
    JellyBodyParams p;
    float s = sizes[sizeIndex];
    p.size = {s, s, s};
    p.particleSpacing = 0.16f;
    p.totalMass = s * s * s;
    BodyCase c;
    c.name = names[sizeIndex];
    c.blueprint = BuildJellyBody(p);
    c.spacing = p.particleSpacing;
    return c;
}

void SetCounters(benchmark::State& state, const char* prefix, double seconds, double steps, int particles, int passes,
                 double allocs) {
    double usPerStep = seconds * 1e6 / steps;
    state.counters[std::string(prefix) + "_us_per_step"] = usPerStep;
    state.counters[std::string(prefix) + "_ns_per_particle_iter"] = usPerStep * 1e3 / (particles * passes);
    state.counters[std::string(prefix) + "_allocs_per_step"] = allocs / steps;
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
    state.counters["passes"] = body.passes();
    // Where the centre of mass would sit if the body did not sag at all.
    state.counters["rest_height"] = Lift(body.blueprint) - 0.01;
}

// Our solver alone: one physics step (solver, contacts, report, trigger pass) per iteration.
void RunSoftBodyStep(benchmark::State& state, const BodyCase& body, const std::string& sceneText) {
    OurScene scene(body, sceneText);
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
        benchmark::Counter(static_cast<double>(body.blueprint.particleCount()) * body.passes() * steps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / steps;
    state.counters["ours_height"] = scene.Height();
    LayoutCounters(state, *scene.solver);
}

// The same step on one SIMD path, the one the program would pick restored afterwards.
void RunOnSimdPath(benchmark::State& state, const BodyCase& body, const std::string& sceneText, SoftBodySimd simd) {
    const SoftBodySimd was = CurrentSoftBodySimd();
    if (!UseSoftBodySimd(simd)) {
        state.SkipWithError("this processor lacks the path");
        return;
    }
    RunSoftBodyStep(state, body, sceneText);
    UseSoftBodySimd(was);
}

#ifdef WOBBLE_HAVE_BULLET
// The same particles as a Bullet soft body: nodes with the same masses,
// links to lattice neighbours (edges and face diagonals), pose matching for
// shape keeping, colliding with a static ground box.
struct BulletScene {
    btSoftBodyRigidBodyCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver constraintSolver;
    std::unique_ptr<btSoftRigidDynamicsWorld> dynamics;
    btBoxShape groundShape{btVector3(20, 0.5, 20)};
    std::unique_ptr<btRigidBody> ground;
    btSoftBody* body = nullptr;

    // Steps until a body of this many particles rests (small ones creep longer).
    static int SettleSteps(int particles) { return std::clamp(100000 / std::max(particles, 1), 150, 400); }

    BulletScene(const BodyCase& c, float linkStiffness, float poseStiffness) {
        dynamics = std::make_unique<btSoftRigidDynamicsWorld>(&dispatcher, &broadphase, &constraintSolver, &config);
        dynamics->setGravity(btVector3(0, -9.81f, 0));
        btSoftBodyWorldInfo& info = dynamics->getWorldInfo();
        info.m_gravity = btVector3(0, -9.81f, 0);
        info.m_sparsesdf.Initialize();
        btTransform t;
        t.setIdentity();
        t.setOrigin(btVector3(0, -0.5f, 0));
        btRigidBody::btRigidBodyConstructionInfo ci(0.0f, nullptr, &groundShape);
        ci.m_startWorldTransform = t;
        ground = std::make_unique<btRigidBody>(ci);
        dynamics->addRigidBody(ground.get());

        const float lift = Lift(c.blueprint);
        std::vector<btVector3> pos;
        std::vector<btScalar> mass;
        for (const BlueprintParticle& p : c.blueprint.particles) {
            pos.emplace_back(p.restPosition.x, p.restPosition.y + lift, p.restPosition.z);
            mass.push_back(p.mass);
        }
        body = new btSoftBody(&info, static_cast<int>(pos.size()), pos.data(), mass.data());
        const float reach = c.spacing * 1.415f;
        for (int i = 0; i < static_cast<int>(pos.size()); ++i) {
            for (int j = i + 1; j < static_cast<int>(pos.size()); ++j) {
                if ((pos[static_cast<std::size_t>(i)] - pos[static_cast<std::size_t>(j)]).length() <= reach) body->appendLink(i, j);
            }
        }
        body->m_cfg.piterations = c.passes();
        body->m_cfg.kDF = 0.6f;
        body->m_cfg.kMT = poseStiffness;
        body->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
        body->getCollisionShape()->setMargin(c.spacing * 0.5f);
        body->m_materials[0]->m_kLST = linkStiffness;
        body->setPose(false, true);
        dynamics->addSoftBody(body);
        for (int i = 0, n = SettleSteps(c.blueprint.particleCount()); i < n; ++i) Step();
    }
    ~BulletScene() {
        dynamics->removeSoftBody(body);
        delete body;
        dynamics->removeRigidBody(ground.get());
    }
    BulletScene(const BulletScene&) = delete;
    BulletScene& operator=(const BulletScene&) = delete;
    void Step() { dynamics->stepSimulation(kDt, 0); }
    // Centre of mass height, the same measure as ours.
    double Height() const {
        double sum = 0.0, total = 0.0;
        for (int i = 0; i < body->m_nodes.size(); ++i) {
            const btSoftBody::Node& n = body->m_nodes[i];
            double m = n.m_im > 0 ? 1.0 / n.m_im : 0.0;
            sum += m * n.m_x.y();
            total += m;
        }
        return total > 0.0 ? sum / total : 0.0;
    }
};

// Bullet's stiffness at which its body rests as high as ours. Link stiffness
// first, with the pose matching the plain setup uses (0.2): a scan of link
// stiffnesses, then bisection between the two that bracket our height. When
// no link stiffness gets within 1 %, stiffer pose matching is tried as well.
// Found once per body for the whole run.
struct BulletTuning {
    float linkStiffness = 1.0f;
    float poseStiffness = 0.2f;
    double gap = 1e9;  // relative height difference at these settings
};

BulletTuning MatchBullet(const BodyCase& c, double ourHeight) {
    static std::map<std::string, BulletTuning> found;
    auto it = found.find(c.name);
    if (it != found.end()) return it->second;
    BulletTuning best;
    auto measure = [&](float link, float pose) {
        double h = BulletScene(c, link, pose).Height();
        double gap = std::fabs(h - ourHeight) / ourHeight;
        if (gap < best.gap) best = {link, pose, gap};
        return h;
    };
    const float links[] = {0.05f, 0.1f, 0.2f, 0.35f, 0.5f, 0.75f, 1.0f};
    constexpr int kLinks = 7;
    for (float pose : {0.2f, 0.5f, 1.0f}) {
        double h[kLinks];
        for (int i = 0; i < kLinks; ++i) h[i] = measure(links[i], pose);
        for (int i = 0; i + 1 < kLinks; ++i) {
            if ((h[i] - ourHeight) * (h[i + 1] - ourHeight) > 0.0) continue;
            float lo = links[i], hi = links[i + 1];
            double hLo = h[i];
            for (int k = 0; k < 5 && best.gap > 0.002; ++k) {
                float mid = 0.5f * (lo + hi);
                double hm = measure(mid, pose);
                if ((hm - ourHeight) * (hLo - ourHeight) > 0.0) {
                    lo = mid;
                    hLo = hm;
                } else {
                    hi = mid;
                }
            }
        }
        if (best.gap < 0.01) break;
    }
    found[c.name] = best;
    return best;
}

// Both solvers in one loop on the same particles, timed step by step.
void RunVersusBullet(benchmark::State& state, const BodyCase& body, const std::string& sceneText) {
    OurScene ours(body, sceneText);
    if (!ours.ok()) {
        state.SkipWithError("the body did not load");
        return;
    }
    const BulletTuning tuning = MatchBullet(body, ours.Height());
    BulletScene theirs(body, tuning.linkStiffness, tuning.poseStiffness);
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
    auto steps = static_cast<double>(state.iterations());
    const int n = body.blueprint.particleCount();
    BodyCounters(state, body);
    SetCounters(state, "ours", oursSeconds, steps, n, body.passes(), static_cast<double>(oursAllocs));
    SetCounters(state, "bullet", theirsSeconds, steps, n, body.passes(), static_cast<double>(theirsAllocs));
    state.counters["bullet_over_ours"] = oursSeconds > 0.0 ? theirsSeconds / oursSeconds : 0.0;
    state.counters["ours_height"] = ours.Height();
    state.counters["bullet_height"] = theirs.Height();
    state.counters["height_gap_pct"] = 100.0 * std::fabs(theirs.Height() - ours.Height()) / ours.Height();
    LayoutCounters(state, *ours.solver);
    state.counters["bullet_link_stiffness"] = tuning.linkStiffness;
    state.counters["bullet_pose_stiffness"] = tuning.poseStiffness;
}
#endif

// The bodies by name, made on first use (the loader's component table is
// complete only once every static initialiser has run).
const BodyCase* FindBody(const std::string& name, std::string& sceneText, std::string& error) {
    static std::map<std::string, BodyCase> bodies;
    static std::string playerScene, playerError;
    if (bodies.empty()) {
        bodies["player_jelly"] = PlayerJellyCase(playerScene, playerError);
        for (int i = 0; i < 3; ++i) {
            BodyCase c = LatticeCase(i);
            bodies[c.name] = std::move(c);
        }
    }
    sceneText = name == "player_jelly" ? playerScene : std::string();
    error = playerError;
    if (name == "player_jelly" && playerScene.empty()) return nullptr;
    auto it = bodies.find(name);
    return it == bodies.end() ? nullptr : &it->second;
}

using BodyRun = void (*)(benchmark::State&, const BodyCase&, const std::string&);

void Register(const std::string& family, BodyRun run) {
    for (const char* name : {"player_jelly", "lattice_250", "lattice_1000", "lattice_4000"}) {
        std::string body = name;
        benchmark::RegisterBenchmark((family + "/" + body).c_str(), [run, body](benchmark::State& s) {
            std::string sceneText, error;
            const BodyCase* c = FindBody(body, sceneText, error);
            if (c == nullptr) {
                s.SkipWithError(error.c_str());
                return;
            }
            run(s, *c, sceneText);
        })->Unit(benchmark::kMicrosecond);
    }
}

const bool kRegistered = [] {
    Register("BM_SoftBodyStep", RunSoftBodyStep);
    for (SoftBodySimd simd : {SoftBodySimd::Scalar, SoftBodySimd::Vector4, SoftBodySimd::Avx2}) {
        for (const char* name : {"player_jelly", "lattice_1000"}) {
            std::string body = name;
            benchmark::RegisterBenchmark((std::string("BM_SoftBodySimd/") + body + "/" + SoftBodySimdName(simd)).c_str(),
                                         [body, simd](benchmark::State& s) {
                                             std::string sceneText, error;
                                             const BodyCase* c = FindBody(body, sceneText, error);
                                             if (c == nullptr) {
                                                 s.SkipWithError(error.c_str());
                                                 return;
                                             }
                                             RunOnSimdPath(s, *c, sceneText, simd);
                                         })
                ->Unit(benchmark::kMicrosecond);
        }
    }
#ifdef WOBBLE_HAVE_BULLET
    Register("BM_SoftBodyVersusBullet", RunVersusBullet);
#endif
    return true;
}();

}  // namespace
}  // namespace wobble
