// The jelly player on the test level: the cost of a whole frame with the
// stick held (controller, solver step with its contacts, triggers, the rest
// of the level), the controller's own physics step, and the allocations of
// both in steady play (there should be none).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/scene_io/scene_loader.h"
#include "engine/settings/storage.h"
#include "engine/softbody/softbody_actor.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"

namespace wobble {
namespace {

// The game's data with the test level built in place of a listed scene.
std::unique_ptr<Engine> LoadTestLevel() {
    auto e = bench::MakeEngine();
    if (!e) return nullptr;
    LoadError err;
    SceneLoader loader(bench::DataDir());
    World& w = e->world();
    w.BeginBuild();
    bool ok = loader.LoadFile("scenes/test_level.json", w, err);
    w.EndBuild();
    if (!ok || !PlayerController::instance) return nullptr;
    return e;
}

// A stick that sweeps right, up, left and down over four seconds.
Vec2 Stick(std::int64_t frame) {
    switch ((frame / 50) % 4) {
        case 0: return {1, 0};
        case 1: return {0, 1};
        case 2: return {-1, 0};
        default: return {0, -1};
    }
}

void BM_PlayerFrame(benchmark::State& state) {
    auto engine = LoadTestLevel();
    if (!engine) {
        state.SkipWithError("the test level did not load");
        return;
    }
    JoystickManager& joystick = *JoystickManager::instance;
    std::int64_t frame = 0;
    // Warm up: every buffer reaches its working size.
    for (; frame < 400; ++frame) {
        joystick.screenDelta = Stick(frame);
        engine->RunFrame(0.02f);
    }
    std::uint64_t allocBefore = bench::ProgramAllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        joystick.screenDelta = Stick(frame++);
        engine->RunFrame(0.02f);  // one physics step per frame
        ++frames;
    }
    std::uint64_t allocs = bench::ProgramAllocationCount() - allocBefore;
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames ? frames : 1);
    state.counters["particles"] = PlayerController::instance->softbody->particleCount();
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMicrosecond);

// The controller's physics step alone (measurements, regular movement with
// its force, torque and stretch entries), without the solver stepping.
void BM_PlayerControllerStep(benchmark::State& state) {
    auto engine = LoadTestLevel();
    if (!engine) {
        state.SkipWithError("the test level did not load");
        return;
    }
    for (int i = 0; i < 60; ++i) engine->RunFrame(0.02f);
    PlayerController& player = *PlayerController::instance;
    JoystickManager& joystick = *JoystickManager::instance;
    joystick.screenDelta = {0.3f, 1.0f};  // push and stretch: every term of the step
    World& w = engine->world();
    w.time().inPhysicsStep = true;
    std::uint64_t allocBefore = bench::ProgramAllocationCount();
    std::int64_t steps = 0;
    for (auto _ : state) {
        player.isGrounded = true;
        player.OnPhysicsStep();
        ++steps;
    }
    w.time().inPhysicsStep = false;
    std::uint64_t allocs = bench::ProgramAllocationCount() - allocBefore;
    state.counters["allocs_per_step"] = static_cast<double>(allocs) / static_cast<double>(steps ? steps : 1);
}
BENCHMARK(BM_PlayerControllerStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
