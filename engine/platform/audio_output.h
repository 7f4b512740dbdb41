// AudioOutput: where the mix goes, behind the platform seam. One backend per
// file: the SDL audio device on the desktop (engine/platform/sdl/sdl_audio),
// the browser's audio on the web, and the headless twin that renders in step
// with the game (engine/platform/headless_audio_output). A backend pulls from
// its AudioSource (the engine's mixer, engine/audio/audio_mixer.h) in its own
// callback (Render), or, with no thread of its own, in Pump, which the engine
// calls once a frame on the game thread. A browser's audio callback hands its
// two channel buffers to RenderPlanar; nothing in a source needs a thread.
// The platform knows only this face of the mixer, so sound stands on the
// platform and not the other way round.
#pragma once

#include <string>

namespace wobble {

// What a sound device pulls from. Every call but SetSampleRate comes from the
// pulling side (a device's callback, or the game thread for an output without
// a thread) and must not allocate, lock or wait.
class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Set before the pulling side starts (a device may not give the rate asked for).
    virtual void SetSampleRate(int sampleRate) = 0;
    virtual int sampleRate() const = 0;
    // Overwrites `frames` interleaved stereo frames (left, right) with the mix.
    virtual void Render(float* interleaved, int frames) = 0;
    // The same mix into two separate channel buffers.
    virtual void RenderPlanar(float* left, float* right, int frames) = 0;
    // Everything Render does but the mixing, for an output nobody hears:
    // time moves on `frames` exactly as Render would move it.
    virtual void Advance(int frames) = 0;
    // How loud the last Render or Advance was (0: silent).
    virtual float lastPeak() const = 0;
};

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts pulling from `source`; may set its sample rate first (to what
    // the device gave). False with a reason when there is no device.
    virtual bool Start(AudioSource& source, std::string& error) = 0;
    // Stops pulling; the source is not touched after this returns.
    virtual void Stop() = 0;
    // Game thread, once a frame, with the frame's wall-clock seconds.
    virtual void Pump(float /*seconds*/) {}
    virtual const char* name() const = 0;
};

}  // namespace wobble
