// The game thread's side of sound: every play is recorded (which, when, how
// loud), repeats stray a little in pitch but the same run strays the same
// way, the sound and music switches silence what they should, music carries
// on when asked for again, and a device that cannot start leaves the game
// playing on the headless output.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/platform/headless_audio_output.h"
#include "engine/audio/sound_clip.h"

namespace wobble {
namespace {

const SoundClip* Tone(const std::string& name, float seconds = 0.2f) {
    std::vector<float> s(static_cast<std::size_t>(seconds * 22050.0f));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = 0.5f * std::sin(static_cast<float>(i) * 0.1f);
    return SoundClip::Create(name, std::move(s), 22050);
}

HeadlessAudioOutput& Headless(AudioSystem& a) { return dynamic_cast<HeadlessAudioOutput&>(a.output()); }

// Runs `frames` game frames of 1/60 s.
void Frames(AudioSystem& a, int frames, int& frame) {
    for (int i = 0; i < frames; ++i, ++frame) {
        a.BeginFrame(frame / 60.0, frame);
        a.EndFrame(1.0f / 60.0f);
    }
}

std::vector<std::string> Names(const AudioSystem& a, AudioBus bus) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < a.logSize(); ++i) {
        if (a.logEntry(i).bus == bus) out.push_back(*a.logEntry(i).name);
    }
    return out;
}

TEST(AudioSystemTest, EveryPlayIsRecordedWithItsTimeAndLoudnessAndIsHeard) {
    Tone("sys_beep");
    AudioSystem a;
    int frame = 0;
    Frames(a, 30, frame);
    a.BeginFrame(0.5, 30);
    a.Play(SoundCue("sys_beep", 0.8f), 0.5f, -0.3f);
    ASSERT_EQ(a.logSize(), 1u);
    const PlayedSound& p = a.logEntry(0);
    EXPECT_EQ(*p.name, "sys_beep");
    EXPECT_EQ(p.time, 0.5);
    EXPECT_EQ(p.frame, 30);
    EXPECT_FLOAT_EQ(p.volume, 0.4f);
    EXPECT_FLOAT_EQ(p.pan, -0.3f);
    EXPECT_FALSE(p.loop);
    a.EndFrame(1.0f / 60.0f);
    EXPECT_GT(Headless(a).lastPeak(), 0.05f);
    EXPECT_EQ(a.mixer().activeVoices(), 1);
    // A fifth of a second later it has played out.
    Frames(a, 13, ++frame);
    EXPECT_EQ(a.mixer().activeVoices(), 0);
    EXPECT_EQ(Headless(a).lastPeak(), 0.0f);
    // An empty cue is no sound at all.
    a.Play(SoundCue());
    EXPECT_EQ(a.logSize(), 1u);
}

TEST(AudioSystemTest, RepeatsStrayInPitchWithinTheCuesJitterAndARunRepeatsExactly) {
    Tone("sys_tick");
    auto pitches = [] {
        AudioSystem a;
        SoundCue cue("sys_tick", 1.0f, 0.1f);
        cue.pitch = 1.2f;
        std::vector<float> out;
        for (int i = 0; i < 50; ++i) {
            a.Play(cue);
            out.push_back(a.logEntry(a.logSize() - 1).pitch);
        }
        return out;
    };
    std::vector<float> first = pitches();
    float lo = 10.0f, hi = 0.0f;
    for (float p : first) {
        lo = std::fmin(lo, p);
        hi = std::fmax(hi, p);
    }
    EXPECT_GE(lo, 1.2f * 0.9f - 1e-5f);
    EXPECT_LE(hi, 1.2f * 1.1f + 1e-5f);
    EXPECT_GT(hi - lo, 0.1f);  // they do differ
    EXPECT_EQ(pitches(), first);
    // No jitter: every play at the cue's pitch.
    AudioSystem steady;
    for (int i = 0; i < 5; ++i) steady.Play(SoundCue("sys_tick", 1.0f, 0.0f));
    for (std::size_t i = 0; i < steady.logSize(); ++i) EXPECT_EQ(steady.logEntry(i).pitch, 1.0f);
}

TEST(AudioSystemTest, AuthoredValuesOutOfRangeAreKeptWithinTheirRangesWhenPlayed) {
    Tone("sys_range");
    AudioSystem a;
    SoundCue loud("sys_range", 9.0f, 3.0f);
    loud.pitch = 10.0f;
    for (int i = 0; i < 20; ++i) a.Play(loud);
    SoundCue low("sys_range", -1.0f, 0.0f);
    low.pitch = 0.0f;
    a.Play(low);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(a.logEntry(i).volume, SoundCue::kMaxVolume);
        EXPECT_GE(a.logEntry(i).pitch, SoundCue::kMaxPitch * (1.0f - SoundCue::kMaxPitchJitter) - 1e-4f);
        EXPECT_LE(a.logEntry(i).pitch, SoundCue::kMaxPitch * (1.0f + SoundCue::kMaxPitchJitter) + 1e-4f);
    }
    EXPECT_EQ(a.logEntry(20).volume, 0.0f);
    EXPECT_EQ(a.logEntry(20).pitch, SoundCue::kMinPitch);
}

TEST(AudioSystemTest, WithSoundOffNothingIsPlayedOrRecordedAndLoopsComeBackWithIt) {
    Tone("sys_fan", 1.0f);
    AudioSystem a;
    int frame = 0;
    AudioVoice fan = a.PlayLoop(SoundCue("sys_fan"));
    ASSERT_TRUE(fan);
    Frames(a, 5, frame);
    EXPECT_GT(Headless(a).lastPeak(), 0.05f);
    a.SetSoundEnabled(false);
    a.Play(SoundCue("sys_fan"));
    EXPECT_FALSE(a.PlayLoop(SoundCue("sys_fan")));
    Frames(a, 10, frame);
    EXPECT_EQ(Headless(a).lastPeak(), 0.0f);
    EXPECT_EQ(a.logSize(), 1u);  // only the loop started before
    // The loop that was kept is heard again; a stopped one is not.
    a.SetSoundEnabled(true);
    Frames(a, 10, frame);
    EXPECT_GT(Headless(a).lastPeak(), 0.05f);
    a.Stop(fan);
    EXPECT_FALSE(fan);
    Frames(a, 10, frame);
    EXPECT_EQ(Headless(a).lastPeak(), 0.0f);
}

TEST(AudioSystemTest, MusicCarriesOnWhenAskedForAgainAndCrossfadesToAnother) {
    Tone("sys_music_a", 2.0f);
    Tone("sys_music_b", 2.0f);
    AudioSystem a;
    int frame = 0;
    a.PlayMusic(SoundCue("sys_music_a", 0.3f, 0.0f));
    a.PlayMusic(SoundCue("sys_music_a", 0.3f, 0.0f));  // the next scene of the same theme
    EXPECT_EQ(Names(a, AudioBus::Music), std::vector<std::string>{"sys_music_a"});
    EXPECT_TRUE(a.logEntry(0).loop);
    Frames(a, 10, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 1);
    a.PlayMusic(SoundCue("sys_music_b", 0.3f, 0.0f), 0.5f);
    Frames(a, 10, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 2);  // both, in the crossfade
    Frames(a, 30, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 1);
    EXPECT_EQ(a.music(), "sys_music_b");

    // Music off: silent, but the loop asked for starts again once it is back on.
    a.SetMusicEnabled(false);
    Frames(a, 30, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 0);
    a.PlayMusic(SoundCue("sys_music_b", 0.3f, 0.0f));
    Frames(a, 5, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 0);
    a.SetMusicEnabled(true);
    Frames(a, 5, frame);
    EXPECT_EQ(a.mixer().activeVoices(), 1);
    EXPECT_EQ(Names(a, AudioBus::Music), (std::vector<std::string>{"sys_music_a", "sys_music_b", "sys_music_b"}));
    // Sound off leaves music alone.
    a.SetSoundEnabled(false);
    Frames(a, 10, frame);
    EXPECT_GT(Headless(a).lastPeak(), 0.01f);
}

TEST(AudioSystemTest, TheRecordKeepsTheLatestPlaysInOrder) {
    Tone("sys_many");
    AudioSystem a;
    const std::size_t n = AudioSystem::kLogCapacity + 10;
    for (std::size_t i = 0; i < n; ++i) {
        a.BeginFrame(static_cast<double>(i), static_cast<std::int64_t>(i));
        a.Play(SoundCue("sys_many"));
    }
    EXPECT_EQ(a.totalPlayed(), n);
    ASSERT_EQ(a.logSize(), AudioSystem::kLogCapacity);
    EXPECT_EQ(a.logEntry(0).frame, 10);
    EXPECT_EQ(a.logEntry(AudioSystem::kLogCapacity - 1).frame, static_cast<std::int64_t>(n - 1));
    a.ClearLog();
    EXPECT_EQ(a.logSize(), 0u);
}

// A device that is not there.
struct NoDevice : AudioOutput {
    bool Start(AudioSource&, std::string& error) override {
        error = "no sound card";
        return false;
    }
    void Stop() override {}
    const char* name() const override { return "none"; }
};

// Headless, nobody hears the mix, so the output does not make it: the voices
// still start, fade, loop and end in the same frames as on an output that
// mixes every sample, and it says how loud the loudest would be.
TEST(AudioSystemTest, TheHeadlessOutputKeepsEveryVoicesTimeWithoutMixingIt) {
    Tone("sys_keep_short", 0.1f);
    Tone("sys_keep_loop", 0.3f);
    AudioSystem mixed, kept;
    Headless(mixed).SetMixing(true);
    ASSERT_FALSE(Headless(kept).mixing());
    AudioVoice loops[2];
    for (int frame = 0; frame < 200; ++frame) {
        AudioSystem* both[2] = {&mixed, &kept};
        for (int k = 0; k < 2; ++k) {
            AudioSystem& a = *both[k];
            a.BeginFrame(frame / 60.0, frame);
            if (frame % 17 == 3) a.Play(SoundCue("sys_keep_short", 0.7f), 1.0f, 0.5f);
            if (frame == 10) loops[k] = a.PlayLoop(SoundCue("sys_keep_loop", 0.5f), 1.0f, -0.5f, 0.2f);
            if (frame == 60) a.SetVolume(loops[k], 0.1f, 0.3f);
            if (frame == 90) a.SetSoundEnabled(false);
            if (frame == 120) a.SetSoundEnabled(true);
            if (frame == 150) a.Stop(loops[k], 0.25f);
            a.EndFrame(1.0f / 60.0f);
        }
        SCOPED_TRACE(frame);
        ASSERT_EQ(kept.mixer().activeVoices(), mixed.mixer().activeVoices());
        // Loud where the mix is loud, silent where it is silent.
        EXPECT_EQ(Headless(kept).lastPeak() > 0.0f, Headless(mixed).lastPeak() > 0.0f);
    }
    EXPECT_EQ(Headless(kept).framesRendered(), Headless(mixed).framesRendered());
    EXPECT_GT(Headless(kept).peak(), 0.3f);
    EXPECT_LE(Headless(kept).peak(), 0.7f);
}

TEST(AudioSystemTest, ADeviceThatCannotStartLeavesTheHeadlessOutputPlaying) {
    Tone("sys_after");
    AudioSystem a;
    std::string error;
    EXPECT_FALSE(a.SetOutput(std::make_unique<NoDevice>(), error));
    EXPECT_EQ(error, "no sound card");
    EXPECT_STREQ(a.output().name(), "headless");
    a.Play(SoundCue("sys_after"));
    int frame = 0;
    Frames(a, 1, frame);
    EXPECT_GT(Headless(a).lastPeak(), 0.05f);
    EXPECT_FALSE(a.SetOutput(nullptr, error));
    EXPECT_STREQ(a.output().name(), "headless");
}

TEST(AudioSystemTest, PausedTheSoundsAndTheMusicWaitAndWhatIsPlayedMeanwhileIsHeard) {
    AudioSystem a;
    int frame = 0;
    SoundCue loop;
    loop.sound = "sys_pause_loop";
    Tone(loop.sound, 2.0f);
    SoundCue music;
    music.sound = "sys_pause_music";
    Tone(music.sound, 2.0f);
    SoundCue tap;
    tap.sound = "sys_pause_tap";
    Tone(tap.sound, 0.1f);
    AudioVoice v = a.PlayLoop(loop, 1.0f, 0.0f, 0.0f);
    a.PlayMusic(music, 0.0f);
    Frames(a, 10, frame);
    EXPECT_GT(a.mixer().lastPeak(), 0.1f);
    a.SetPaused(true);
    EXPECT_TRUE(a.paused());
    Frames(a, 30, frame);
    EXPECT_EQ(a.mixer().lastPeak(), 0.0f);
    EXPECT_EQ(a.mixer().activeVoices(), 2);  // waiting, not gone
    a.Play(tap);
    Frames(a, 1, frame);
    EXPECT_GT(a.mixer().lastPeak(), 0.1f);
    Frames(a, 20, frame);
    EXPECT_EQ(a.mixer().lastPeak(), 0.0f);
    a.SetPaused(false);
    Frames(a, 20, frame);
    EXPECT_GT(a.mixer().lastPeak(), 0.1f);
    EXPECT_EQ(a.mixer().activeVoices(), 2);
    a.Stop(v);
}

}  // namespace
}  // namespace wobble
