// What smooth drawing costs: a headless frame of level 1 as the game runs it
// (1/60 s frames, so most frames hold one physics step and every sixth none),
// the skinning of the player's body for one drawn frame, a skinned body's
// first bind, what drawing between physics steps adds to a frame, and the
// CPU side of a drawn frame (gathering what to draw, skinning included)
// without any GL.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/camera/camera.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/render_scene.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/render/softbody_pose_history.h"
#include "engine/runtime/engine.h"
#include "engine/settings/storage.h"
#include "engine/softbody/softbody_actor.h"
#include "game/core/game_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"

namespace wobble {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Level 1 from the game's scene list, started, with the stick pushed right.
std::unique_ptr<Engine> StartLevel1() {
    auto e = std::make_unique<Engine>(std::make_unique<HeadlessPlatform>(540, 960), std::string(WOBBLE_SOURCE_DIR) + "/data");
    LoadError err;
    if (!e->LoadData(err)) return nullptr;
    e->AttachSettings(std::make_unique<SettingsStore>(std::make_unique<MemoryStorage>()));
    std::string bootErr;
    if (!e->Boot(1, bootErr) || !GameManager::instance || !PlayerController::instance) return nullptr;
    e->RunFrame(kFrame);
    GameManager::instance->StartGame();
    return e;
}

// Right, left, right...: two seconds each way, so the jelly keeps rolling
// without leaving the start of the course.
Vec2 Stick(std::int64_t frame) { return (frame / 120) % 2 == 0 ? Vec2{1, 0} : Vec2{-1, 0}; }

// Allocations since `before`, per one of `n` iterations.
double AllocationsEach(std::uint64_t before, std::int64_t n) {
    return static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(n > 0 ? n : 1);
}

// Level 1 rolling for five seconds, every buffer at its working size; null
// (and the benchmark marked skipped) when it does not start. `frame` counts on.
std::unique_ptr<Engine> RollingLevel1(benchmark::State& state, std::int64_t& frame) {
    auto e = StartLevel1();
    if (!e) {
        state.SkipWithError("level 1 did not start");
        return nullptr;
    }
    for (frame = 0; frame < 300; ++frame) {
        JoystickManager::instance->screenDelta = Stick(frame);
        e->RunFrame(kFrame);
    }
    return e;
}

void BM_HeadlessLevelFrame(benchmark::State& state) {
    std::int64_t frame = 0;
    auto engine = RollingLevel1(state, frame);
    if (!engine) return;
    std::uint64_t before = bench::AllocationCount();
    std::int64_t frames = 0;
    for (auto _ : state) {
        JoystickManager::instance->screenDelta = Stick(frame++);
        engine->RunFrame(kFrame);
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        AllocationsEach(before, frames);
}
BENCHMARK(BM_HeadlessLevelFrame)->Unit(benchmark::kMicrosecond);

SkinnedMeshRenderer* PlayerBody() {
    PlayerController* p = PlayerController::instance.get();
    return p ? p->GetComponentInChildren<SkinnedMeshRenderer>() : nullptr;
}

// One skin update of the player's body in mid-roll.
void BM_SkinPlayerBody(benchmark::State& state) {
    std::int64_t frame = 0;
    auto engine = RollingLevel1(state, frame);
    if (!engine) return;
    SkinnedMeshRenderer* body = PlayerBody();
    if (body == nullptr) {
        state.SkipWithError("the player has no skinned body");
        return;
    }
    body->UpdateSkin();
    std::uint64_t before = bench::AllocationCount();
    std::int64_t n = 0;
    for (auto _ : state) {
        body->UpdateSkin();
        benchmark::DoNotOptimize(body->deformedMesh());
        ++n;
    }
    state.counters["allocs_per_skin"] = AllocationsEach(before, n);
    state.counters["vertices"] = body->deformedMesh() ? body->deformedMesh()->vertexCount() : 0;
}
BENCHMARK(BM_SkinPlayerBody)->Unit(benchmark::kMicrosecond);

// A skinned body met for the first time since its scene loaded, as every
// level start and restart does: the binding to the particles and the first skin.
void BM_SkinnedBodyRebind(benchmark::State& state) {
    std::int64_t frame = 0;
    auto engine = RollingLevel1(state, frame);
    if (!engine) return;
    SkinnedMeshRenderer* body = PlayerBody();
    if (body == nullptr) {
        state.SkipWithError("the player has no skinned body");
        return;
    }
    World& w = engine->world();
    Transform* parent = &body->transform();
    std::uint64_t before = bench::AllocationCount();
    std::int64_t n = 0;
    for (auto _ : state) {
        GameObject* o = w.CreateObject("rebind", parent);
        auto* smr = o->AddComponent<SkinnedMeshRenderer>();
        smr->mesh = body->mesh;
        smr->UpdateSkin();
        benchmark::DoNotOptimize(smr->deformedMesh());
        w.Destroy(o);
        w.ProcessDestroys();
        ++n;
    }
    state.counters["allocs_per_rebind"] = AllocationsEach(before, n);
}
BENCHMARK(BM_SkinnedBodyRebind)->Unit(benchmark::kMicrosecond);

// What drawing between physics steps adds to a frame of level 1 with one
// step in it: keeping the poses of every transform that physics moves
// (before and after the step), recording the particles, and working out the
// player's drawn particles and drawn pose for the frame.
void BM_DrawnPoseInterpolation(benchmark::State& state) {
    std::int64_t frame = 0;
    auto engine = RollingLevel1(state, frame);
    if (!engine) return;
    World& w = engine->world();
    SoftBodyActor& body = *PlayerController::instance->softbody;
    SoftBodyPoseHistory history;
    history.Record(engine->softBodies());
    std::vector<Vec3> drawn(static_cast<std::size_t>(body.particleCount()));
    std::uint64_t before = bench::AllocationCount();
    std::int64_t n = 0;
    for (auto _ : state) {
        w.BeginPhysicsPoses();
        w.EndPhysicsPoses();
        history.Record(engine->softBodies());
        history.DrawnParticles(body, drawn.data());
        benchmark::DoNotOptimize(drawn.data());
        Quat r = body.transform().drawnRotation();
        benchmark::DoNotOptimize(r);
        ++n;
    }
    state.counters["allocs_per_frame"] = AllocationsEach(before, n);
    state.counters["posed_transforms"] = static_cast<double>(w.PhysicsPosedCount());
    state.counters["particles"] = body.particleCount();
}
BENCHMARK(BM_DrawnPoseInterpolation)->Unit(benchmark::kMicrosecond);

// What a drawn frame does on the CPU before any GL call: the camera's choice
// and the gathering of every item (skinning included where it happens there).
void BM_DrawnFrameGather(benchmark::State& state) {
    std::int64_t frame = 0;
    auto engine = RollingLevel1(state, frame);
    if (!engine) return;
    World& w = engine->world();
    RenderScene scene;
    Camera* cam = Camera::Main(w);
    scene.Gather(w, cam, 540, 960);
    std::uint64_t before = bench::AllocationCount();
    std::int64_t n = 0;
    for (auto _ : state) {
        engine->cameraBrain().Update(w, 0.0f);
        scene.Gather(w, cam, 540, 960);
        benchmark::DoNotOptimize(scene.items().data());
        ++n;
    }
    state.counters["allocs_per_frame"] = AllocationsEach(before, n);
    state.counters["items"] = static_cast<double>(scene.items().size());
}
BENCHMARK(BM_DrawnFrameGather)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
