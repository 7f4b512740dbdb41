// WebAudioOutput: the game's mix through the browser's Web Audio. A script
// processor on the page's own thread (the game has no threads) pulls the mixer
// (AudioSource::RenderPlanar) a buffer at a time. Browsers start sound only
// from a user's gesture, so the audio context is resumed inside the first
// touch, click or key's own handler; it is suspended while the page is hidden.
//
//   auto out = std::make_unique<WebAudioOutput>();
//   WebAudioOutput* web = out.get();
//   engine.audio().SetOutput(std::move(out), error);   // false: no Web Audio, silent play
//   web->SetPageVisible(false);                        // the page went
#pragma once

#include "engine/platform/audio_output.h"

namespace wobble {

class WebAudioOutput : public AudioOutput {
public:
    // Frames the browser asks for at a time (43 ms at 48 kHz): enough that a
    // slow game frame on the same thread does not starve it.
    static constexpr int kBufferFrames = 2048;

    ~WebAudioOutput() override;
    bool Start(AudioSource& mixer, std::string& error) override;
    void Stop() override;
    const char* name() const override { return "Web Audio"; }

    void SetPageVisible(bool visible);
    // "running" once a gesture unlocked it, "suspended" before, "closed"
    // after Stop, "none" when the browser has no Web Audio.
    const char* state() const;
    // Frames the browser has pulled from the mixer so far.
    double renderedFrames() const;

    // The browser's audio callback, public for the C function that delivers it.
    void Render(int frames);

private:
    AudioSource* mixer_ = nullptr;
    float* left_ = nullptr;   // the callback's channel buffers, kBufferFrames each
    float* right_ = nullptr;
    double rendered_ = 0.0;
    int handle_ = 0;          // the page's record of this output's context (0: none)
    bool closed_ = false;
};

}  // namespace wobble
