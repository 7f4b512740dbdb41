#include "game/ui/pause_controller.h"

#include "engine/audio/audio_system.h"
#include "engine/core/fields/component_registry.h"
#include "engine/platform/platform.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/ui/level_map.h"

namespace wobble {

WOBBLE_COMPONENT(PauseController) {
    t.Requires<GameManager>();
    t.Field("menu", &PauseController::menu);
    t.Field("fadeSeconds", &PauseController::fadeSeconds);
    t.Operation("Pause", &PauseController::Pause);
    t.Operation("Resume", &PauseController::Resume);
    t.Operation("Restart", &PauseController::Restart);
    t.Operation("OpenLevelMap", &PauseController::OpenLevelMap);
}

void PauseController::OnCreate() {
    MonoSingleton<PauseController>::OnCreate();
    if (menu) {
        menu->alpha = 0.0f;
        menu->receivesPresses = false;
    }
    // Leaves before this scene do not count: only one while it plays pauses it.
    if (const Platform* platform = world().Get<Platform>()) seenFocusLosses_ = platform->focusLosses();
}

void PauseController::OnUpdate() {
    const Platform* platform = world().Get<Platform>();
    if (platform == nullptr || platform->focusLosses() == seenFocusLosses_) return;
    seenFocusLosses_ = platform->focusLosses();
    // In the level designer's window the game plays on beside the text
    // editor the level is being written in.
    if (!world().runningInEditor()) Pause();
}

void PauseController::OnDestroy() {
    // A scene that goes while paused (a reload in the editor) leaves the
    // clock and the sounds running for the next.
    if (paused_) GiveTimeBack();
}

void PauseController::Pause() {
    if (paused_ || !GameManager::IsLevelRunning()) return;
    paused_ = true;
    Time& time = world().time();
    savedTimeScale_ = time.timeScale;
    time.timeScale = 0.0f;
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->SetPaused(true);
    ShowMenu(true);
}

void PauseController::GiveTimeBack() {
    paused_ = false;
    world().time().timeScale = savedTimeScale_;
    if (AudioSystem* audio = world().Get<AudioSystem>()) audio->SetPaused(false);
}

void PauseController::Resume() {
    if (!paused_) return;
    GiveTimeBack();
    ShowMenu(false);
}

void PauseController::Restart() {
    if (paused_) GiveTimeBack();
    // At once, as the old retry button did: the reload happens at the end of
    // this frame, before any game time passes.
    if (GameManager* gm = GameManager::instance.get()) gm->RestartStage();
}

void PauseController::OpenLevelMap() {
    if (LevelMap* map = LevelMap::instance.get()) map->Show();
}

void PauseController::EndPauseForLeaving() {
    if (paused_) GiveTimeBack();
}

void PauseController::ShowMenu(bool show) {
    if (!menu) return;
    menu->receivesPresses = show;
    if (TweenSystem* tw = world().Get<TweenSystem>()) {
        tw->Alpha(*menu, show ? 1.0f : 0.0f, fadeSeconds).SetUpdate(TweenUpdate::Unscaled);
    } else {
        menu->alpha = show ? 1.0f : 0.0f;
    }
}

}  // namespace wobble
