// Headless frames (--headless, --autoplay, --replay): the game at fixed 1/60 s
// frames on the headless platform, the fingers from a replay or the route
// bot, until --frames; no window, no drawing, the same result every run.
#include <memory>

#include "app/command_line.h"
#include "app/desktop_game.h"
#include "app/launch_timings.h"
#include "app/run_modes.h"
#include "engine/input/finger_script.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "game/testtools/route_bot.h"

namespace wobble {

int PlayHeadlessFrames(Engine& engine, HeadlessPlatform& platform, const Options& options, FingerScript& replay,
                       const std::function<void(bool before)>& aroundLast) {
    const float frameDelta = 1.0f / 60.0f;
    std::unique_ptr<RouteBot> bot;
    if (options.autoplay) bot = std::make_unique<RouteBot>(engine.world(), platform);
    int frame = 0;
    for (; frame < options.frames && !StopRequested(); ++frame) {
        replay.Apply(frame, platform);
        const bool last = frame + 1 == options.frames;
        if (last && aroundLast) aroundLast(true);
        if (bot) bot->Drive();
        engine.RunFrame(frameDelta);
        if (last && aroundLast) aroundLast(false);
    }
    return frame;
}

int RunHeadless(const Options& options, FingerScript& replay, LaunchTimings& timings) {
    auto owned = std::make_unique<HeadlessPlatform>(options.width, options.height);
    HeadlessPlatform& platform = *owned;
    auto engine = std::make_unique<Engine>(std::move(owned), DataDir(options));
    timings.Mark("engine");
    std::string error;
    if (!StartGame(*engine, options, timings, error)) return Fail(error);
    const int frames = PlayHeadlessFrames(*engine, platform, options, replay, nullptr);
    engine->Shutdown();
    return EndRun(*engine, frames, options, timings);
}

}  // namespace wobble
