// The real levels headless, as `wobble --autoplay` runs them: 1/60 s frames
// with the route bot at the stick, start screen, play, end screen and the next
// level included. Counters: microseconds per frame over all frames and over
// the frames of play (the level running, no scene load), and allocations in
// those frames of play (steady play should make none; events such as a hit or
// a jump may). And a level restart:
// how long reloading the level takes and how much it allocates.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "bench/alloc_counter.h"
#include "bench/bench_data.h"
#include "engine/audio/audio_system.h"
#include "engine/platform/headless_audio_output.h"
#include "engine/core/asset_paths.h"
#include "engine/math/random.h"
#include "game/core/game_manager.h"
#include "game/records/ghost_jelly.h"
#include "game/testtools/route_bot.h"

namespace wobble {
namespace {

struct Playing {
    std::unique_ptr<Engine> engine;
    HeadlessPlatform* platform = nullptr;
    std::unique_ptr<RouteBot> bot;
};

Playing StartLevel(int level) {
    Playing p;
    auto platform = std::make_unique<HeadlessPlatform>();
    p.platform = platform.get();
    p.engine = bench::MakeEngine(std::move(platform));
    if (!p.engine) return p;
    p.engine->world().random().Seed(0x5eed);
    std::string err;
    if (!p.engine->Boot(level, err)) {
        p.engine.reset();
        return p;
    }
    p.bot = std::make_unique<RouteBot>(p.engine->world(), *p.platform);
    return p;
}

void BM_LevelPlayHeadless(benchmark::State& state) {
    Playing p = StartLevel(static_cast<int>(state.range(0)));
    if (!p.engine) {
        state.SkipWithError("the level did not load");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const float dt = 1.0f / 60.0f;
    // The first seconds: start screen, the first tap, buffers reach their size.
    for (int i = 0; i < 240; ++i) {
        p.bot->Drive();
        p.engine->RunFrame(dt);
    }
    double seconds = 0.0, playSeconds = 0.0;
    std::int64_t frames = 0, playFrames = 0, allocatingPlayFrames = 0;
    std::uint64_t playAllocs = 0;
    for (auto _ : state) {
        const GameManager* before = GameManager::instance.get();
        const bool wasPlaying = before != nullptr && before->isLevelActive;
        std::uint64_t a0 = bench::ProgramAllocationCount();
        auto t0 = Clock::now();
        p.bot->Drive();
        p.engine->RunFrame(dt);
        auto t1 = Clock::now();
        std::uint64_t a1 = bench::ProgramAllocationCount();
        const GameManager* after = GameManager::instance.get();
        ++frames;
        seconds += std::chrono::duration<double>(t1 - t0).count();
        if (wasPlaying && after == before && after->isLevelActive) {
            ++playFrames;
            playSeconds += std::chrono::duration<double>(t1 - t0).count();
            playAllocs += a1 - a0;
            if (a1 != a0) ++allocatingPlayFrames;
        }
    }
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
    state.counters["play_frames"] = static_cast<double>(playFrames);
    state.counters["play_us_per_frame"] = playFrames > 0 ? playSeconds * 1e6 / static_cast<double>(playFrames) : 0.0;
    state.counters["allocs_per_play_frame"] = playFrames > 0 ? static_cast<double>(playAllocs) / static_cast<double>(playFrames) : 0.0;
    // Events allocate now and then (a hit changes the jelly's look, a jump
    // starts a routine); this says in how many frames of play anything did.
    state.counters["allocating_play_frames"] = static_cast<double>(allocatingPlayFrames);
    state.counters["levels_won"] = p.bot->levelsWon();
}
BENCHMARK(BM_LevelPlayHeadless)->DenseRange(1, 3)->ArgName("level")->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Sounds in play: level 19 (hammers, fans, gas and keys: many sounds) for 30 s
// with the bot at the stick, from the level's load. Counters: sounds played,
// the allocations in the frames that played one, in all frames and in those
// after the first second (the frames just after a load decode its sounds),
// and the microseconds per frame
// with the headless output mixing every block (mixing:1) and keeping the
// voices' time only (mixing:0, what headless runs do).
void BM_LevelSounds(benchmark::State& state) {
    const bool mixing = state.range(0) != 0;
    double seconds = 0.0;
    std::uint64_t soundFrameAllocs = 0, allAllocs = 0, laterAllocs = 0, played = 0;
    std::int64_t frames = 0;
    // The game's own sounds, as the program plays them.
    const std::string savedRoot = AssetRoot();
    SetAssetRoot(WOBBLE_ASSET_DIR);
    for (auto _ : state) {
        Playing p = StartLevel(19);
        if (!p.engine) {
            state.SkipWithError("the level did not load");
            return;
        }
        if (auto* out = dynamic_cast<HeadlessAudioOutput*>(&p.engine->audio().output())) out->SetMixing(mixing);
        const AudioSystem& audio = p.engine->audio();
        for (int i = 0; i < 1800; ++i) {
            const std::size_t before = audio.totalPlayed();
            const std::uint64_t a0 = bench::ProgramAllocationCount();
            const auto t0 = std::chrono::steady_clock::now();
            p.bot->Drive();
            p.engine->RunFrame(1.0f / 60.0f);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            const std::uint64_t a = bench::ProgramAllocationCount() - a0;
            allAllocs += a;
            if (i >= 60) laterAllocs += a;
            if (audio.totalPlayed() != before) soundFrameAllocs += a;
            played += audio.totalPlayed() - before;
            ++frames;
        }
    }
    SetAssetRoot(savedRoot);
    const double runs = static_cast<double>(state.iterations());
    state.counters["sounds_played"] = static_cast<double>(played) / runs;
    state.counters["allocs_in_frames_with_a_sound"] = static_cast<double>(soundFrameAllocs) / runs;
    state.counters["allocs_in_all_frames"] = static_cast<double>(allAllocs) / runs;
    state.counters["allocs_after_the_first_second"] = static_cast<double>(laterAllocs) / runs;
    state.counters["us_per_frame"] = frames > 0 ? seconds * 1e6 / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_LevelSounds)->Arg(0)->Arg(1)->ArgName("mixing")->Iterations(2)->Unit(benchmark::kMillisecond);

// Level 1 played again once it is won: the best run's ghost plays beside the
// jelly. Its frames of play should allocate no more than those without one.
void BM_LevelPlayWithGhost(benchmark::State& state) {
    Playing p = StartLevel(1);
    if (!p.engine) {
        state.SkipWithError("the level did not load");
        return;
    }
    const float dt = 1.0f / 60.0f;
    // The first win records the ghost.
    for (int i = 0; i < 60 * 60; ++i) {
        const GameManager* gm = GameManager::instance.get();
        if (gm != nullptr && gm->hasEnded()) break;
        p.bot->Drive();
        p.engine->RunFrame(dt);
    }
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr || !gm->hasEnded() || !gm->isLevelSuccessful) {
        state.SkipWithError("the bot did not win level 1");
        return;
    }
    gm->RestartStage();
    for (int i = 0; i < 240; ++i) {
        p.bot->Drive();
        p.engine->RunFrame(dt);
    }
    const GhostJelly* ghost = p.engine->world().FindComponents<GhostJelly>(true).at(0);
    std::int64_t playFrames = 0, allocatingPlayFrames = 0, ghostFrames = 0;
    for (auto _ : state) {
        const GameManager* before = GameManager::instance.get();
        const bool wasPlaying = before != nullptr && before->isLevelActive;
        std::uint64_t a0 = bench::ProgramAllocationCount();
        p.bot->Drive();
        p.engine->RunFrame(dt);
        std::uint64_t a1 = bench::ProgramAllocationCount();
        if (wasPlaying && GameManager::instance.get() == before && before->isLevelActive) {
            ++playFrames;
            if (a1 != a0) ++allocatingPlayFrames;
            if (ghost->playing()) ++ghostFrames;
        }
    }
    state.counters["play_frames"] = static_cast<double>(playFrames);
    state.counters["ghost_frames"] = static_cast<double>(ghostFrames);
    state.counters["allocating_play_frames"] = static_cast<double>(allocatingPlayFrames);
}
BENCHMARK(BM_LevelPlayWithGhost)->Iterations(600)->Unit(benchmark::kMicrosecond);

// Retry on a level: the scene is torn down and built again from its file.
void BM_LevelRestart(benchmark::State& state) {
    Playing p = StartLevel(static_cast<int>(state.range(0)));
    if (!p.engine) {
        state.SkipWithError("the level did not load");
        return;
    }
    World& w = p.engine->world();
    for (int i = 0; i < 3; ++i) p.engine->RunFrame(1.0f / 60.0f);
    std::uint64_t allocs = 0;
    double ms = 0.0;
    for (auto _ : state) {
        std::uint64_t a0 = bench::ProgramAllocationCount();
        auto t0 = std::chrono::steady_clock::now();
        w.LoadScene(w.activeSceneIndex());
        w.ProcessSceneLoad();
        p.engine->RunFrame(1.0f / 60.0f);  // the first frame starts what the load made
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        allocs += bench::ProgramAllocationCount() - a0;
    }
    state.counters["allocs_per_restart"] = static_cast<double>(allocs) / static_cast<double>(state.iterations());
    state.counters["ms_per_restart"] = ms / static_cast<double>(state.iterations());
    state.counters["objects"] = static_cast<double>(w.ObjectCount());
}
BENCHMARK(BM_LevelRestart)->DenseRange(1, 3)->ArgName("level")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wobble
