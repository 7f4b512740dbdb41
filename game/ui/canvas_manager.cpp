/*
 * Crossfades the four overlay panels as the game's level events arrive, and drives the fader image
 * that covers the screen before a stage change. OnCreate gathers the authored panel references
 * into an array that ShowPanel and panel() index by PanelType, so it has to run before either is
 * used. OnStart then subscribes the panel switches to the GameManager's events. The two tap
 * operations start the fade first and change the stage from its completion callback.
 */
#include "game/ui/canvas_manager.h"

#include <string>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/event_dispatcher.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "game/core/feedback.h"
#include "game/core/game_manager.h"
#include "game/core/replay_session.h"

namespace wobble {

WOBBLE_COMPONENT(CanvasManager) {
    t.Requires<GameManager>();
    t.Field("mainMenuCanvasGroup", &CanvasManager::mainMenuCanvasGroup);
    t.Field("gameCanvasGroup", &CanvasManager::gameCanvasGroup);
    t.Field("successCanvasGroup", &CanvasManager::successCanvasGroup);
    t.Field("failCanvasGroup", &CanvasManager::failCanvasGroup);
    t.Field("screenFader", &CanvasManager::screenFader);
    t.Field("levelText", &CanvasManager::levelText);
    t.Field("successSound", &CanvasManager::successSound);
    t.Field("failSound", &CanvasManager::failSound);
    t.Field("failSoundDelay", &CanvasManager::failSoundDelay);
    t.Operation("OnTapContinue", &CanvasManager::OnTapContinue);
    t.Operation("OnTapRestart", &CanvasManager::OnTapRestart);
}

void CanvasManager::OnCreate() {
    MonoSingleton<CanvasManager>::OnCreate();
    // The order has to match the values of PanelType, 0 to 3: ShowPanel compares the array index
    // with the enum value, and panel() indexes by it directly.
    canvasArray = {mainMenuCanvasGroup, gameCanvasGroup, successCanvasGroup, failCanvasGroup};
    for (const Ref<PanelGroup>& p : canvasArray) {
        if (!p) continue;
        // A panel may be authored inactive. From here on visibility is a matter of alpha and
        // receivesPresses alone, and starting at alpha 0 lets the ShowPanel call below raise just
        // the main menu.
        p->gameObject().SetActive(true);
        p->alpha = 0.0f;
    }
    FadeInScreen(1.0f, nullptr);
    ShowPanel(PanelType::MainMenu);
}

void CanvasManager::DropOwnDispatcherIfAnotherServes() {
    EventDispatcher* own = GetComponentInChildren<EventDispatcher>(true);
    if (own == nullptr) return;
    for (EventDispatcher* d : world().FindComponents<EventDispatcher>(true)) {
        // A dispatcher that is already due for destruction does not count as another. Giving way
        // to it would leave the overlay with none once both are gone.
        if (d != own && !d->gameObject().IsDestroyRequestedInHierarchy()) {
            world().Destroy(&own->gameObject());
            return;
        }
    }
}

void CanvasManager::OnStart() {
    // One dispatcher routes the overlay's presses; the one that came with this
    // overlay gives way to another. Decided at start, once every object of the
    // scene is created and a stray overlay (with its dispatcher) is doomed, so
    // that a stray never takes the survivor's dispatcher away.
    DropOwnDispatcherIfAnotherServes();
    GameManager& gm = *GameManager::instance;
    // A level played again from the level map carries its number on the map.
    const int number = ReplaySession::IsReplaying(world()) ? world().activeSceneIndex() : gm.GetTotalStagePlayed();
    if (levelText) levelText->text = "LEVEL " + std::to_string(number);
    gm.LevelStartedEvent.Subscribe(this, &CanvasManager::ShowGamePanel);
    gm.LevelSuccessEvent.Subscribe(this, &CanvasManager::ShowSuccessPanel);
    gm.LevelFailedEvent.Subscribe(this, &CanvasManager::ShowFailPanel);
}

void CanvasManager::ShowPanel(PanelType panelId) {
    for (std::size_t i = 0; i < canvasArray.size(); ++i) {
        PanelGroup* p = canvasArray[i].get();
        if (p == nullptr) continue;
        if (static_cast<int>(i) == static_cast<int>(panelId)) {
            FadePanelIn(*p);
        } else {
            FadePanelOut(*p);
        }
    }
}

void CanvasManager::ShowSuccessPanel() {
    ShowPanel(PanelType::Success);
    Feedback::Sound(world(), successSound);
}

void CanvasManager::ShowFailPanel() {
    ShowPanel(PanelType::Fail);
    StartRoutine(FailSoundRoutine());
}

Routine CanvasManager::FailSoundRoutine() {
    // The panel is already fading in during this wait; only the sound is held back.
    co_await Seconds(failSoundDelay);
    Feedback::Sound(world(), failSound);
}

void CanvasManager::FadePanelIn(PanelGroup& panel) {
    if (TweenSystem* tw = world().Get<TweenSystem>()) tw->Alpha(panel, 1.0f, 0.75f);
    panel.receivesPresses = true;
}

void CanvasManager::FadePanelOut(PanelGroup& panel) {
    if (TweenSystem* tw = world().Get<TweenSystem>()) tw->Alpha(panel, 0.0f, 0.75f);
    // Presses stop at once, not at the end of the 0.75 s fade, so during a crossfade the outgoing
    // panel no longer takes the taps meant for the incoming one.
    panel.receivesPresses = false;
}

void CanvasManager::FadeOutScreen(float duration, std::function<void()> callback) {
    if (!screenFader) {
        // Without a fader there is nothing to wait for, so the callback runs before this call
        // returns and a stage change that hangs on it still happens.
        if (callback) callback();
        return;
    }
    screenFader->pressTarget = true;  // swallows every press from now on
    screenFader->SetAlpha(0.0f);
    TweenSystem* tw = world().Get<TweenSystem>();
    if (tw == nullptr) return;
    Tween fade = tw->Alpha(*screenFader, 1.0f, duration);
    if (callback) fade.OnComplete(std::move(callback));
}

void CanvasManager::FadeInScreen(float duration, std::function<void()> callback) {
    if (!screenFader) {
        if (callback) callback();
        return;
    }
    // Cleared at the start of the fade, so the overlay can be pressed while the screen is still
    // clearing.
    screenFader->pressTarget = false;
    screenFader->SetAlpha(1.0f);
    TweenSystem* tw = world().Get<TweenSystem>();
    if (tw == nullptr) return;
    Tween fade = tw->Alpha(*screenFader, 0.0f, duration);
    if (callback) fade.OnComplete(std::move(callback));
}

void CanvasManager::OnTapContinue() {
    FadeOutScreen(0.5f, [] {
        // Runs when the fade completes, about half a second after the tap. The instance is
        // therefore looked up here and not captured, as it may have gone by then.
        if (GameManager::instance) GameManager::instance->NextStage();
    });
}

void CanvasManager::OnTapRestart() {
    FadeOutScreen(0.5f, [] {
        if (GameManager::instance) GameManager::instance->RestartStage();
    });
}

}  // namespace wobble
