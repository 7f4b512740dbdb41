#include "app/desktop_game.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/command_line.h"
#include "app/default_folders.h"
#include "app/game_start.h"
#include "app/launch_timings.h"
#include "app/run_modes.h"
#include "app/run_summary.h"
#include "app/scene_file.h"
#include "engine/core/log.h"
#include "engine/runtime/engine.h"
#include "engine/settings/file_storage.h"
#include "engine/settings/storage.h"

namespace wobble {

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

}  // namespace

std::string DataDir(const Options& options) {
    return options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;
}

std::string DefaultSettingsDir() {
    if (std::string pref = WindowPrefPath(); !pref.empty()) return pref;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/wobble";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/wobble";
    }
    return ".wobble";
}

bool StartGame(Engine& engine, const Options& options, LaunchTimings& timings, std::string& error) {
    if (!LoadGameData(engine, options.level, error)) return false;
    timings.Mark("level data");
    int sceneFileIndex = -1;
    if (!options.sceneFile.empty()) {
        sceneFileIndex = OpenSceneFile(engine, DataDir(options), options.sceneFile, error);
        if (sceneFileIndex < 0) return false;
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
    const int start = sceneFileIndex >= 0 ? sceneFileIndex : options.level;
    if (!BootGame(engine, start, openStorage, error)) return false;
    timings.Mark("settings and first scene");
    return true;
}

bool StopRequested() { return gStop != 0; }

int EndRun(Engine& engine, int frames, const Options& options, LaunchTimings& timings) {
    if (engine.settings().saveFailing()) {
        EngineLog(LogSeverity::Warning, "progress was not saved: " + engine.settings().saveFailure());
    }
    std::printf("%s\n", RunSummaryLine(engine, frames).c_str());
    if (options.timings) std::fputs(timings.Report().c_str(), stderr);
    // The level files not checked before the first frame are checked by now:
    // a bad one fails the run as a bad file at launch would (scripts see it).
    engine.CheckRemainingScenes();
    if (!engine.laterCheckFault().empty()) return Fail("level data refused: " + engine.laterCheckFault());
    return 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "wobble: %s\n", message.c_str());
    return 2;
}

}  // namespace wobble
