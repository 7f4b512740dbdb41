// AudioOutput: where the mix goes, behind the platform seam. One backend per
// file: the SDL audio device on the desktop (engine/platform/sdl/sdl_audio),
// the browser's audio on the web, and the headless twin that renders in step
// with the game (engine/audio/headless_audio_output). A backend pulls from the
// mixer in its own callback (AudioMixer::Render), or, with no thread of its
// own, in Pump, which the engine calls once a frame on the game thread. A
// browser's audio callback hands its two channel buffers to
// AudioMixer::RenderPlanar; nothing in the mixer needs a thread.
#pragma once

#include <string>

namespace wobble {

class AudioMixer;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts pulling from `mixer`; may set the mixer's sample rate first (to
    // what the device gave). False with a reason when there is no device.
    virtual bool Start(AudioMixer& mixer, std::string& error) = 0;
    // Stops pulling; the mixer is not touched after this returns.
    virtual void Stop() = 0;
    // Game thread, once a frame, with the frame's wall-clock seconds.
    virtual void Pump(float /*seconds*/) {}
    virtual const char* name() const = 0;
};

}  // namespace wobble
