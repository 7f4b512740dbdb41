// The frame loop: the cost of dispatching the phases to many components, the
// allocations of a steady frame, and launch to first frame on the real data.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"

namespace wobble {
namespace {

struct Busy : Component {
    int counter = 0;
    void OnPhysicsStep() override { ++counter; }
    void OnUpdate() override { ++counter; }
    void OnLateUpdate() override { counter += 2; }
};

// Every frame at 50 frames per second holds exactly one physics step, so each
// component gets one physics, one update and one late-update call per frame.
void BM_FrameDispatch(benchmark::State& state) {
    auto engine = bench::MakeEngine();
    if (!engine) {
        state.SkipWithError("data did not load");
        return;
    }
    // No scene: the world holds only the components under test, so the
    // figure is the cost of the dispatch itself.
    World& w = engine->world();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) w.CreateObject("busy")->AddComponent<Busy>();
    for (int i = 0; i < 5; ++i) engine->RunFrame(0.02f);
    std::uint64_t allocBefore = bench::ProgramAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine->RunFrame(0.02f);
        ++frames;
    }
    std::uint64_t allocs = bench::ProgramAllocationCount() - allocBefore;
    state.counters["ns_per_component_frame"] =
        benchmark::Counter(static_cast<double>(frames) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
}
BENCHMARK(BM_FrameDispatch)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Launch to first frame: read and check the scene list and every scene, load
// the entry scene, run one frame.
void BM_LaunchToFirstFrame(benchmark::State& state) {
    double ms = 0.0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        auto engine = bench::MakeEngine();
        std::string err;
        engine->Boot(0, err);
        engine->RunFrame(1.0f / 60.0f);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize(engine.get());
    }
    state.counters["ms_to_first_frame"] = ms / static_cast<double>(state.iterations());
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_MB"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LaunchToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
