#include "game/core/game_manager.h"

#include "engine/core/fields/component_registry.h"
#include "engine/math/random.h"
#include "engine/platform/platform.h"
#include "engine/settings/settings_store.h"
#include "game/core/game_preferences.h"
#include "game/core/replay_session.h"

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
    // A scene the map did not send us to is not a replay: the note is old.
    if (!ReplaySession::IsReplaying(world())) ReplaySession::Clear();
    ApplyFrameRatePolicy(world());
    // The player's sound, music and haptics switches, as stored.
    GamePreferences::Apply(world());
}

void GameManager::StartGame() {
    isLevelActive = true;
    LevelStartedEvent.Raise();
}

// Listeners of the general ended event hear it before those of success or failure, and the outcome
// flag is already set for them.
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
    if (count >= 4) return world().random().Range(3, count);
    return world().random().Range(1, count);
}

int GameManager::ContinueStage() const {
    const int stored = world().Get<SettingsStore>()->GetInt(lastPlayedStageKey, world().activeSceneIndex() + 1);
    // A stored index that names no level (a hand-edited file) goes on from the first.
    if (stored >= 1 && stored < world().sceneCount()) return stored;
    return world().sceneCount() > 1 ? 1 : 0;
}

void GameManager::PlayStage(int index) {
    if (index < 0 || index >= world().sceneCount()) return;
    if (index == ContinueStage()) {
        ReplaySession::Clear();
    } else {
        ReplaySession::Begin(world(), index);
    }
    LevelAboutToChangeEvent.Raise();
    world().LoadScene(index);
}

void GameManager::NextStage() {
    if (ReplaySession::IsReplaying(world())) {
        // A level played again from the map: back to where the game goes on
        // from, with the progress (and the random phase) as it was.
        ReplaySession::Clear();
        LevelAboutToChangeEvent.Raise();
        world().LoadScene(ContinueStage());
        return;
    }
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

// A restart changes neither the stage count nor the stored stage.
void GameManager::RestartStage() {
    LevelAboutToChangeEvent.Raise();
    world().LoadScene(world().activeSceneIndex());
}

int GameManager::GetTotalStagePlayed() const {
    return world().Get<SettingsStore>()->GetInt(cumulativeStagePlayedKey, 1);
}

}  // namespace wobble
