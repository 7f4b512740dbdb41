/*
 * Mixes playing clips into interleaved stereo, steered by commands that wait in a queue. Send
 * pushes a command; Render and Advance first drain the queue through Apply, which sets targets and
 * ramp rates on voices and buses, and then run MixBlock over the requested time in short blocks.
 * MixBlock moves the gains towards their targets, adds the voices into the output and frees those
 * that have ended. A voice id of 0 marks a free slot, so the voice array needs no separate list.
 * Render also limits the sum, while Advance moves the same state on without producing sound.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/sound_clip.h"

namespace wobble {

namespace {

// Gains are worked out once per block and drawn as a straight line across it, so this also sets
// how finely ramps are followed. RenderPlanar sizes its stack buffer by it.
constexpr int kBlockFrames = 256;
// Gain changes never happen faster than this: an instant jump clicks.
constexpr float kShortestRamp = 0.002f;  // seconds
// Above this level the limiter bends the signal smoothly towards full scale,
// so a pile-up of loud voices never wraps or clips hard.
constexpr float kKnee = 0.8f;

float MoveTowards(float from, float to, float maxStep) {
    if (from < to) return std::fmin(from + maxStep, to);
    return std::fmax(from - maxStep, to);
}

float Finite(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

}  // namespace

// Each factory fills just the fields that Apply reads for its kind; the others keep their
// defaults.
MixerCommand MixerCommand::Play(std::uint32_t voice, const SoundClip* clip, float volume, float pitch, float pan, bool loop,
                                AudioBus bus, float fadeIn) {
    MixerCommand c;
    c.kind = Kind::Play;
    c.voice = voice;
    c.clip = clip;
    c.volume = volume;
    c.pitch = pitch;
    c.pan = pan;
    c.loop = loop;
    c.bus = bus;
    c.seconds = fadeIn;
    return c;
}

MixerCommand MixerCommand::Stop(std::uint32_t voice, float fadeOut) {
    MixerCommand c;
    c.kind = Kind::Stop;
    c.voice = voice;
    c.seconds = fadeOut;
    return c;
}

MixerCommand MixerCommand::SetVolume(std::uint32_t voice, float volume, float ramp) {
    MixerCommand c;
    c.kind = Kind::SetVolume;
    c.voice = voice;
    c.volume = volume;
    c.seconds = ramp;
    return c;
}

MixerCommand MixerCommand::SetBusGain(AudioBus bus, float gain, float ramp) {
    MixerCommand c;
    c.kind = Kind::SetBusGain;
    c.bus = bus;
    // The bus gain travels in the volume field, where Apply picks it up.
    c.volume = gain;
    c.seconds = ramp;
    return c;
}

MixerCommand MixerCommand::StopAll(float fadeOut) {
    MixerCommand c;
    c.kind = Kind::StopAll;
    c.seconds = fadeOut;
    return c;
}

MixerCommand MixerCommand::Hold(float ramp) {
    MixerCommand c;
    c.kind = Kind::Hold;
    c.seconds = ramp;
    return c;
}

MixerCommand MixerCommand::Release(float ramp) {
    MixerCommand c;
    c.kind = Kind::Release;
    c.seconds = ramp;
    return c;
}

AudioMixer::AudioMixer(int sampleRate) : sampleRate_(sampleRate > 0 ? sampleRate : 48000) {}

// Voice steps and ramp rates are computed when a command is applied, so a new rate affects
// commands applied after it and leaves those already worked out alone.
void AudioMixer::SetSampleRate(int sampleRate) {
    if (sampleRate > 0) sampleRate_ = sampleRate;
}

bool AudioMixer::Send(const MixerCommand& command) {
    if (queue_.Push(command)) return true;
    ++dropped_;
    return false;
}

// The share of a whole ramp covered in one frame; callers multiply it by the distance to travel. A
// time of 0 is raised to 0.002 s, which at 48000 Hz is 96 frames, so the result is 1/96.
float AudioMixer::RampFor(float seconds) const {
    seconds = std::fmax(Finite(seconds, 0.0f), kShortestRamp);
    return 1.0f / (seconds * static_cast<float>(sampleRate_));
}

AudioMixer::Voice* AudioMixer::Find(std::uint32_t id) {
    // Without this check an id of 0 would match the first free slot.
    if (id == 0) return nullptr;
    for (Voice& v : voices_) {
        if (v.id == id) return &v;
    }
    return nullptr;
}

void AudioMixer::StartVoice(const MixerCommand& c) {
    // An empty clip would give looping nothing to wrap by, and a voice id of 0 would leave the
    // slot looking free.
    if (c.clip == nullptr || c.clip->frameCount() == 0 || c.clip->sampleRate() <= 0 || c.voice == 0) return;
    Voice* freeSlot = nullptr;
    Voice* oldestSame = nullptr;
    Voice* oldestOneShot = nullptr;
    Voice* oldest = nullptr;
    int sameClip = 0;
    // Start numbers grow with each voice started, so the smaller one is the older voice.
    auto older = [](Voice* a, Voice& b) { return (a == nullptr || b.started < a->started) ? &b : a; };
    for (Voice& v : voices_) {
        if (v.id == 0) {
            if (freeSlot == nullptr) freeSlot = &v;
            continue;
        }
        if (v.clip == c.clip) {
            ++sameClip;
            oldestSame = older(oldestSame, v);
        }
        if (!v.loop) oldestOneShot = older(oldestOneShot, v);
        oldest = older(oldest, v);
    }
    // A clip that already sounds often takes over its own oldest voice;
    // otherwise a free slot, else the oldest one-shot (loops are kept), else the oldest.
    Voice* slot = sameClip >= kMaxVoicesPerClip ? oldestSame
                  : freeSlot != nullptr         ? freeSlot
                  : oldestOneShot != nullptr    ? oldestOneShot
                                                : oldest;
    if (slot == nullptr) return;
    Voice& v = *slot;
    // The reset keeps the previous owner's position, stop and hold state from leaking into the new
    // voice.
    v = Voice();
    v.id = c.voice;
    v.clip = c.clip;
    // MixBlock reads through this pointer until the voice is freed, so the samples must stay alive
    // and in place that long.
    v.data = c.clip->data();
    v.frames = static_cast<std::uint32_t>(c.clip->frameCount());
    const float pitch = std::clamp(Finite(c.pitch, 1.0f), 0.05f, 8.0f);
    // Clip frames advanced per output frame: a 44100 Hz clip at pitch 2 on a 48000 Hz output moves
    // 1.8375 frames each time.
    v.step = static_cast<double>(c.clip->sampleRate()) / static_cast<double>(sampleRate_) * static_cast<double>(pitch);
    v.target = std::clamp(Finite(c.volume, 0.0f), 0.0f, 8.0f);
    const bool fade = c.seconds > 0.0f;
    v.gain = fade ? 0.0f : v.target;
    v.rampPerFrame = v.target * RampFor(c.seconds);
    const float pan = std::clamp(Finite(c.pan, 0.0f), -1.0f, 1.0f);
    // Pan -1 maps to angle 0 (left 1, right 0) and pan 1 to a quarter turn (left about 0, right
    // 1).
    const float angle = (pan + 1.0f) * 0.785398163f;  // equal power: a centred voice is -3 dB on each side
    v.panLeft = std::cos(angle);
    v.panRight = std::sin(angle);
    v.bus = c.bus;
    v.loop = c.loop;
    v.started = ++startCounter_;
}

void AudioMixer::Apply(const MixerCommand& c) {
    switch (c.kind) {
        case MixerCommand::Kind::Play:
            StartVoice(c);
            break;
        case MixerCommand::Kind::Stop:
            if (Voice* v = Find(c.voice)) {
                v->stopping = true;
                v->target = 0.0f;
                // The rate is scaled by the present gain, so the fade takes the asked time from
                // any level: 0.4 over 0.5 s at 48000 Hz loses 0.4/24000 per frame.
                v->rampPerFrame = std::fmax(v->gain, 1e-6f) * RampFor(c.seconds);
            }
            break;
        case MixerCommand::Kind::SetVolume:
            // A stopping voice ignores volume changes; a raised target would keep its gain from
            // reaching 0, and it would never be freed by the stop.
            if (Voice* v = Find(c.voice); v != nullptr && !v->stopping) {
                v->target = std::clamp(Finite(c.volume, 0.0f), 0.0f, 8.0f);
                v->rampPerFrame = std::fmax(std::fabs(v->target - v->gain), 1e-6f) * RampFor(c.seconds);
            }
            break;
        case MixerCommand::Kind::SetBusGain: {
            const int b = static_cast<int>(c.bus);
            if (b < 0 || b >= kAudioBusCount) break;
            Bus& bus = buses_[b];
            bus.target = std::clamp(Finite(c.volume, 0.0f), 0.0f, 4.0f);
            bus.rampPerFrame = std::fmax(std::fabs(bus.target - bus.gain), 1e-6f) * RampFor(c.seconds);
            break;
        }
        case MixerCommand::Kind::StopAll:
            for (Voice& v : voices_) {
                if (v.id == 0) continue;
                v.stopping = true;
                v.target = 0.0f;
                v.rampPerFrame = std::fmax(v.gain, 1e-6f) * RampFor(c.seconds);
            }
            break;
        case MixerCommand::Kind::Hold:
        case MixerCommand::Kind::Release: {
            // Holding has a gain of its own between 0 and 1, so volume and stop ramps carry on
            // beneath it. The ramp is for the full range: a release at half way down needs half
            // the time to come back.
            const bool hold = c.kind == MixerCommand::Kind::Hold;
            for (Voice& v : voices_) {
                if (v.id == 0) continue;
                // A release wakes only the voices a hold stood still.
                if (!hold && !v.held) continue;
                v.held = hold;
                v.holdRampPerFrame = RampFor(c.seconds);
            }
            break;
        }
    }
}

// The block length must be above 0, as it is divided by. A null output only moves time and gains
// on. The returned level covers just voices that take the path without mixing, which is what
// Advance needs.
float AudioMixer::MixBlock(float* out, int n) {
    if (out != nullptr) std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(n));
    float loudest = 0.0f;
    float busStart[kAudioBusCount];
    float busEnd[kAudioBusCount];
    for (int b = 0; b < kAudioBusCount; ++b) {
        busStart[b] = buses_[b].gain;
        // A ramp that would finish inside the block is stretched to its end: 96 frames' worth in a
        // 256-frame block arrives at frame 256.
        buses_[b].gain = MoveTowards(buses_[b].gain, buses_[b].target, buses_[b].rampPerFrame * static_cast<float>(n));
        busEnd[b] = buses_[b].gain;
    }
    const float invN = 1.0f / static_cast<float>(n);
    int active = 0;
    for (Voice& v : voices_) {
        if (v.id == 0) continue;
        const int b = static_cast<int>(v.bus);
        const float vg0 = v.gain;
        const float vg1 = MoveTowards(v.gain, v.target, v.rampPerFrame * static_cast<float>(n));
        const float hg0 = v.holdGain;
        if (v.held && hg0 <= 0.0f) {
            // Held and faded out: the voice stands still, so it picks up
            // exactly where it was when released. A stop still ends it.
            v.gain = vg1;
            if (v.stopping && v.gain <= 0.0f) {
                v.id = 0;
                v.clip = nullptr;
                continue;
            }
            // Held voices still occupy their slots and count as active.
            ++active;
            continue;
        }
        const float hg1 = MoveTowards(hg0, v.held ? 0.0f : 1.0f, v.holdRampPerFrame * static_cast<float>(n));
        v.holdGain = hg1;
        // This block's end gains are the next block's start gains, so the level has no step at the
        // boundary.
        const float g0 = vg0 * hg0 * busStart[b];
        const float g1 = vg1 * hg1 * busEnd[b];
        const float dg = (g1 - g0) * invN;
        const float* d = v.data;
        const std::uint32_t frames = v.frames;
        const double end = static_cast<double>(frames);
        double pos = v.position;
        bool ended = false;
        if ((g0 == 0.0f && g1 == 0.0f) || out == nullptr) {
            // Silent (a muted bus, a finished fade) or heard by nobody: keep time without mixing.
            loudest = std::fmax(loudest, std::fmax(g0, g1) * std::fmax(v.panLeft, v.panRight));
            pos += v.step * static_cast<double>(n);
            if (pos >= end) {
                if (v.loop) {
                    pos = std::fmod(pos, end);
                } else {
                    ended = true;
                }
            }
        } else {
            const float pl = v.panLeft, pr = v.panRight;
            float g = g0;
            for (int i = 0; i < n; ++i) {
                // Stepping before use makes the last frame of the block land on the end gain.
                g += dg;
                const auto idx = static_cast<std::uint32_t>(pos);
                const float frac = static_cast<float>(pos - static_cast<double>(idx));
                const float s0 = d[idx];
                // Past the last sample a loop blends into its first one, and a one-shot blends
                // towards silence.
                const float s1 = idx + 1 < frames ? d[idx + 1] : (v.loop ? d[0] : 0.0f);
                const float s = (s0 + (s1 - s0) * frac) * g;
                out[2 * i] += s * pl;
                out[2 * i + 1] += s * pr;
                pos += v.step;
                if (pos >= end) {
                    if (!v.loop) {
                        ended = true;
                        break;
                    }
                    pos -= end;
                    // One subtraction is not enough when a step exceeds the clip length: with 10
                    // frames and a step of 25, position 9 goes to 34, then 24, then 4.
                    if (pos >= end) pos = std::fmod(pos, end);
                }
            }
        }
        v.position = pos;
        v.gain = vg1;
        // Zero gain alone does not free a voice; one merely turned down to 0 keeps its place and
        // can be turned up again.
        if (ended || (v.stopping && v.gain <= 0.0f)) {
            v.id = 0;
            v.clip = nullptr;
            continue;
        }
        ++active;
    }
    activeVoices_.store(active, std::memory_order_relaxed);
    return loudest;
}

void AudioMixer::Render(float* out, int frames) {
    MixerCommand c;
    while (queue_.Pop(c)) Apply(c);
    float peak = 0.0f;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        float* block = out + 2 * static_cast<std::size_t>(done);
        MixBlock(block, n);
        for (int i = 0; i < 2 * n; ++i) {
            float x = block[i];
            float a = std::fabs(x);
            if (a > kKnee) {
                // The curve leaves the knee with slope 1, so there is no kink, and flattens out
                // towards 1: a level of 1.0 becomes about 0.95. The sign is put back afterwards,
                // and the peak is taken from the limited value.
                a = kKnee + (1.0f - kKnee) * std::tanh((a - kKnee) / (1.0f - kKnee));
                x = x < 0.0f ? -a : a;
                block[i] = x;
            }
            peak = std::fmax(peak, a);
        }
        done += n;
    }
    lastPeak_.store(peak, std::memory_order_relaxed);
}

void AudioMixer::Advance(int frames) {
    MixerCommand c;
    while (queue_.Pop(c)) Apply(c);
    float loudest = 0.0f;
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        // With no samples to measure, the peak here is the largest voice gain over the blocks.
        loudest = std::fmax(loudest, MixBlock(nullptr, n));
        done += n;
    }
    lastPeak_.store(loudest, std::memory_order_relaxed);
}

void AudioMixer::RenderPlanar(float* left, float* right, int frames) {
    float block[2 * kBlockFrames];
    for (int done = 0; done < frames;) {
        const int n = std::min(kBlockFrames, frames - done);
        // Each block is a full Render call, so commands sent meanwhile can take effect between
        // blocks.
        Render(block, n);
        for (int i = 0; i < n; ++i) {
            left[done + i] = block[2 * i];
            right[done + i] = block[2 * i + 1];
        }
        done += n;
    }
}

}  // namespace wobble
