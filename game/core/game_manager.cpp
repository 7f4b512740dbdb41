#include "game/core/game_manager.h"

#include "engine/core/fields/component_registry.h"
#include "engine/math/random.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "game/core/game_preferences.h"

namespace wobble {

WOBBLE_COMPONENT(GameManager) {}

void GameManager::ApplyFrameRatePolicy(World& world) {
    if (Platform* p = world.Get<Platform>()) p->SetFramePolicy({999, 0, true});
}

void GameManager::OnCreate() {
    MonoSingleton<GameManager>::OnCreate();
    SettingsStore& store = *world().Get<SettingsStore>();
    if (!store.HasInt(cumulativeStagePlayedKey)) store.SetInt(cumulativeStagePlayedKey, 1);
    if (!store.HasInt(lastPlayedStageKey)) store.SetInt(lastPlayedStageKey, world().activeSceneIndex());
    // Two games saving the same progress (two windows): the one further on
    // keeps its level number, and the level to load and the order with it.
    store.MergeByLargest(cumulativeStagePlayedKey, {lastPlayedStageKey, randomizeStagesKey});
    ApplyFrameRatePolicy(world());
    // The player's sound, music and haptics switches, as stored.
    GamePreferences::Apply(world());
}

void GameManager::StartGame() {
    isLevelActive = true;
    LevelStartedEvent.Raise();
}

void GameManager::EndGame(bool success) {
    isLevelActive = false;
    isLevelSuccessful = success;
    ended_ = true;
    LevelEndedEvent.Raise();
    if (success) {
        LevelSuccessEvent.Raise();
    } else {
        LevelFailedEvent.Raise();
    }
}

int GameManager::RandomStage() const {
    int count = world().sceneCount();
    // Random play skips the first two levels (the introduction). A list too
    // short for that draws from every level instead of from an empty range.
    if (count >= 4) return Random::Shared().Range(3, count);
    return Random::Shared().Range(1, count);
}

void GameManager::NextStage() {
    SettingsStore& store = *world().Get<SettingsStore>();
    store.SetInt(cumulativeStagePlayedKey, store.GetInt(cumulativeStagePlayedKey, 1) + 1);
    int next;
    if (store.GetInt(randomizeStagesKey, 0) != 0) {
        next = RandomStage();
    } else {
        next = world().activeSceneIndex() + 1;
        if (next == world().sceneCount()) {
            next = RandomStage();
            store.SetInt(randomizeStagesKey, 1);
        }
    }
    store.SetInt(lastPlayedStageKey, next);
    LevelAboutToChangeEvent.Raise();
    world().LoadScene(next);
}

void GameManager::RestartStage() {
    LevelAboutToChangeEvent.Raise();
    world().LoadScene(world().activeSceneIndex());
}

int GameManager::GetTotalStagePlayed() const {
    return world().Get<SettingsStore>()->GetInt(cumulativeStagePlayedKey, 1);
}

}  // namespace wobble
