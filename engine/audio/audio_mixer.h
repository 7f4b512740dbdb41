// AudioMixer: the voices that sound right now, mixed into a stereo float
// buffer by whatever pulls audio (a device callback on its own thread, the
// browser's audio callback, or the headless output in step with the game).
// The game thread only sends commands (play, stop, volume, bus gain) through
// a lock-free single-producer ring; Render drains them and mixes. Render never
// allocates, never locks and never waits, so it is safe in any callback.
//
//   mixer.Send(MixerCommand::Play(id, clip, volume, pitch, pan, loop, bus));  // game thread
//   mixer.Render(out, frames);                                                // audio side
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/spsc_ring.h"
#include "engine/platform/audio_output.h"

namespace wobble {

class SoundClip;

// Two groups of voices that the player switches on and off separately.
enum class AudioBus : std::uint8_t { Sound = 0, Music = 1 };
inline constexpr int kAudioBusCount = 2;

struct MixerCommand {
    enum class Kind : std::uint8_t { Play, Stop, SetVolume, SetBusGain, StopAll, Hold, Release };
    Kind kind = Kind::Play;
    AudioBus bus = AudioBus::Sound;
    bool loop = false;
    std::uint32_t voice = 0;         // the game's id for the voice (never 0 for a real one)
    const SoundClip* clip = nullptr;
    float volume = 1.0f;             // linear gain
    float pitch = 1.0f;              // playback rate
    float pan = 0.0f;                // -1 left .. 1 right
    float seconds = 0.0f;            // fade-in (Play), fade-out (Stop, StopAll), ramp (SetVolume, SetBusGain, Hold, Release)

    static MixerCommand Play(std::uint32_t voice, const SoundClip* clip, float volume, float pitch, float pan, bool loop,
                             AudioBus bus, float fadeIn = 0.0f);
    static MixerCommand Stop(std::uint32_t voice, float fadeOut);
    static MixerCommand SetVolume(std::uint32_t voice, float volume, float ramp);
    static MixerCommand SetBusGain(AudioBus bus, float gain, float ramp);
    static MixerCommand StopAll(float fadeOut);
    // The game's pause: every voice sounding now fades out over `ramp` and then
    // stands still where it is (its place in the clip kept); voices started
    // after it play as usual (the pause menu's taps). Release fades the held
    // voices back in from where they stood.
    static MixerCommand Hold(float ramp);
    static MixerCommand Release(float ramp);
};

class AudioMixer final : public AudioSource {
public:
    static constexpr int kMaxVoices = 32;
    // At most this many voices of one clip at once; a further play takes over the oldest.
    static constexpr int kMaxVoicesPerClip = 4;
    static constexpr std::size_t kQueueSize = 512;

    explicit AudioMixer(int sampleRate = 48000);

    // Set before the pulling side starts (a device may not give the rate asked for).
    void SetSampleRate(int sampleRate) override;
    int sampleRate() const override { return sampleRate_; }

    // --- game thread ---
    // False when the queue is full (the audio side has stalled); the command is dropped.
    bool Send(const MixerCommand& command);
    std::size_t dropped() const { return dropped_; }

    // --- audio side ---
    // Overwrites `frames` interleaved stereo frames (left, right) with the mix.
    void Render(float* interleaved, int frames) override;
    // The same mix into two separate channel buffers.
    void RenderPlanar(float* left, float* right, int frames) override;
    // Everything Render does but the mixing: commands applied, voices carried
    // `frames` on (gains ramping, one-shots ending, loops wrapping) exactly as
    // Render would, for an output that nobody hears. lastPeak() then says how
    // loud the loudest voice would be (its gain on the louder side), 0 when
    // none sounds.
    void Advance(int frames) override;

    // Readable from any thread; as of the last Render.
    int activeVoices() const { return activeVoices_.load(std::memory_order_relaxed); }
    // Largest absolute sample of the last Render (after the limiter).
    float lastPeak() const override { return lastPeak_.load(std::memory_order_relaxed); }

private:
    struct Voice {
        std::uint32_t id = 0;  // 0: free
        const float* data = nullptr;
        std::uint32_t frames = 0;
        double position = 0.0;  // in the clip's frames
        double step = 1.0;      // clip frames per output frame
        float gain = 0.0f;      // current, ramps towards target
        float target = 0.0f;
        float rampPerFrame = 0.0f;  // largest change of gain per output frame
        float panLeft = 0.0f, panRight = 0.0f;
        AudioBus bus = AudioBus::Sound;
        bool loop = false;
        bool stopping = false;  // freed once the gain reaches 0
        bool held = false;      // paused: stands still once holdGain reaches 0
        float holdGain = 1.0f;  // fades a held voice out and a released one back in
        float holdRampPerFrame = 1.0f;
        const SoundClip* clip = nullptr;
        std::uint64_t started = 0;  // order of starting, for taking over the oldest
    };
    struct Bus {
        float gain = 1.0f;
        float target = 1.0f;
        float rampPerFrame = 1.0f;
    };

    void Apply(const MixerCommand& c);
    void StartVoice(const MixerCommand& c);
    Voice* Find(std::uint32_t id);
    float RampFor(float seconds) const;
    // Mixes into `interleaved`, or with null only carries the voices on;
    // returns the loudest voice's gain on its louder side.
    float MixBlock(float* interleaved, int frames);

    int sampleRate_;
    SpscRing<MixerCommand, kQueueSize> queue_;
    std::size_t dropped_ = 0;  // game thread only
    Voice voices_[kMaxVoices];
    Bus buses_[kAudioBusCount];
    std::uint64_t startCounter_ = 0;
    std::atomic<int> activeVoices_{0};
    std::atomic<float> lastPeak_{0.0f};
};

}  // namespace wobble
