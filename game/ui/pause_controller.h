// PauseController: the pause of a running level. The game panel's pause
// button (top right) calls Pause: the game's clock stops (time scale 0, so no
// physics step, routine wait or frame tween moves on), every sound waits where
// it is, and the pause menu comes up with resume, restart and the level map.
// Resume gives the clock and the sounds back exactly where they stood.
// Leaving the game (the window losing the focus, the page hidden: the
// platform counts each leave) pauses a running level too. The menu's own
// fades run on wall-clock time, so they play while the game stands still.
//
// Authored on the pause menu's object (prefab "pause_menu"):
//   {"type": "PauseController", "menu": "@pauseMenuGroup"}
//   buttons: "onTap": [{"target": "@pauseMenu", "operation": "Resume"}]   (or Restart, OpenLevelMap)
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class PanelGroup;

class PauseController : public MonoSingleton<PauseController> {
public:
    // --- authored ---
    Ref<PanelGroup> menu;       // the pause menu, hidden until a pause
    float fadeSeconds = 0.15f;  // wall-clock seconds for the menu to come and go

    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

    // Pauses a running level (nothing otherwise, or when paused already).
    void Pause();
    // Plays on from where the pause stopped.
    void Resume();
    // Starts the level again at once (the retry of the pause menu).
    void Restart();
    // Shows the level map over the pause menu; closing the map comes back here.
    void OpenLevelMap();
    // Gives the clock and the sounds back without showing anything: the
    // scene is about to be left (the level map plays another level).
    void EndPauseForLeaving();

    bool paused() const { return paused_; }
    // True while the game stands paused (for those that must not move meanwhile).
    static bool IsPaused() {
        PauseController* p = instance.get();
        return p != nullptr && p->paused_;
    }

private:
    void ShowMenu(bool show);
    void GiveTimeBack();

    bool paused_ = false;
    float savedTimeScale_ = 1.0f;
    int seenFocusLosses_ = 0;
};

}  // namespace wobble
