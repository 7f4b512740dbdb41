#include "engine/platform/sdl/sdl_audio.h"

#include <SDL.h>


namespace wobble {

struct SdlAudioOutput::Impl {
    SDL_AudioDeviceID device = 0;
    bool ownsSubsystem = false;
    AudioSource* mixer = nullptr;

    // SDL's audio thread: the mixer takes no lock and allocates nothing.
    static void Callback(void* user, Uint8* stream, int bytes) {
        auto* self = static_cast<Impl*>(user);
        const int frames = bytes / static_cast<int>(2 * sizeof(float));
        self->mixer->Render(reinterpret_cast<float*>(stream), frames);
    }
};

SdlAudioOutput::SdlAudioOutput() : impl_(std::make_unique<Impl>()) {}

SdlAudioOutput::~SdlAudioOutput() { Stop(); }

bool SdlAudioOutput::Start(AudioSource& mixer, std::string& error) {
    Stop();
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = std::string("SDL cannot start its audio: ") + SDL_GetError();
            return false;
        }
        impl_->ownsSubsystem = true;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms a callback: short enough that a tap is heard at once
    want.callback = &Impl::Callback;
    want.userdata = impl_.get();
    SDL_AudioSpec got{};
    impl_->mixer = &mixer;
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (impl_->device == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        Stop();
        return false;
    }
    // The device is still paused: the mixer learns its rate before the first callback.
    mixer.SetSampleRate(got.freq);
    SDL_PauseAudioDevice(impl_->device, 0);
    return true;
}

void SdlAudioOutput::Stop() {
    if (impl_->device != 0) {
        // Closing waits for a callback that is running, so the mixer is free afterwards.
        SDL_CloseAudioDevice(impl_->device);
        impl_->device = 0;
    }
    if (impl_->ownsSubsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        impl_->ownsSubsystem = false;
    }
    impl_->mixer = nullptr;
}

}  // namespace wobble
