// The desktop program: parses the command line and hands the run to its mode
// (app/run_modes.h): the editor, an edit script, a window when a display is
// there (or --window), offscreen frames with --screenshot, which writes the
// last one, or headless frames with --headless.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/default_folders.h"
#include "app/desktop_game.h"
#include "app/editor_mode.h"
#include "app/launch_timings.h"
#include "app/run_modes.h"
#include "engine/core/asset_paths.h"
#include "engine/input/finger_script.h"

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
    if (!options.editScript.empty()) return RunEditScriptFile(options);
    const bool screenshot = !options.screenshotFile.empty();
    const bool windowed = options.window || (!options.headless && !screenshot && !options.autoplay && DisplayAvailable());
    if (!options.recordFile.empty() && !windowed) return Fail("--record needs a window");
    if (windowed && !options.replayFile.empty()) return Fail("--replay plays into headless runs, not a window");
    if (windowed && options.autoplay) return Fail("--autoplay plays headless runs, not a window");
    if (options.autoplay && !options.replayFile.empty()) return Fail("--autoplay and --replay both drive the fingers; choose one");
    SetAssetRoot(WOBBLE_DEFAULT_ASSET_DIR);
    FingerScript replay;
    if (!options.replayFile.empty()) {
        std::string replayError;
        if (!replay.Load(options.replayFile, replayError)) return Fail("replay refused: " + replayError);
        // A script made on another screen (a level's recorded proof) plays on
        // that screen unless --size says otherwise.
        if (!options.sizeGiven && replay.screenWidth() > 0) {
            options.width = replay.screenWidth();
            options.height = replay.screenHeight();
        }
    }
    // A replay runs to a second past its last event unless told otherwise; a
    // window runs until it is closed; a screenshot shows the first second.
    if (screenshot && options.frames < 0) options.frames = 60;
    if (options.frames < 0 && !windowed) {
        long long needed = replay.lastFrame() + 61;
        options.frames = needed > 600 ? static_cast<int>(std::min<long long>(needed, 100000000)) : 600;
    }
    timings.Mark("arguments and replay");
    if (windowed) return RunWindowed(options, timings);
    if (screenshot) return RunScreenshot(options, replay, timings);
    return RunHeadless(options, replay, timings);
}
