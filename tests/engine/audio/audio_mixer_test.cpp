// The mixer: what a voice puts into the buffer (gain, pan, pitch, loops and
// their ends), how voices are shared out when too many want to sound, the
// buses, the limiter, and the queue between the game thread and the callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/audio/sound_clip.h"
#include "engine/audio/spsc_ring.h"

namespace wobble {
namespace {

constexpr int kRate = 48000;

// A clip of `frames` samples all equal to `level`, at the mixer's own rate.
const SoundClip* Flat(const std::string& name, int frames, float level = 0.5f, int rate = kRate) {
    return SoundClip::Create(name, std::vector<float>(static_cast<std::size_t>(frames), level), rate);
}

// A clip whose sample i is i / frames: a ramp that shows where playback is.
const SoundClip* Ramp(const std::string& name, int frames) {
    std::vector<float> s(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) s[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return SoundClip::Create(name, std::move(s), kRate);
}

std::vector<float> Render(AudioMixer& m, int frames) {
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, -7.0f);  // garbage that must be overwritten
    m.Render(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, AOneShotAddsItsSamplesTimesItsGainPannedWithEqualPower) {
    AudioMixer m(kRate);
    const SoundClip* c = Flat("mix_flat", 1000, 0.5f);
    // Centred: each side at cos(45 degrees).
    ASSERT_TRUE(m.Send(MixerCommand::Play(1, c, 0.8f, 1.0f, 0.0f, false, AudioBus::Sound)));
    std::vector<float> out = Render(m, 100);
    const float side = 0.5f * 0.8f * std::cos(0.785398163f);
    for (int i = 0; i < 100; ++i) {
        ASSERT_NEAR(out[2 * i], side, 1e-5f) << i;
        ASSERT_NEAR(out[2 * i + 1], side, 1e-5f) << i;
    }
    EXPECT_EQ(m.activeVoices(), 1);
    // Hard right: the left side is silent, the right carries the whole gain.
    AudioMixer r(kRate);
    r.Send(MixerCommand::Play(1, c, 1.0f, 1.0f, 1.0f, false, AudioBus::Sound));
    out = Render(r, 10);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    // Silence without voices, and the garbage in the buffer is gone.
    AudioMixer quiet(kRate);
    out = Render(quiet, 64);
    for (float v : out) ASSERT_EQ(v, 0.0f);
}

TEST(AudioMixerTest, AOneShotEndsWithItsClipAndPitchChangesHowLongThatTakes) {
    struct Case {
        float pitch;
        int clipRate;
        int framesToEnd;  // output frames until the voice is gone
    };
    // Same rate; twice the pitch; a 24 kHz clip lasts twice as many 48 kHz frames.
    for (Case k : {Case{1.0f, kRate, 480}, Case{2.0f, kRate, 240}, Case{1.0f, 24000, 960}, Case{0.5f, 24000, 1920}}) {
        SCOPED_TRACE("pitch " + std::to_string(k.pitch) + " at " + std::to_string(k.clipRate));
        AudioMixer m(kRate);
        const SoundClip* c = Flat("mix_len_" + std::to_string(k.clipRate), 480, 0.5f, k.clipRate);
        m.Send(MixerCommand::Play(7, c, 1.0f, k.pitch, 0.0f, false, AudioBus::Sound));
        Render(m, k.framesToEnd - 8);
        EXPECT_EQ(m.activeVoices(), 1);
        Render(m, 16);
        EXPECT_EQ(m.activeVoices(), 0);
    }
}

TEST(AudioMixerTest, PlaybackBetweenSamplesIsInterpolated) {
    AudioMixer m(kRate);
    const SoundClip* c = Ramp("mix_ramp", 1000);
    // Half speed: output frame 2k+1 lies halfway between clip samples k and k+1.
    m.Send(MixerCommand::Play(1, c, 1.0f, 0.5f, 1.0f, false, AudioBus::Sound));
    std::vector<float> out = Render(m, 20);
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(out[2 * i + 1], 0.5f * static_cast<float>(i) / 1000.0f, 1e-6f) << i;
}

TEST(AudioMixerTest, ALoopPlaysOnUntilStoppedAndThenFadesOutOverItsFade) {
    AudioMixer m(kRate);
    const SoundClip* c = Flat("mix_loop", 100, 0.5f);
    m.Send(MixerCommand::Play(3, c, 1.0f, 1.0f, 1.0f, true, AudioBus::Sound));
    Render(m, 10000);  // a hundred times round
    EXPECT_EQ(m.activeVoices(), 1);
    std::vector<float> out = Render(m, 10);
    EXPECT_NEAR(out[1], 0.5f, 1e-6f);
    // A 10 ms fade: half way through it is at half gain, after it the voice is gone.
    m.Send(MixerCommand::Stop(3, 0.01f));
    out = Render(m, 240);
    EXPECT_NEAR(out[2 * 239 + 1], 0.25f, 0.01f);
    EXPECT_EQ(m.activeVoices(), 1);
    Render(m, 260);
    EXPECT_EQ(m.activeVoices(), 0);
    // Stopping a voice that is gone, or was never there, is harmless.
    m.Send(MixerCommand::Stop(3, 0.01f));
    m.Send(MixerCommand::Stop(999, 0.01f));
    Render(m, 10);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixerTest, AVolumeChangeRampsInsteadOfJumping) {
    AudioMixer m(kRate);
    const SoundClip* c = Flat("mix_vol", 48000, 1.0f);
    m.Send(MixerCommand::Play(5, c, 1.0f, 1.0f, 1.0f, false, AudioBus::Sound));
    Render(m, 10);
    m.Send(MixerCommand::SetVolume(5, 0.0f, 0.02f));  // 960 frames
    std::vector<float> out = Render(m, 960);
    // Down in even steps: never a jump of more than a block's share.
    for (int i = 1; i < 960; ++i) ASSERT_LE(out[2 * (i - 1) + 1] - out[2 * i + 1], 2.0f / 256.0f + 1e-6f) << i;
    EXPECT_NEAR(out[2 * 959 + 1], 0.0f, 1e-3f);
    // A voice turned down to nothing is still there (it may be turned up again).
    EXPECT_EQ(m.activeVoices(), 1);
}

TEST(AudioMixerTest, ABusAtZeroSilencesItsVoicesWhichKeepTheirTime) {
    AudioMixer m(kRate);
    const SoundClip* shortClip = Flat("mix_bus_short", 4800, 0.5f);
    const SoundClip* music = Flat("mix_bus_music", 4800, 0.5f);
    m.Send(MixerCommand::SetBusGain(AudioBus::Sound, 0.0f, 0.0f));
    m.Send(MixerCommand::Play(1, shortClip, 1.0f, 1.0f, 1.0f, false, AudioBus::Sound));
    m.Send(MixerCommand::Play(2, music, 1.0f, 1.0f, -1.0f, true, AudioBus::Music));
    std::vector<float> out = Render(m, 2400);
    // The music (hard left) plays; the muted sound (hard right) does not.
    EXPECT_NEAR(out[2 * 2399], 0.5f, 1e-5f);
    EXPECT_NEAR(out[2 * 2399 + 1], 0.0f, 1e-6f);
    EXPECT_EQ(m.activeVoices(), 2);
    // The muted one-shot ran out in silence; turning the bus up does not bring it back.
    Render(m, 2500);
    EXPECT_EQ(m.activeVoices(), 1);
    m.Send(MixerCommand::SetBusGain(AudioBus::Sound, 1.0f, 0.0f));
    out = Render(m, 400);
    EXPECT_NEAR(out[2 * 399 + 1], 0.0f, 1e-6f);
}

TEST(AudioMixerTest, AHoldStandsEveryVoiceStillWhereItIsAndAReleaseGoesOnFromThere) {
    AudioMixer m(kRate);
    // A ramp shows where in its clip a voice is: sample i is i / 9600.
    const SoundClip* ramp = Ramp("mix_hold_ramp", 9600);
    const SoundClip* tap = Flat("mix_hold_tap", 480, 0.5f);
    m.Send(MixerCommand::Play(1, ramp, 1.0f, 1.0f, 1.0f, false, AudioBus::Music));  // hard right
    Render(m, 2048);
    m.Send(MixerCommand::Hold(0.0f));
    // The fade takes the rest of the block it starts in; from the next on, silence.
    std::vector<float> out = Render(m, 256);
    EXPECT_GT(out[1], 0.0f);
    EXPECT_NEAR(out[2 * 255 + 1], 0.0f, 0.01f);
    const int heardBefore = 2048 + 256;
    // Held for far longer than the clip lasts: it waits, silent, and is not used up.
    for (int i = 0; i < 20; ++i) {
        out = Render(m, 1024);
        for (int k = 0; k < 1024; ++k) ASSERT_EQ(out[2 * k + 1], 0.0f) << k;
    }
    EXPECT_EQ(m.activeVoices(), 1);
    // What is played while held is heard (the pause menu's taps): hard left.
    m.Send(MixerCommand::Play(2, tap, 1.0f, 1.0f, -1.0f, false, AudioBus::Sound));
    out = Render(m, 256);
    EXPECT_NEAR(out[2 * 100], 0.5f, 1e-5f);
    EXPECT_EQ(out[2 * 100 + 1], 0.0f);
    Render(m, 512);  // the tap has ended
    // Released, the voice fades back in from the very place it stood.
    m.Send(MixerCommand::Release(0.0f));
    out = Render(m, 256);
    out = Render(m, 256);
    const int heard = heardBefore + 512;
    EXPECT_NEAR(out[2 * 255 + 1], static_cast<float>(heard - 1) / 9600.0f, 1e-4f);
    // And it ends when the rest of its clip has played, as if never held.
    Render(m, 9600 - heard - 256);
    EXPECT_EQ(m.activeVoices(), 1);
    Render(m, 512);
    EXPECT_EQ(m.activeVoices(), 0);
}

TEST(AudioMixerTest, OneClipHoldsAtMostFourVoicesAndAFullMixerGivesUpItsOldestOneShot) {
    AudioMixer m(kRate);
    const SoundClip* tick = Flat("mix_tick", 48000);
    for (std::uint32_t id = 1; id <= 6; ++id) m.Send(MixerCommand::Play(id, tick, 0.1f, 1.0f, 0.0f, false, AudioBus::Sound));
    Render(m, 1);
    EXPECT_EQ(m.activeVoices(), AudioMixer::kMaxVoicesPerClip);

    AudioMixer full(kRate);
    const SoundClip* loop = Flat("mix_full_loop", 48000);
    full.Send(MixerCommand::Play(100, loop, 0.01f, 1.0f, 0.0f, true, AudioBus::Sound));
    // Every other slot gets a one-shot of its own clip.
    for (int i = 0; i < AudioMixer::kMaxVoices + 3; ++i) {
        const SoundClip* c = Flat("mix_full_" + std::to_string(i), 48000);
        full.Send(MixerCommand::Play(static_cast<std::uint32_t>(200 + i), c, 0.01f, 1.0f, 0.0f, false, AudioBus::Sound));
    }
    Render(full, 1);
    EXPECT_EQ(full.activeVoices(), AudioMixer::kMaxVoices);
    // The loop was kept (it stops only when told): a stop fades it and frees a slot.
    full.Send(MixerCommand::Stop(100, 0.0f));
    Render(full, 200);
    EXPECT_EQ(full.activeVoices(), AudioMixer::kMaxVoices - 1);
}

TEST(AudioMixerTest, ThePileUpOfEveryVoiceAtFullVolumeStaysWithinFullScale) {
    AudioMixer m(kRate);
    for (int i = 0; i < AudioMixer::kMaxVoices; ++i) {
        const SoundClip* c = Flat("mix_loud_" + std::to_string(i), 4800, 1.0f);
        m.Send(MixerCommand::Play(static_cast<std::uint32_t>(i + 1), c, 1.0f, 1.0f, 0.0f, false, AudioBus::Sound));
    }
    std::vector<float> out = Render(m, 512);
    for (float v : out) ASSERT_LE(std::fabs(v), 1.0f);
    EXPECT_GT(m.lastPeak(), 0.99f);
    // Quiet signals pass the limiter untouched.
    AudioMixer q(kRate);
    q.Send(MixerCommand::Play(1, Flat("mix_quiet", 4800, 0.7f), 1.0f, 1.0f, 1.0f, false, AudioBus::Sound));
    out = Render(q, 16);
    EXPECT_NEAR(out[1], 0.7f, 1e-6f);
}

TEST(AudioMixerTest, PlanarRenderingHoldsTheSameMixAsInterleaved) {
    AudioMixer a(kRate), b(kRate);
    const SoundClip* c = Ramp("mix_planar", 3000);
    for (AudioMixer* m : {&a, &b}) {
        m->Send(MixerCommand::Play(1, c, 0.9f, 1.3f, -0.4f, true, AudioBus::Sound));
        m->Send(MixerCommand::Play(2, c, 0.4f, 0.7f, 0.6f, false, AudioBus::Music));
    }
    std::vector<float> inter = Render(a, 1000);
    std::vector<float> left(1000), right(1000);
    b.RenderPlanar(left.data(), right.data(), 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(left[static_cast<std::size_t>(i)], inter[2 * i]) << i;
        ASSERT_EQ(right[static_cast<std::size_t>(i)], inter[2 * i + 1]) << i;
    }
}

TEST(AudioMixerTest, AFullQueueRefusesCommandsUntilTheAudioSideDrainsIt) {
    AudioMixer m(kRate);
    const SoundClip* c = Flat("mix_queue", 100);
    std::size_t sent = 0;
    while (m.Send(MixerCommand::Play(static_cast<std::uint32_t>(sent + 1), c, 0.1f, 1.0f, 0.0f, false, AudioBus::Sound))) ++sent;
    EXPECT_EQ(sent, AudioMixer::kQueueSize - 1);
    EXPECT_EQ(m.dropped(), 1u);
    Render(m, 1);
    EXPECT_TRUE(m.Send(MixerCommand::Stop(1, 0.0f)));
}

TEST(AudioMixerTest, BadValuesInACommandAreKeptInRange) {
    AudioMixer m(kRate);
    const SoundClip* c = Flat("mix_bad", 4800, 0.5f);
    m.Send(MixerCommand::Play(1, c, NAN, INFINITY, NAN, false, AudioBus::Sound));
    m.Send(MixerCommand::Play(2, nullptr, 1.0f, 1.0f, 0.0f, false, AudioBus::Sound));
    m.Send(MixerCommand::Play(0, c, 1.0f, 1.0f, 0.0f, false, AudioBus::Sound));  // id 0 is no voice
    std::vector<float> out = Render(m, 64);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_EQ(m.activeVoices(), 1);
}

TEST(SpscRingTest, EveryItemArrivesOnceAndInOrderAcrossTwoThreads) {
    static SpscRing<std::uint32_t, 64> ring;
    constexpr std::uint32_t kItems = 200000;
    std::atomic<bool> ok{true};
    std::thread consumer([&] {
        std::uint32_t expect = 0, got = 0;
        while (expect < kItems) {
            if (ring.Pop(got)) {
                if (got != expect) ok = false;
                ++expect;
            }
        }
    });
    for (std::uint32_t i = 0; i < kItems;) {
        if (ring.Push(i)) ++i;
    }
    consumer.join();
    EXPECT_TRUE(ok);
    std::uint32_t left = 0;
    EXPECT_FALSE(ring.Pop(left));
    EXPECT_EQ(ring.SizeApprox(), 0u);
}

}  // namespace
}  // namespace wobble
