// Drawing a level offscreen at 540 x 960 on this machine's GL (software Mesa
// here): frames per second and draw calls, for the whole frame (game and
// physics included) and for the renderer alone, with and without 4x
// multisampling. The goal is 60 frames per second or more. The editor's view
// of the biggest level with every overlay on is measured the same way, and its
// debug draw phase alone on the CPU (goal: 1 ms or less).
#include <benchmark/benchmark.h>

#if defined(WOBBLE_HAS_GL)

#include <time.h>

#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "engine/editor/editor_session.h"
#include "engine/platform/headless_platform.h"
#include "engine/core/asset_paths.h"
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"
#include "game/player/player_controller.h"
#include "game/testtools/level_route_overlay.h"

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

// The biggest level, whose editor view the editor benchmarks draw.
constexpr int kBiggestLevel = 3;

Rig MakeRig(int msaa, int level, bool editor = false, int width = 540, int height = 960) {
    Rig r;
    r.engine = bench::MakeEngine(std::make_unique<HeadlessPlatform>(width, height));
    if (!r.engine) return r;
    GlRendererOptions o;
    o.msaaSamples = msaa;
    o.multisampleInSoftware = true;  // the rows say 4x MSAA: measure that, whatever the driver
    auto gl = std::make_unique<GlRenderer>(o);
    std::string e;
    if (!gl->Init(e)) {
        r.engine.reset();
        return r;
    }
    r.gl = gl.get();
    r.engine->SetRenderer(std::move(gl));
    if (editor) r.engine->SetEditorMode(true);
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

// Runs whole frames, each `nextDelta()` seconds long and finished on the GPU,
// for as long as the benchmark asks, and reports them.
template <class NextDelta>
void TimeWholeFrames(benchmark::State& state, Rig& r, NextDelta nextDelta) {
    std::int64_t frames = 0;
    std::uint64_t before = bench::AllocationCount();
    std::uint64_t ownBefore = bench::ProgramAllocationCount();
    const CpuClock cpu = CpuClock::Now();
    for (auto _ : state) {
        r.engine->RunFrame(nextDelta());
        r.gl->Finish();
        ++frames;
    }
    Report(state, r, frames, bench::ProgramAllocationCount() - ownBefore, bench::AllocationCount() - before, cpu);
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
    TimeWholeFrames(state, r, [] { return 1.0f / 60.0f; });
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

// The same standing frame single-sampled on a tall phone's screen, 1080 x 1920.
void BM_LevelDrawTall(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    Rig r = MakeRig(0, 1, false, 1080, 1920);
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
BENCHMARK(BM_LevelDrawTall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The editor as the designer sees it: every overlay on (gizmos, colliders,
// particles, contacts, velocity, route), the level running.
struct EditorRig {
    Rig rig;
    std::unique_ptr<EditorSession> session;
};

EditorRig MakeEditorRig(int msaa, bool editor = true) {
    EditorRig e;
    e.rig = MakeRig(msaa, kBiggestLevel, editor);
    if (!e.rig.engine || !editor) return e;
    Engine& engine = *e.rig.engine;
    e.session = std::make_unique<EditorSession>(engine, std::string(WOBBLE_SOURCE_DIR) + "/data");
    e.session->SetVelocityDrawer([](const Component& c) { return dynamic_cast<const PlayerController*>(&c) != nullptr; });
    World& world = engine.world();
    e.session->SetRouteOverlay([&world](DebugDraw& dd) { route_overlay::Draw(world, dd); });
    std::string error;
    e.session->Open(kBiggestLevel, error);
    // The level playing, as the designer watches it (a level opens standing still for editing).
    e.session->Play(error);
    for (int i = 0; i < 90; ++i) engine.RunFrame(1.0f / 60.0f);
    e.rig.gl->Finish();
    return e;
}

void ReportOverlay(benchmark::State& state, Engine& engine) {
    state.counters["debug_lines"] = static_cast<double>(engine.debugDraw().lines().size());
    state.counters["debug_shapes"] = static_cast<double>(engine.debugDraw().shapes().size());
}

// The editor debug draw phase alone, on the CPU: the components' aids and the
// editor's overlays collected into the debug buffers.
void BM_EditorDrawCollect(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    EditorRig e = MakeEditorRig(0);
    if (!e.rig.engine) {
        state.SkipWithError("level or renderer did not start");
        return;
    }
    std::int64_t frames = 0;
    std::uint64_t before = bench::ProgramAllocationCount();
    for (auto _ : state) {
        e.rig.engine->CollectEditorDebugDraw();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(bench::ProgramAllocationCount() - before) / static_cast<double>(frames ? frames : 1);
    ReportOverlay(state, *e.rig.engine);
}
BENCHMARK(BM_EditorDrawCollect)->Unit(benchmark::kMicrosecond);

// Whole frames of the biggest level finished on the GPU (software Mesa here),
// with the editor window's 4x multisampling and without: the game's own frame
// (editor 0) beside the editor's with every overlay on (editor 1).
void BM_EditorFrame(benchmark::State& state) {
    if (Context() == nullptr) {
        state.SkipWithError("no offscreen GL");
        return;
    }
    const bool editor = state.range(1) != 0;
    EditorRig e = MakeEditorRig(static_cast<int>(state.range(0)), editor);
    if (!e.rig.engine) {
        state.SkipWithError("level or renderer did not start");
        return;
    }
    TimeWholeFrames(state, e.rig, [&] { return editor ? e.session->NextFrameDelta(1.0f / 60.0f) : 1.0f / 60.0f; });
    ReportOverlay(state, *e.rig.engine);
}
BENCHMARK(BM_EditorFrame)
    ->ArgsProduct({{0, 4}, {0, 1}})
    ->ArgNames({"msaa", "editor"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace wobble

#endif  // WOBBLE_HAS_GL
