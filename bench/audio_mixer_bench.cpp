// The audio callback: the mixer rendering blocks of 512 stereo frames at
// 48 kHz, as a device asks for them, with 16 voices sounding (22 kHz clips at
// scattered pitches and pans, loops and one-shots restarted as they end). The
// "core_share" counter is the part of one core the callback takes, printed
// with a unit prefix (1.5m is 0.0015, 0.15 %; the goal is under 0.05);
// "allocs_per_block" must stay 0.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_clip.h"

namespace wobble {
namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 512;

const SoundClip* BenchClip(int i) {
    // Two seconds of a chord-ish tone: enough samples that reads are not all in one cache line.
    std::vector<float> s(44100);
    for (std::size_t k = 0; k < s.size(); ++k) {
        float t = static_cast<float>(k) / 22050.0f;
        s[k] = 0.2f * std::sin(t * (220.0f + 40.0f * static_cast<float>(i)) * 6.2831853f) + 0.1f * std::sin(t * 990.0f);
    }
    return SoundClip::Create("bench_voice_" + std::to_string(i), std::move(s), 22050);
}

void BM_MixerCallback(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    AudioMixer mixer(kRate);
    std::vector<const SoundClip*> clips;
    for (int i = 0; i < voices; ++i) clips.push_back(BenchClip(i));
    std::uint32_t nextId = 1;
    auto start = [&](int i) {
        float pitch = 0.8f + 0.03f * static_cast<float>(i);
        float pan = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(voices);
        mixer.Send(MixerCommand::Play(nextId++, clips[static_cast<std::size_t>(i)], 0.1f, pitch, pan, i % 2 == 0,
                                      AudioBus::Sound, 0.01f));
    };
    for (int i = 0; i < voices; ++i) start(i);
    std::vector<float> out(2 * kBlock);
    mixer.Render(out.data(), kBlock);
    std::uint64_t allocBefore = bench::AllocationCount();
    std::int64_t blocks = 0;
    for (auto _ : state) {
        mixer.Render(out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        // One-shots that ended start again, so the count stays where it is.
        if (mixer.activeVoices() < voices) {
            state.PauseTiming();
            for (int i = 1; i < voices; i += 2) start(i);
            state.ResumeTiming();
        }
        ++blocks;
    }
    std::uint64_t allocs = bench::AllocationCount() - allocBefore;
    const double audioSeconds = static_cast<double>(kBlock) / kRate;
    // Seconds of work per second of sound: the share of a core.
    state.counters["core_share"] = benchmark::Counter(static_cast<double>(blocks) * audioSeconds,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_block"] = static_cast<double>(allocs) / static_cast<double>(blocks ? blocks : 1);
    state.counters["voices"] = static_cast<double>(mixer.activeVoices());
}
BENCHMARK(BM_MixerCallback)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace wobble
