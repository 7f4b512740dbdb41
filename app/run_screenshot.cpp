// Offscreen frames (--screenshot FILE): the headless frames of
// app/run_headless.cpp with the GL renderer drawing only the last one,
// offscreen through EGL (no display needed), read back into FILE as a PNG.
// The game runs the same without drawing, so the frames before it cost nothing.
#include <memory>

#include "app/command_line.h"
#include "app/desktop_game.h"
#include "app/launch_timings.h"
#include "app/run_modes.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"

namespace wobble {

int RunScreenshot(const Options& options, FingerScript& replay, LaunchTimings& timings) {
    EglOffscreen egl;  // outlives the engine: its renderer needs the context to the end
    auto owned = std::make_unique<HeadlessPlatform>(options.width, options.height);
    HeadlessPlatform& platform = *owned;
    auto engine = std::make_unique<Engine>(std::move(owned), DataDir(options));
    timings.Mark("engine");
    std::string error;
    if (!egl.Create(error)) return Fail("no offscreen drawing: " + error);
    timings.Mark("offscreen GL context");
    GlRendererOptions ro;
    ro.msaaSamples = 4;
    ro.presentToWindow = false;
    auto lastFrameRenderer = std::make_unique<GlRenderer>(ro);
    if (!lastFrameRenderer->Init(error)) return Fail("the renderer cannot start: " + error);
    timings.Mark("renderer");
    GlRenderer* gl = lastFrameRenderer.get();
    if (!StartGame(*engine, options, timings, error)) return Fail(error);

    const int frames = PlayHeadlessFrames(*engine, platform, options, replay, [&](bool before) {
        if (before) {
            if (options.frames > 1) timings.Mark("frames before the drawn one");
            engine->SetRenderer(std::move(lastFrameRenderer));
        } else {
            gl->Finish();  // the frame is read back next: this wait is part of it anyway
            timings.MarkFirstFrame("the drawn frame");
        }
    });
    engine->Shutdown();
    ImageRgba8 shot;
    // Read only if the last frame was drawn (a stop before it leaves none).
    // The depth goes first: the picture read back takes its place in memory.
    if (!lastFrameRenderer) gl->ReleaseFrameDepth();
    const bool read = !lastFrameRenderer && gl->ReadPixels(shot);
    // The picture is out: the frame, the level's GPU copies and the driver's
    // context go before the PNG is made, so they and the encoder's buffers
    // never stand in memory together.
    engine->SetRenderer(std::make_unique<NullRenderer>());
    lastFrameRenderer.reset();
    gl = nullptr;
    egl.CloseDisplay();
    if (!read || !WritePngFile(options.screenshotFile, shot)) {
        return Fail("the screenshot could not be written to " + options.screenshotFile);
    }
    return EndRun(*engine, frames, options, timings);
}

}  // namespace wobble
