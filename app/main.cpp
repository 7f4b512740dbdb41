// The desktop program: parses the command line, checks the level data, opens
// the player's settings, boots the entry scene (or --level) and runs frames.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "engine/core/log.h"
#include "engine/input/finger_script.h"
#include "engine/math/random.h"
#include "engine/platform/headless_platform.h"
#include "engine/runtime/engine.h"
#include "engine/settings/file_storage.h"
#include "game/core/game_manager.h"

#ifndef WOBBLE_DEFAULT_DATA_DIR
#define WOBBLE_DEFAULT_DATA_DIR "data"
#endif

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnSignal(int) { gStop = 1; }

std::string DefaultSettingsDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::string(xdg) + "/wobble";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
        return std::string(home) + "/.local/share/wobble";
    }
    return ".wobble";
}

const char* LevelState() {
    wobble::GameManager* gm = wobble::GameManager::instance.get();
    if (gm == nullptr) return "none";
    if (gm->isLevelActive) return "running";
    if (gm->hasEnded()) return gm->isLevelSuccessful ? "won" : "lost";
    return "waiting";
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "wobble: %s\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace wobble;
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
    // Until the window exists the game always runs headless.
    options.headless = true;
    FingerScript replay;
    if (!options.replayFile.empty()) {
        std::string replayError;
        if (!replay.Load(options.replayFile, replayError)) return Fail("replay refused: " + replayError);
    }
    // A replay runs to a second past its last event unless told otherwise.
    if (options.frames < 0) {
        long long needed = replay.lastFrame() + 61;
        options.frames = needed > 600 ? static_cast<int>(std::min<long long>(needed, 100000000)) : 600;
    }
    std::string dataDir = options.dataFolder.empty() ? std::string(WOBBLE_DEFAULT_DATA_DIR) : options.dataFolder;

    auto platformOwned = std::make_unique<HeadlessPlatform>();
    HeadlessPlatform* headless = platformOwned.get();
    auto engine = std::make_unique<Engine>(std::move(platformOwned), dataDir);
    LoadError loadError;
    if (!engine->LoadData(loadError)) return Fail("level data refused: " + loadError.ToString());
    const SceneList& scenes = engine->sceneList();
    if (options.level >= scenes.count()) {
        return Fail("--level " + std::to_string(options.level) + " is outside the scene list (0 to " +
                    std::to_string(scenes.count() - 1) + ")");
    }

    std::string settingsDir = options.settingsDir.empty() ? DefaultSettingsDir() : options.settingsDir;
    std::error_code ec;
    std::filesystem::create_directories(settingsDir, ec);
    if (!std::filesystem::is_directory(settingsDir, ec)) {
        return Fail("the settings folder " + settingsDir + " cannot be created");
    }
    auto storage = std::make_unique<FileStorage>(settingsDir + "/settings.json");
    engine->AttachSettings(std::make_unique<SettingsStore>(
        std::move(storage), [](const std::string& msg) { EngineLog(LogSeverity::Warning, msg); }));

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    Random::Shared().Seed(0x5eed);
    int start = options.level >= 0 ? options.level : 0;
    if (!engine->Boot(start, error)) {
        engine->Shutdown();
        return Fail("scene " + std::to_string(start) + " could not be loaded: " + error);
    }

    const float frameDelta = 1.0f / 60.0f;
    int frame = 0;
    for (; frame < options.frames && !gStop; ++frame) {
        replay.Apply(frame, *headless);
        engine->RunFrame(frameDelta);
    }
    engine->Shutdown();

    int index = engine->world().activeSceneIndex();
    std::printf("wobble: scene %d \"%s\" level %s after %d frames\n", index,
                scenes.scenes[static_cast<std::size_t>(index)].name.c_str(), LevelState(), frame);
    return 0;
}
