/*
 * Turns game time into audio frames on the calling thread. Pump adds seconds times the sample rate
 * to a running debt, takes the whole frames out and either advances the mixer or renders blocks
 * that are then dropped.
 */
#include "engine/platform/headless_audio_output.h"

#include <algorithm>
#include <cmath>


namespace wobble {

bool HeadlessAudioOutput::Start(AudioSource& mixer, std::string&) {
    mixer_ = &mixer;
    owed_ = 0.0;
    return true;
}

void HeadlessAudioOutput::Pump(float seconds) {
    if (mixer_ == nullptr) return;
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    seconds = std::fmin(seconds, 0.25f);  // a stall is not caught up
    // At 44100 Hz a Pump of 0.125 s adds 5512.5 frames: 5512 go to the mixer now and 0.5 waits for
    // the next call.
    owed_ += static_cast<double>(seconds) * static_cast<double>(mixer_->sampleRate());
    auto frames = static_cast<int>(owed_);
    owed_ -= frames;
    float loudest = 0.0f;
    if (!mixing_) {
        mixer_->Advance(frames);
        framesRendered_ += static_cast<std::uint64_t>(frames);
        lastPeak_ = mixer_->lastPeak();
        peak_ = std::fmax(peak_, lastPeak_);
        return;
    }
    float block[2 * 512];
    // Even a frame of zero length hands the queued commands to the mixer.
    if (frames == 0) mixer_->Render(block, 0);
    while (frames > 0) {
        const int n = std::min(frames, 512);
        mixer_->Render(block, n);
        loudest = std::fmax(loudest, mixer_->lastPeak());
        frames -= n;
        framesRendered_ += static_cast<std::uint64_t>(n);
    }
    lastPeak_ = loudest;
    peak_ = std::fmax(peak_, loudest);
}

}  // namespace wobble
