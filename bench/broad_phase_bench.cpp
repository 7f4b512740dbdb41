// The trigger pass (world shapes, broad phase, exact tests, reports) over n
// colliders in three layouts: strung along a level in a row, stacked in
// sixteen columns, and packed into one level's length (60 units) in rows that
// grow with n. A third are trigger volumes, a third are bodies, the rest plain
// solids. The cost per collider should stay about flat as n grows in all three.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/alloc_counter.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace wobble {
namespace {

enum class Layout { Row, Columns, Level };

Vec3 PlaceOf(Layout layout, int i, int n) {
    switch (layout) {
        case Layout::Row:
            return {static_cast<float>(i) * 0.8f, static_cast<float>(i % 3), 0};
        case Layout::Columns: {
            const int columns = 16;
            // Each box rests a little into the one below.
            return {static_cast<float>(i % columns) * 3.0f, static_cast<float>(i / columns) * 0.9f, 0};
        }
        case Layout::Level:
        default: {
            // 75 colliders to a row of the level's 60 units; more colliders, more rows.
            const int perRow = 75;
            (void)n;
            return {static_cast<float>(i % perRow) * 0.8f, static_cast<float>(i / perRow) * 1.5f + static_cast<float>(i % 3) * 0.3f, 0};
        }
    }
}

void RunTriggerPass(benchmark::State& state, Layout layout) {
    const int n = static_cast<int>(state.range(0));
    PhysicsWorld physics;
    World world;
    world.Provide<PhysicsWorld>(&physics);
    for (int i = 0; i < n; ++i) {
        GameObject* o = world.CreateObject("c");
        o->transform().SetPosition(PlaceOf(layout, i, n));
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

void BM_TriggerPass_Row(benchmark::State& state) { RunTriggerPass(state, Layout::Row); }
void BM_TriggerPass_Columns(benchmark::State& state) { RunTriggerPass(state, Layout::Columns); }
void BM_TriggerPass_Level(benchmark::State& state) { RunTriggerPass(state, Layout::Level); }
#define WOBBLE_COLLIDER_COUNTS ->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_TriggerPass_Row) WOBBLE_COLLIDER_COUNTS;
BENCHMARK(BM_TriggerPass_Columns) WOBBLE_COLLIDER_COUNTS;
BENCHMARK(BM_TriggerPass_Level) WOBBLE_COLLIDER_COUNTS;

}  // namespace
}  // namespace wobble
