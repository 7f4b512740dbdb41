// HeadlessAudioOutput: the audio device of headless runs and tests. It has no
// thread: each frame's Pump renders as many frames as the frame lasted, so
// voices start, play out and end on the game's own clock and a run repeats
// exactly. What it rendered is measured (frames, the loudest sample of the
// last pump) for tests that want to know a sound was really heard.
#pragma once

#include <cstdint>

#include "engine/audio/audio_output.h"

namespace wobble {

class HeadlessAudioOutput : public AudioOutput {
public:
    bool Start(AudioMixer& mixer, std::string& error) override;
    void Stop() override { mixer_ = nullptr; }
    void Pump(float seconds) override;
    const char* name() const override { return "headless"; }

    std::uint64_t framesRendered() const { return framesRendered_; }
    // Largest absolute sample rendered by the last Pump (0 when it was silent).
    float lastPeak() const { return lastPeak_; }
    // Largest absolute sample since Start.
    float peak() const { return peak_; }

private:
    AudioMixer* mixer_ = nullptr;
    double owed_ = 0.0;  // fractional frames carried to the next pump
    std::uint64_t framesRendered_ = 0;
    float lastPeak_ = 0.0f;
    float peak_ = 0.0f;
};

}  // namespace wobble
