// The soft-body solver against Bullet's soft bodies on the same particle sets
// (about 250, 1,000 and 4,000 particles resting on a ground box), the same
// step (0.02 s) and the same solver iteration count, plus the trigger pass.
// Counters: microseconds per step, nanoseconds per particle-iteration (step
// time / (particles x constraint passes)), allocations per step, and the ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/softbody/softbody_actor.h"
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
constexpr int kSubsteps = 4;
constexpr int kIterations = 2;
constexpr int kPasses = kSubsteps * kIterations;  // constraint passes per step, the same for both
constexpr float kSpacing = 0.16f;
constexpr int kSettleSteps = 100;

// Body sizes whose lattices hold about 250, 1,000 and 4,000 particles.
JellyBodyParams ParamsFor(int sizeIndex) {
    const float sizes[] = {1.0f, 1.6f, 2.75f};
    JellyBodyParams p;
    float s = sizes[sizeIndex];
    p.size = {s, s, s};
    p.particleSpacing = kSpacing;
    p.totalMass = s * s * s;
    return p;
}

struct OurScene {
    PhysicsWorld physics;
    SoftBodySystem system;
    World world;
    SoftBodySolver* solver = nullptr;
    SoftBodyActor* actor = nullptr;

    explicit OurScene(const SoftBodyBlueprint& bp, float lift) {
        world.Provide<PhysicsWorld>(&physics);
        world.Provide<SoftBodySystem>(&system);
        GameObject* ground = world.CreateObject("ground");
        ground->transform().SetPosition({0, -0.5f, 0});
        ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
        GameObject* so = world.CreateObject("solver");
        solver = so->AddComponent<SoftBodySolver>();
        solver->substeps = kSubsteps;
        solver->iterations = kIterations;
        GameObject* body = world.CreateObject("body", &so->transform());
        body->transform().SetPosition({0, lift, 0});
        actor = body->AddComponent<SoftBodyActor>();
        actor->SetBlueprint(bp);
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    void Step() {
        system.Step(world, kDt);
        physics.DetectTriggers(world);
    }
};

float Lift(const SoftBodyBlueprint& bp) {
    float lo = 0.0f;
    for (const BlueprintParticle& p : bp.particles) lo = std::fmin(lo, p.restPosition.y - p.radius);
    return -lo + 0.01f;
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

    explicit BulletScene(const SoftBodyBlueprint& bp, float lift) {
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

        std::vector<btVector3> pos;
        std::vector<btScalar> mass;
        for (const BlueprintParticle& p : bp.particles) {
            pos.emplace_back(p.restPosition.x, p.restPosition.y + lift, p.restPosition.z);
            mass.push_back(p.mass);
        }
        body = new btSoftBody(&info, static_cast<int>(pos.size()), pos.data(), mass.data());
        const float reach = kSpacing * 1.415f;
        for (int i = 0; i < static_cast<int>(pos.size()); ++i) {
            for (int j = i + 1; j < static_cast<int>(pos.size()); ++j) {
                if ((pos[static_cast<std::size_t>(i)] - pos[static_cast<std::size_t>(j)]).length() <= reach) body->appendLink(i, j);
            }
        }
        body->m_cfg.piterations = kPasses;
        body->m_cfg.kDF = 0.6f;
        body->m_cfg.kMT = 0.2f;
        body->m_cfg.collisions = btSoftBody::fCollision::SDF_RS;
        body->getCollisionShape()->setMargin(kSpacing * 0.5f);
        body->setPose(false, true);
        body->m_materials[0]->m_kLST = 0.5f;
        dynamics->addSoftBody(body);
        for (int i = 0; i < kSettleSteps; ++i) Step();
    }
    ~BulletScene() {
        dynamics->removeSoftBody(body);
        delete body;
        dynamics->removeRigidBody(ground.get());
    }
    void Step() { dynamics->stepSimulation(kDt, 0); }
};
#endif

void SetCounters(benchmark::State& state, const char* prefix, double seconds, double steps, int particles, double allocs) {
    double usPerStep = seconds * 1e6 / steps;
    state.counters[std::string(prefix) + "_us_per_step"] = usPerStep;
    state.counters[std::string(prefix) + "_ns_per_particle_iter"] = usPerStep * 1e3 / (particles * kPasses);
    state.counters[std::string(prefix) + "_allocs_per_step"] = allocs / steps;
}

// Our solver alone: one physics step (solver, contacts, report, trigger pass) per iteration.
void BM_SoftBodyStep(benchmark::State& state) {
    SoftBodyBlueprint bp = BuildJellyBody(ParamsFor(static_cast<int>(state.range(0))));
    OurScene scene(bp, Lift(bp));
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        scene.Step();
        allocs += bench::AllocationCount() - before;
    }
    auto steps = static_cast<double>(state.iterations());
    state.counters["particles"] = bp.particleCount();
    state.counters["passes"] = kPasses;
    state.counters["ns_per_particle_iter"] =
        benchmark::Counter(static_cast<double>(bp.particleCount()) * kPasses * steps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / steps;
    state.counters["resting_height"] = scene.actor->CenterOfMass().y;
}
BENCHMARK(BM_SoftBodyStep)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

#ifdef WOBBLE_HAVE_BULLET
// Both solvers in one loop on the same particles, timed step by step.
void BM_SoftBodyVersusBullet(benchmark::State& state) {
    SoftBodyBlueprint bp = BuildJellyBody(ParamsFor(static_cast<int>(state.range(0))));
    float lift = Lift(bp);
    OurScene ours(bp, lift);
    BulletScene theirs(bp, lift);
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
    state.counters["particles"] = bp.particleCount();
    state.counters["passes"] = kPasses;
    SetCounters(state, "ours", oursSeconds, steps, bp.particleCount(), static_cast<double>(oursAllocs));
    SetCounters(state, "bullet", theirsSeconds, steps, bp.particleCount(), static_cast<double>(theirsAllocs));
    state.counters["bullet_over_ours"] = oursSeconds > 0.0 ? theirsSeconds / oursSeconds : 0.0;
    state.counters["ours_height"] = ours.actor->CenterOfMass().y;
    btVector3 lo, hi;
    theirs.body->getAabb(lo, hi);
    state.counters["bullet_height"] = 0.5 * (lo.y() + hi.y());
}
BENCHMARK(BM_SoftBodyVersusBullet)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
#endif

// The trigger pass over n colliders laid along a level: solid blocks, trigger
// volumes and bodies in between, a few overlapping. Linear, not quadratic.
void BM_TriggerPass(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    PhysicsWorld physics;
    World world;
    world.Provide<PhysicsWorld>(&physics);
    for (int i = 0; i < n; ++i) {
        GameObject* o = world.CreateObject("c");
        o->transform().SetPosition({static_cast<float>(i) * 0.8f, static_cast<float>(i % 3), 0});
        auto* b = o->AddComponent<BoxCollider>();
        b->isTrigger = i % 3 == 0;
        if (i % 3 == 1) o->AddComponent<Rigidbody>();
    }
    // Two warm-up passes: the pair lists alternate between two buffers that grow once.
    physics.DetectTriggers(world);
    physics.DetectTriggers(world);
    std::uint64_t allocs = 0;
    for (auto _ : state) {
        std::uint64_t before = bench::AllocationCount();
        physics.DetectTriggers(world);
        allocs += bench::AllocationCount() - before;
    }
    state.counters["colliders"] = n;
    state.counters["pairs"] = physics.TriggerPairCount();
    state.counters["ns_per_collider"] = benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TriggerPass)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
