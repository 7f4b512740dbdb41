// SdlAudioOutput: the desktop's sound device through SDL2. It opens the
// default device for 32-bit float stereo (48 kHz asked for; whatever rate the
// device gives is handed to the mixer) and SDL's audio thread pulls the mix
// in its callback. Nothing here leaks SDL into other code.
#pragma once

#include <memory>

#include "engine/platform/audio_output.h"

namespace wobble {

class SdlAudioOutput : public AudioOutput {
public:
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    bool Start(AudioSource& mixer, std::string& error) override;
    void Stop() override;
    const char* name() const override { return "SDL audio"; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace wobble
