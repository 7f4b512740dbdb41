/*
 * Turns the game's requests into commands for the mixer and keeps a ring of the latest plays.
 * One-shots, loops and music all pass through Start, which brings the values into range, records
 * the play, numbers the voice and sends it off. That number is the only link to a voice
 * afterwards, so stopping it or changing its volume needs the returned handle. BeginFrame has to
 * run before a frame's plays, because Record stamps them with the time and frame it stored, and
 * EndFrame then pumps the output.
 */
#include "engine/audio/audio_system.h"

#include <cmath>

#include "engine/platform/headless_audio_output.h"
#include "engine/audio/sound_clip.h"

namespace wobble {

namespace {

constexpr float kSwitchRamp = 0.06f;  // seconds for the sound and music switches

}  // namespace

AudioSystem::AudioSystem(int sampleRate) : mixer_(sampleRate), output_(std::make_unique<HeadlessAudioOutput>()) {
    std::string unused;
    output_->Start(mixer_, unused);
    // Full length from the start: Record writes by index and never grows the vector.
    log_.resize(kLogCapacity);
}

AudioSystem::~AudioSystem() {
    if (output_) output_->Stop();
}

bool AudioSystem::SetOutput(std::unique_ptr<AudioOutput> output, std::string& error) {
    // The old output is stopped and destroyed before the new one starts, so two outputs never pull
    // from the one mixer, whose command ring allows a single consumer.
    if (output_) output_->Stop();
    output_.reset();
    bool ok = output != nullptr && output->Start(mixer_, error);
    if (output == nullptr) error = "no audio output";
    if (ok) {
        output_ = std::move(output);
        return true;
    }
    output_ = std::make_unique<HeadlessAudioOutput>();
    std::string unused;
    output_->Start(mixer_, unused);
    return false;
}

void AudioSystem::BeginFrame(double gameTime, std::int64_t frame) {
    now_ = gameTime;
    frame_ = frame;
}

void AudioSystem::EndFrame(float unscaledSeconds) { output_->Pump(unscaledSeconds); }

void AudioSystem::Record(const SoundCue& cue, float volume, float pitch, float pan, bool loop, AudioBus bus) {
    // When the ring is full this slot is the oldest entry. With logStart_ 0 and logCount_ 1024 the
    // index is 1024 % 1024 = 0, so entry 0 is overwritten and logStart_ moves to 1.
    PlayedSound& e = log_[(logStart_ + logCount_) % kLogCapacity];
    if (logCount_ == kLogCapacity) {
        logStart_ = (logStart_ + 1) % kLogCapacity;
    } else {
        ++logCount_;
    }
    e.name = &SoundClip::Intern(cue.sound);
    e.time = now_;
    e.frame = frame_;
    e.volume = volume;
    e.pitch = pitch;
    e.pan = pan;
    e.loop = loop;
    e.bus = bus;
    ++totalPlayed_;
}

// totalPlayed_ is left alone, so it goes on counting across clears.
void AudioSystem::ClearLog() {
    logStart_ = 0;
    logCount_ = 0;
}

AudioVoice AudioSystem::Start(const SoundCue& cue, float volume, float pitchScale, float pan, bool loop, AudioBus bus,
                              float fadeIn) {
    // An empty cue leaves before the random draw, the record and the voice number, so it disturbs
    // none of them.
    if (cue.empty()) return {};
    if (!std::isfinite(volume) || volume < 0.0f) volume = 0.0f;
    volume = std::fmin(volume, SoundCue::kMaxVolume);
    if (!std::isfinite(pan)) pan = 0.0f;
    pan = std::fmax(-1.0f, std::fmin(1.0f, pan));
    // The pitch is drawn for every play, heard or not, so the sequence of
    // draws depends only on what the game played.
    // Authored values are kept within their ranges here, where they are used.
    const float spread = std::isfinite(cue.pitchJitter) ? std::fmax(0.0f, std::fmin(cue.pitchJitter, SoundCue::kMaxPitchJitter)) : 0.0f;
    const float jitter = spread > 0.0f ? random_.Range(-spread, spread) : 0.0f;
    if (!std::isfinite(pitchScale) || pitchScale <= 0.0f) pitchScale = 1.0f;
    const float base = std::isfinite(cue.pitch) ? std::fmax(SoundCue::kMinPitch, std::fmin(cue.pitch, SoundCue::kMaxPitch)) : 1.0f;
    // Only base is held to the cue's pitch range; the scale and the jitter act on top of it. Base
    // 2, scale 1.5 and a draw of 0.1 give 2 * 1.5 * 1.1 = 3.3.
    const float pitch = base * pitchScale * (1.0f + jitter);
    Record(cue, volume, pitch, pan, loop, bus);
    AudioVoice voice{nextVoice_++};
    // Ids wrap after 4294967295, and 0 is skipped because it means no voice.
    if (nextVoice_ == 0) nextVoice_ = 1;
    // A clip that cannot be had (no asset folder in a test) is still recorded.
    if (const SoundClip* clip = cue.clip()) {
        mixer_.Send(MixerCommand::Play(voice.id, clip, volume, pitch, pan, loop, bus, fadeIn));
    }
    // The handle is set even when no clip was found, so PlayMusic still counts such music as
    // current.
    return voice;
}

void AudioSystem::Play(const SoundCue& cue, float volumeScale, float pan, float pitchScale) {
    if (!soundOn_) return;
    Start(cue, cue.volume * volumeScale, pitchScale, pan, false, AudioBus::Sound, 0.0f);
}

AudioVoice AudioSystem::PlayLoop(const SoundCue& cue, float volumeScale, float pan, float fadeIn) {
    if (!soundOn_) return {};
    return Start(cue, cue.volume * volumeScale, 1.0f, pan, true, AudioBus::Sound, fadeIn);
}

void AudioSystem::Stop(AudioVoice& voice, float fadeOut) {
    if (voice) mixer_.Send(MixerCommand::Stop(voice.id, fadeOut));
    voice = {};
}

void AudioSystem::SetVolume(AudioVoice voice, float volume, float ramp) {
    if (voice) mixer_.Send(MixerCommand::SetVolume(voice.id, volume, ramp));
}

void AudioSystem::PlayMusic(const SoundCue& cue, float crossfade) {
    // Only the name is compared. Asking for the current theme with volume 0.5 leaves its voice as
    // it is; the stored cue's 0.5 applies when the music is next started.
    if (cue.sound == musicCue_.sound && (musicVoice_ || !musicOn_)) {
        musicCue_ = cue;
        return;
    }
    Stop(musicVoice_, crossfade);
    musicCue_ = cue;
    if (musicOn_ && !cue.empty()) musicVoice_ = Start(cue, cue.volume, 1.0f, 0.0f, true, AudioBus::Music, crossfade);
}

void AudioSystem::StopMusic(float fadeOut) {
    Stop(musicVoice_, fadeOut);
    // Forgetting the cue keeps SetMusicEnabled from bringing the stopped music back.
    musicCue_ = SoundCue();
    musicCue_.sound.clear();
}

void AudioSystem::SetSoundEnabled(bool on) {
    if (on == soundOn_) return;
    soundOn_ = on;
    // Sounds already playing fade with the bus; loops that are kept come back with it.
    mixer_.Send(MixerCommand::SetBusGain(AudioBus::Sound, on ? 1.0f : 0.0f, kSwitchRamp));
}

void AudioSystem::SetMusicEnabled(bool on) {
    if (on == musicOn_) return;
    musicOn_ = on;
    if (!on) {
        // This clears musicVoice_ but keeps musicCue_, so switching on again starts a new voice
        // from the cue.
        Stop(musicVoice_, 0.3f);
        return;
    }
    // The music asked for while it was off starts now.
    if (!musicCue_.empty()) musicVoice_ = Start(musicCue_, musicCue_.volume, 1.0f, 0.0f, true, AudioBus::Music, 0.5f);
}

void AudioSystem::SetPaused(bool on) {
    // A repeated pause must not send a second Hold, which would also catch voices started since
    // the first, such as menu taps.
    if (on == paused_) return;
    paused_ = on;
    mixer_.Send(on ? MixerCommand::Hold(kPauseRamp) : MixerCommand::Release(kResumeRamp));
}

}  // namespace wobble
