// HeadlessAudioOutput: the audio device of headless runs and tests. It has no
// thread: each frame's Pump carries the mixer on by as many frames as the
// frame lasted, so voices start, play out and end on the game's own clock and
// a run repeats exactly. Nobody hears it, so by default it does not mix: the
// mixer keeps its voices' time and says how loud the loudest would be. A test
// that wants the samples themselves turns mixing on:
//   headless.SetMixing(true);   // lastPeak() is then the loudest sample
#pragma once

#include <cstdint>

#include "engine/platform/audio_output.h"

namespace wobble {

class HeadlessAudioOutput : public AudioOutput {
public:
    bool Start(AudioSource& mixer, std::string& error) override;
    void Stop() override { mixer_ = nullptr; }
    void Pump(float seconds) override;
    const char* name() const override { return "headless"; }

    void SetMixing(bool on) { mixing_ = on; }
    bool mixing() const { return mixing_; }

    std::uint64_t framesRendered() const { return framesRendered_; }
    // How loud the last Pump was (0 when it was silent): its largest absolute
    // sample when mixing, else the loudest voice's gain.
    float lastPeak() const { return lastPeak_; }
    // The same since Start.
    float peak() const { return peak_; }

private:
    AudioSource* mixer_ = nullptr;
    double owed_ = 0.0;  // fractional frames carried to the next pump
    std::uint64_t framesRendered_ = 0;
    float lastPeak_ = 0.0f;
    float peak_ = 0.0f;
    bool mixing_ = false;
};

}  // namespace wobble
