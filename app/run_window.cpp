// The game in a window (the default when a display is there, or --window):
// SDL's window and touch, the GL renderer presenting to it, the machine's
// sound device once the first frame shows, frames as the display paces
// them until the window closes (or --frames); --record writes the fingers.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/desktop_game.h"
#include "app/launch_timings.h"
#include "app/run_modes.h"
#include "engine/core/log.h"
#include "engine/input/finger_script.h"
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_platform.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/runtime/engine.h"

namespace wobble {

bool DisplayAvailable() {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

std::string WindowPrefPath() { return SdlPlatform::PrefPath(); }

int RunWindowed(const Options& options, LaunchTimings& timings) {
    std::string error;
    SdlWindowOptions wo;
    wo.fullscreen = options.fullscreen;
    auto sdl = SdlPlatform::Create(wo, error);
    if (!sdl) return Fail(error);
    SdlPlatform* window = sdl.get();
    window->SetFrameRateCap(options.fps);
    timings.Mark("window and GL context");
    auto engine = std::make_unique<Engine>(std::move(sdl), DataDir(options));
    timings.Mark("engine");
    GlRendererOptions ro;
    ro.msaaSamples = 4;
    ro.presentToWindow = true;
    auto renderer = std::make_unique<GlRenderer>(ro);
    if (!renderer->Init(error)) return Fail("the renderer cannot start: " + error);
    timings.Mark("renderer");
    GlRenderer* gl = renderer.get();
    engine->SetRenderer(std::move(renderer));
    if (!StartGame(*engine, options, timings, error)) return Fail(error);

    FingerRecorder recorder;
    recorder.NoteScreen(window->screenWidth(), window->screenHeight());
    int frame = 0;
    for (; (options.frames < 0 || frame < options.frames) && !StopRequested() && !window->quitRequested(); ++frame) {
        engine->RunFrame(window->TakeFrameDelta());
        if (!options.recordFile.empty()) recorder.Observe(frame, window->fingers());
        gl->SetPresentSize(window->screenWidth(), window->screenHeight());
        window->Present();
        if (frame == 0) {
            if (options.timings) gl->Finish();
            timings.MarkFirstFrame("first frame, drawn, shown");
            // A window plays its sound on the machine's device (without one
            // the game keeps to the headless output: silent, on the game's
            // own clock). Opening it can take a tenth of a second, so it
            // waits until the first frame is on the screen; the mixer keeps
            // what started meanwhile and the device plays on.
            std::string audioError;
            if (!engine->audio().SetOutput(std::make_unique<SdlAudioOutput>(), audioError)) {
                EngineLog(LogSeverity::Warning, "playing without sound: " + audioError);
            }
            timings.Mark("audio device (deferred)");
        }
    }
    if (!options.recordFile.empty()) {
        std::FILE* f = std::fopen(options.recordFile.c_str(), "wb");
        bool ok = f != nullptr && std::fwrite(recorder.text().data(), 1, recorder.text().size(), f) == recorder.text().size();
        if (f != nullptr) ok = std::fclose(f) == 0 && ok;
        if (!ok) EngineLog(LogSeverity::Error, "the recording could not be written to " + options.recordFile);
    }
    engine->Shutdown();
    return EndRun(*engine, frame, options, timings);
}

}  // namespace wobble
