// GameManager: the manager of every level scene. Holds whether a level is
// running, raises the five level events, decides which scene comes next and
// keeps the three persisted progress values.
#pragma once

#include <string>

#include "engine/core/event_list.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class GameManager : public MonoSingleton<GameManager> {
public:
    static inline const std::string lastPlayedStageKey = "t_lastPlayedStage";
    static inline const std::string randomizeStagesKey = "t_randomizeStages";
    static inline const std::string cumulativeStagePlayedKey = "t_cumulativeStages";

    bool isLevelActive = false;
    bool isLevelSuccessful = false;

    EventList<> LevelStartedEvent;
    EventList<> LevelEndedEvent;
    EventList<> LevelSuccessEvent;
    EventList<> LevelFailedEvent;
    EventList<> LevelAboutToChangeEvent;

    void OnCreate() override;

    void StartGame();
    void EndGame(bool success);
    void NextStage();
    void RestartStage();
    // Plays scene `index` (the level map's tap). The stage the game continues
    // from plays as usual; any other level is played again: its win pays as
    // usual and leads back to that stage, and the progress keys stay as they were.
    void PlayStage(int index);
    // The scene the progression goes on from ("t_lastPlayedStage").
    int ContinueStage() const;
    int GetTotalStagePlayed() const;
    // True while the current scene's level runs (started, not yet ended).
    static bool IsLevelRunning() {
        GameManager* gm = instance.get();
        return gm != nullptr && gm->isLevelActive;
    }
    // True once EndGame has run in this scene.
    bool hasEnded() const { return ended_; }

    // The frame-rate policy of the game: as many frames as the device gives,
    // no vertical sync, and a screen that never sleeps.
    static void ApplyFrameRatePolicy(World& world);

private:
    int RandomStage() const;
    bool ended_ = false;
};

}  // namespace wobble
