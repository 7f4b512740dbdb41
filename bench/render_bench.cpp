// Drawing a level offscreen at 540 x 960 on this machine's GL (software Mesa
// here): frames per second and draw calls, for the whole frame (game and
// physics included) and for the renderer alone, with and without 4x
// multisampling. The goal is 60 frames per second or more.
#include <benchmark/benchmark.h>

#if defined(WOBBLE_HAS_GL)

#include <time.h>

#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/asset_paths.h"
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"

namespace wobble {
namespace {

EglOffscreen* Context() {
    static EglOffscreen* context = [] {
        auto* c = new EglOffscreen();
        std::string error;
        if (!c->Create(error)) {
            delete c;
            return static_cast<EglOffscreen*>(nullptr);
        }
        SetAssetRoot(WOBBLE_ASSET_DIR);
        return c;
    }();
    return context;
}

struct Rig {
    std::unique_ptr<Engine> engine;
    GlRenderer* gl = nullptr;
};

Rig MakeRig(int msaa, int level) {
    Rig r;
    r.engine = bench::MakeEngine(std::make_unique<HeadlessPlatform>(540, 960));
    if (!r.engine) return r;
    GlRendererOptions o;
    o.msaaSamples = msaa;
    auto gl = std::make_unique<GlRenderer>(o);
    std::string e;
    if (!gl->Init(e)) {
        r.engine.reset();
        return r;
    }
    r.gl = gl.get();
    r.engine->SetRenderer(std::move(gl));
    std::string bootErr;
    r.engine->Boot(level, bootErr);
    // Past the fader, with the start camera on the level.
    for (int i = 0; i < 90; ++i) r.engine->RunFrame(1.0f / 60.0f);
    r.gl->Finish();
    return r;
}

// Processor time of the whole program (the driver's drawing threads
// included) and of the calling thread alone, in milliseconds: on a busy
// machine these move less than the wall-clock frames per second.
struct CpuClock {
    double process = 0.0, thread = 0.0;
    static double Ms(clockid_t id) {
        timespec t{};
        clock_gettime(id, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
    }
    static CpuClock Now() { return {Ms(CLOCK_PROCESS_CPUTIME_ID), Ms(CLOCK_THREAD_CPUTIME_ID)}; }
};

// allocs: what our code allocated; all: the GL driver's allocations inside its calls included.
void Report(benchmark::State& state, const Rig& r, std::int64_t frames, std::uint64_t allocs, std::uint64_t all,
            const CpuClock& start) {
    const CpuClock end = CpuClock::Now();
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["cpu_ms_per_frame"] = (end.process - start.process) / n;
    state.counters["main_thread_ms_per_frame"] = (end.thread - start.thread) / n;
    const RenderStats& s = r.gl->lastFrameStats();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["items"] = s.items;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["driver_allocs_per_frame"] = static_cast<double>(all - allocs) / static_cast<double>(frames ? frames : 1);
}

// Whole frames: input, physics, game, then drawing, finished on the GPU.
void BM_LevelFrame(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    Rig r = MakeRig(static_cast<int>(state.range(0)), 1);
    if (!r.engine) {
        state.SkipWithError("level or renderer did not start");
        return;
    }
    std::int64_t frames = 0;
    std::uint64_t before = bench::AllocationCount();
    std::uint64_t ownBefore = bench::ProgramAllocationCount();
    const CpuClock cpu = CpuClock::Now();
    for (auto _ : state) {
        r.engine->RunFrame(1.0f / 60.0f);
        r.gl->Finish();
        ++frames;
    }
    Report(state, r, frames, bench::ProgramAllocationCount() - ownBefore, bench::AllocationCount() - before, cpu);
}
BENCHMARK(BM_LevelFrame)->Arg(0)->Arg(4)->ArgName("msaa")->Unit(benchmark::kMillisecond)->UseRealTime();

// The renderer alone on a standing frame.
void BM_LevelDraw(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    Rig r = MakeRig(static_cast<int>(state.range(0)), 1);
    if (!r.engine) {
        state.SkipWithError("level or renderer did not start");
        return;
    }
    std::int64_t frames = 0;
    std::uint64_t before = bench::AllocationCount();
    std::uint64_t ownBefore = bench::ProgramAllocationCount();
    const CpuClock cpu = CpuClock::Now();
    for (auto _ : state) {
        r.gl->Render(r.engine->world());
        r.gl->Finish();
        ++frames;
    }
    Report(state, r, frames, bench::ProgramAllocationCount() - ownBefore, bench::AllocationCount() - before, cpu);
}
BENCHMARK(BM_LevelDraw)->Arg(0)->Arg(4)->ArgName("msaa")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace wobble

#endif  // WOBBLE_HAS_GL
