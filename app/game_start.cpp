/*
 * Launches the game in two steps: LoadGameData must succeed before BootGame attaches the settings
 * and boots a scene. Both pass a negative scene number to the engine as 0, and both report failure
 * through `error`. LevelState then reads the current GameManager.
 */
#include "app/game_start.h"

#include "engine/core/log.h"
#include "engine/math/random.h"
#include "engine/runtime/engine.h"
#include "engine/settings/settings_store.h"
#include "game/core/game_manager.h"

namespace wobble {

bool LoadGameData(Engine& engine, int level, std::string& error) {
    LoadError loadError;
    // The scene the game starts with is checked now; the others from the
    // second frame on, one a frame, so the first frame does not wait for them.
    if (!engine.LoadDataCheckingLater(level < 0 ? 0 : level, loadError)) {
        error = "level data refused: " + loadError.ToString();
        return false;
    }
    const SceneList& scenes = engine.sceneList();
    // With 5 scenes, level 5 is refused as outside "0 to 4", while -1 passes and stays the entry
    // scene.
    if (level >= scenes.count()) {
        error = "level " + std::to_string(level) + " is outside the scene list (0 to " +
                std::to_string(scenes.count() - 1) + ")";
        return false;
    }
    return true;
}

bool BootGame(Engine& engine, int start, const StorageOpener& openStorage, std::string& error) {
    std::unique_ptr<Storage> storage = openStorage(error);
    if (!storage) return false;
    engine.AttachSettings(std::make_unique<SettingsStore>(
        std::move(storage), [](const std::string& msg) { EngineLog(LogSeverity::Warning, msg); }));
    // Seeded before Boot, so numbers drawn while the scene loads also start from the fixed seed.
    engine.world().random().Seed(0x5eed);
    if (start < 0) start = 0;
    std::string bootError;
    if (!engine.Boot(start, bootError)) {
        engine.Shutdown();
        error = "scene " + std::to_string(start) + " could not be loaded: " + bootError;
        return false;
    }
    return true;
}

const char* LevelState() {
    GameManager* gm = GameManager::instance.get();
    if (gm == nullptr) return "none";
    // Active is tested before ended; a manager that is neither gives "waiting".
    if (gm->isLevelActive) return "running";
    if (gm->hasEnded()) return gm->isLevelSuccessful ? "won" : "lost";
    return "waiting";
}

}  // namespace wobble
