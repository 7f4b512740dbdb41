/*
 * Hands over from the entry scene to a level: OnStart launches a routine that waits, picks a level
 * index and asks for its load.
 */
#include "game/core/entry_scene_handler.h"

#include "engine/core/fields/component_registry.h"
#include "engine/settings/settings_store.h"
#include "game/core/game_manager.h"

namespace wobble {

WOBBLE_COMPONENT(EntrySceneHandler) {}

void EntrySceneHandler::OnCreate() {
    MonoSingleton<EntrySceneHandler>::OnCreate();
    // The base step has already destroyed a stray copy's object, so only the holder of the slot is
    // kept across loads.
    if (!IsStray()) world().MarkSurviveSceneLoads(&gameObject());
}

void EntrySceneHandler::OnStart() { StartRoutine(StartupRoutine()); }

// With 5 scenes a stored 3 opens 3, while 0, 5 or -1 opens 1; a list of one scene leaves only 0.
int EntrySceneHandler::ResolveStartLevel(int stored, int sceneCount) {
    if (stored >= 1 && stored < sceneCount) return stored;
    return sceneCount > 1 ? 1 : 0;
}

Routine EntrySceneHandler::StartupRoutine() {
    GameManager::ApplyFrameRatePolicy(world());
    co_await Seconds(0.25f);
    int fallback = world().activeSceneIndex() + 1;
    int stored = world().Get<SettingsStore>()->GetInt(GameManager::lastPlayedStageKey, fallback);
    world().LoadScene(ResolveStartLevel(stored, world().sceneCount()));
}

}  // namespace wobble
