// The desktop program: parses the command line, checks the level data, opens
// the player's settings, boots the entry scene (or --level) and runs frames:
// in a window when a display is there (or --window), headless with --headless,
// or offscreen through EGL with --screenshot, which writes the last frame.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/default_folders.h"
#include "app/editor_mode.h"
#include "app/game_start.h"
#include "app/launch_timings.h"
#include "app/run_summary.h"
#include "app/scene_file.h"
#include "game/testtools/route_bot.h"
#include "engine/core/log.h"
#include "engine/input/finger_script.h"
#include "engine/platform/headless_platform.h"
#include "engine/render/asset_paths.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/runtime/engine.h"
#include "engine/settings/file_storage.h"
#include "engine/settings/storage.h"

#if defined(WOBBLE_HAS_GL)
#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#endif
#if defined(WOBBLE_HAS_DISPLAY)
#include "engine/platform/sdl/sdl_audio.h"
#include "engine/platform/sdl/sdl_platform.h"
#endif

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

std::string DefaultSettingsDir() {
#if defined(WOBBLE_HAS_DISPLAY)
    std::string pref = wobble::SdlPlatform::PrefPath();
    if (!pref.empty()) return pref;
#endif
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/wobble";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/wobble";
    }
    return ".wobble";
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "wobble: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wobble;
    LaunchTimings timings;
    std::vector<std::string> args(argv + 1, argv + argc);
    Options options;
    std::string error;
    if (!ParseOptions(args, options, error)) {
        std::fprintf(stderr, "wobble: %s\n%s", error.c_str(), UsageText().c_str());
        return 2;
    }
    if (options.help) {
        std::printf("%s", UsageText().c_str());
        return 0;
    }
    if (options.editor) return RunEditor(options);
    const bool screenshot = !options.screenshotFile.empty();
#if defined(WOBBLE_HAS_DISPLAY)
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool haveDisplay = (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
    const bool windowed = options.window || (!options.headless && !screenshot && !options.autoplay && haveDisplay);
#else
    if (options.window) return Fail("this build has no window (SDL2 was not found when it was configured)");
    const bool windowed = false;
#endif
#if !defined(WOBBLE_HAS_GL)
    if (screenshot) return Fail("this build cannot draw (no OpenGL/EGL when it was configured)");
#endif
    if (!options.recordFile.empty() && !windowed) return Fail("--record needs a window");
    if (windowed && !options.replayFile.empty()) return Fail("--replay plays into headless runs, not a window");
    if (windowed && options.autoplay) return Fail("--autoplay plays headless runs, not a window");
    if (options.autoplay && !options.replayFile.empty()) return Fail("--autoplay and --replay both drive the fingers; choose one");
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    FingerScript replay;
    if (!options.replayFile.empty()) {
        std::string replayError;
        if (!replay.Load(options.replayFile, replayError)) return Fail("replay refused: " + replayError);
    }
    // A replay runs to a second past its last event unless told otherwise; a
    // window runs until it is closed; a screenshot shows the first second.
    if (screenshot && options.frames < 0) options.frames = 60;
    if (options.frames < 0 && !windowed) {
        long long needed = replay.lastFrame() + 61;
        options.frames = needed > 600 ? static_cast<int>(std::min<long long>(needed, 100000000)) : 600;
    }
    std::string dataDir = options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;

#if defined(WOBBLE_HAS_GL)
    EglOffscreen egl;  // outlives the engine: its renderer needs the context to the end
#endif
    timings.Mark("arguments and replay");
    std::unique_ptr<Platform> platformOwned;
    HeadlessPlatform* headless = nullptr;
#if defined(WOBBLE_HAS_DISPLAY)
    SdlPlatform* window = nullptr;
    if (windowed) {
        SdlWindowOptions wo;
        wo.fullscreen = options.fullscreen;
        auto sdl = SdlPlatform::Create(wo, error);
        if (!sdl) return Fail(error);
        window = sdl.get();
        window->SetFrameRateCap(options.fps);
        platformOwned = std::move(sdl);
        timings.Mark("window and GL context");
    }
#endif
    if (!platformOwned) {
        auto h = std::make_unique<HeadlessPlatform>(options.width, options.height);
        headless = h.get();
        platformOwned = std::move(h);
    }
    auto engine = std::make_unique<Engine>(std::move(platformOwned), dataDir);
    timings.Mark("engine");
#if defined(WOBBLE_HAS_GL)
    GlRenderer* gl = nullptr;
    // A screenshot without a window draws only its last frame: the game runs
    // the same without drawing, and the frames before it cost nothing.
    std::unique_ptr<Renderer> lastFrameRenderer;
    if (windowed || screenshot) {
        if (screenshot && !egl.Create(error)) return Fail("no offscreen drawing: " + error);
        if (screenshot) timings.Mark("offscreen GL context");
        GlRendererOptions ro;
        ro.msaaSamples = 4;
        ro.presentToWindow = windowed;
        auto r = std::make_unique<GlRenderer>(ro);
        if (!r->Init(error)) return Fail("the renderer cannot start: " + error);
        timings.Mark("renderer");
        gl = r.get();
        if (windowed) {
            engine->SetRenderer(std::move(r));
        } else {
            lastFrameRenderer = std::move(r);
        }
    }
#endif
    if (!LoadGameData(*engine, options.level, error)) return Fail(error);
    timings.Mark("level data");
    int sceneFileIndex = -1;
    if (!options.sceneFile.empty()) {
        sceneFileIndex = OpenSceneFile(*engine, dataDir, options.sceneFile, error);
        if (sceneFileIndex < 0) return Fail(error);
    }

    // A settings folder that cannot be made or written is no reason not to
    // play: the store keeps progress in memory, warns once and retries.
    // A scene opened by file is a designer's or a tester's run, outside the
    // progression: unless a folder is named it keeps its settings in memory,
    // so it can neither pay into nor move on the player's saved game.
    auto openStorage = [&](std::string&) -> std::unique_ptr<Storage> {
        if (sceneFileIndex >= 0 && options.settingsDir.empty()) return std::make_unique<MemoryStorage>();
        std::string settingsDir = options.settingsDir.empty() ? DefaultSettingsDir() : options.settingsDir;
        return std::make_unique<FileStorage>(settingsDir + "/settings.json");
    };
    // Asked to stop (Ctrl+C, a shutdown, the terminal closed): the frame
    // under way ends, and the game leaves the way it always does, saving.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGHUP, OnSignal);
    int start = sceneFileIndex >= 0 ? sceneFileIndex : options.level;
    if (!BootGame(*engine, start, openStorage, error)) return Fail(error);
    timings.Mark("settings and first scene");

    const float frameDelta = 1.0f / 60.0f;
    int frame = 0;
#if defined(WOBBLE_HAS_DISPLAY)
    if (window != nullptr) {
        FingerRecorder recorder;
        for (; (options.frames < 0 || frame < options.frames) && !gStop && !window->quitRequested(); ++frame) {
            engine->RunFrame(window->TakeFrameDelta());
            if (!options.recordFile.empty()) recorder.Observe(frame, window->fingers());
            gl->SetPresentSize(window->screenWidth(), window->screenHeight());
            window->Present();
            if (frame == 0) {
                if (options.timings) gl->Finish();
                timings.MarkFirstFrame("first frame, drawn, shown");
                // A window plays its sound on the machine's device (without
                // one the game keeps to the headless output: silent, on the
                // game's own clock). Opening it can take a tenth of a second,
                // so it waits until the first frame is on the screen; the
                // mixer keeps what started meanwhile and the device plays on.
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
    }
#endif
    std::unique_ptr<RouteBot> bot;
    if (options.autoplay && headless != nullptr) bot = std::make_unique<RouteBot>(engine->world(), *headless);
    for (; headless != nullptr && frame < options.frames && !gStop; ++frame) {
        replay.Apply(frame, *headless);
#if defined(WOBBLE_HAS_GL)
        const bool drawn = lastFrameRenderer && frame + 1 == options.frames;
        if (drawn) {
            if (frame > 0) timings.Mark("frames before the drawn one");
            engine->SetRenderer(std::move(lastFrameRenderer));
        }
#endif
        if (bot) bot->Drive();
        engine->RunFrame(frameDelta);
#if defined(WOBBLE_HAS_GL)
        if (drawn) {
            gl->Finish();  // the frame is read back next: this wait is part of it anyway
            timings.MarkFirstFrame("the drawn frame");
        }
#endif
    }
    engine->Shutdown();
#if defined(WOBBLE_HAS_GL)
    if (screenshot) {
        ImageRgba8 shot;
        const bool read = gl != nullptr && gl->ReadPixels(shot);
        // The picture is out: the frame, the level's GPU copies and the
        // driver's context go before the PNG is made, so they and the
        // encoder's buffers never stand in memory together.
        engine->SetRenderer(std::make_unique<NullRenderer>());
        lastFrameRenderer.reset();
        gl = nullptr;
        egl.CloseDisplay();
        if (!read || !WritePngFile(options.screenshotFile, shot)) {
            return Fail("the screenshot could not be written to " + options.screenshotFile);
        }
    }
#endif

    if (engine->settings().saveFailing()) {
        EngineLog(LogSeverity::Warning, "progress was not saved: " + engine->settings().saveFailure());
    }
    std::printf("%s\n", RunSummaryLine(*engine, frame).c_str());
    if (options.timings) std::fputs(timings.Report().c_str(), stderr);
    return 0;
}
