// AudioSystem: the game thread's side of sound. Components play cues through
// it (world().Get<AudioSystem>()); it picks each play's pitch (seeded, so a
// run repeats), hands voices to the mixer, keeps one music loop going across
// scene loads, honours the player's sound and music switches, and records
// every play (which sound, when, how loud) for tests and headless runs.
//
//   AudioSystem& audio = *world().Get<AudioSystem>();
//   audio.Play(collectSound);                        // one-shot
//   fanVoice = audio.PlayLoop(blowSound);            // ... audio.Stop(fanVoice);
//   audio.PlayMusic(themeMusic);                     // the same cue again keeps playing
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/platform/audio_output.h"
#include "engine/audio/sound_cue.h"
#include "engine/math/random.h"

namespace wobble {

// A voice that the game may still change or stop (loops, music); 0 is none.
struct AudioVoice {
    std::uint32_t id = 0;
    explicit operator bool() const { return id != 0; }
};

// One play as the game asked for it.
struct PlayedSound {
    const std::string* name = nullptr;  // the cue's sound (stable for the program)
    double time = 0.0;                  // scaled game time of the frame, seconds
    std::int64_t frame = 0;
    float volume = 0.0f;                // linear gain handed to the mixer
    float pitch = 1.0f;
    float pan = 0.0f;
    bool loop = false;
    AudioBus bus = AudioBus::Sound;
};

class AudioSystem {
public:
    static constexpr std::size_t kLogCapacity = 1024;

    // Starts on the headless output; the program may give it a device.
    explicit AudioSystem(int sampleRate = 48000);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // Replaces the output. When the new one cannot start, the headless one
    // takes over and false comes back with the reason (the game plays on, silent).
    bool SetOutput(std::unique_ptr<AudioOutput> output, std::string& error);
    AudioOutput& output() { return *output_; }
    AudioMixer& mixer() { return mixer_; }

    // The engine's frame: the clock for the record, then the output's pump.
    void BeginFrame(double gameTime, std::int64_t frame);
    void EndFrame(float unscaledSeconds);

    // --- sounds (the Sound bus) ---
    // A one-shot; volumeScale multiplies the cue's volume, pitchScale its
    // pitch, pan is -1..1. Nothing plays (or is recorded) for an empty cue or
    // while sound is off.
    void Play(const SoundCue& cue, float volumeScale = 1.0f, float pan = 0.0f, float pitchScale = 1.0f);
    // A loop, faded in; keep the voice to stop it. While sound is off no loop starts.
    AudioVoice PlayLoop(const SoundCue& cue, float volumeScale = 1.0f, float pan = 0.0f, float fadeIn = 0.1f);
    // Fades the voice out and forgets it (the handle is cleared).
    void Stop(AudioVoice& voice, float fadeOut = 0.08f);
    void SetVolume(AudioVoice voice, float volume, float ramp = 0.05f);

    // --- music (the Music bus): one loop at a time, crossfaded ---
    void PlayMusic(const SoundCue& cue, float crossfade = 1.0f);
    void StopMusic(float fadeOut = 1.0f);
    // The music the game asked for (it keeps being asked while music is off).
    const std::string& music() const { return musicCue_.sound; }

    // --- the player's switches ---
    void SetSoundEnabled(bool on);
    bool soundEnabled() const { return soundOn_; }
    void SetMusicEnabled(bool on);
    bool musicEnabled() const { return musicOn_; }

    // --- the game's pause ---
    // Paused, every voice sounding now (sounds, loops and the music) fades out
    // within kPauseRamp and waits where it stands; what is played while
    // paused (the pause menu's taps) is heard as usual. Unpaused, the waiting
    // voices go on from where they stood.
    void SetPaused(bool on);
    bool paused() const { return paused_; }
    static constexpr float kPauseRamp = 0.04f;   // seconds
    static constexpr float kResumeRamp = 0.12f;  // seconds

    // --- the record, oldest first (the last kLogCapacity plays) ---
    std::size_t logSize() const { return logCount_; }
    const PlayedSound& logEntry(std::size_t i) const { return log_[(logStart_ + i) % kLogCapacity]; }
    std::size_t totalPlayed() const { return totalPlayed_; }
    void ClearLog();

private:
    AudioVoice Start(const SoundCue& cue, float volume, float pitchScale, float pan, bool loop, AudioBus bus, float fadeIn);
    void Record(const SoundCue& cue, float volume, float pitch, float pan, bool loop, AudioBus bus);

    AudioMixer mixer_;
    std::unique_ptr<AudioOutput> output_;
    Random random_{0x50D5EEDull};
    std::uint32_t nextVoice_ = 1;
    double now_ = 0.0;
    std::int64_t frame_ = 0;
    bool soundOn_ = true;
    bool musicOn_ = true;
    bool paused_ = false;
    SoundCue musicCue_;
    AudioVoice musicVoice_;
    std::vector<PlayedSound> log_;
    std::size_t logStart_ = 0;
    std::size_t logCount_ = 0;
    std::size_t totalPlayed_ = 0;
};

}  // namespace wobble
