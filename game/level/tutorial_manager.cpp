#include "game/level/tutorial_manager.h"

#include "engine/camera/virtual_camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/input/input_manager.h"
#include "game/input/joystick_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(TutorialManager) {
    t.Requires<GameManager>();
    t.Requires<PlayerController>();
    t.Requires<JoystickManager>();
    t.Field("handCanvas", &TutorialManager::handCanvas);
    t.Field("downCanvas", &TutorialManager::downCanvas);
    t.Field("upCanvas", &TutorialManager::upCanvas);
    t.Field("downPoint", &TutorialManager::downPoint);
    t.Field("upPoint", &TutorialManager::upPoint);
    t.Field("camPoint", &TutorialManager::camPoint);
    t.Field("keyCam", &TutorialManager::keyCam);
    t.Field("keyCamSeconds", &TutorialManager::keyCamSeconds);
}

void TutorialManager::OnStart() {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->LevelStartedEvent.Subscribe(this, &TutorialManager::OnLevelStarted);
        gm->LevelEndedEvent.Subscribe(this, &TutorialManager::OnLevelEnded);
    }
    if (InputManager* input = InputManager::instance.get()) input->TouchStartEvent.Subscribe(this, &TutorialManager::OnTouchStart);
    PlayerController* pc = PlayerController::instance.get();
    player = pc ? &pc->gameObject() : nullptr;
    if (handCanvas) handCanvas->alpha = 1.0f;
    if (downCanvas) downCanvas->alpha = 0.0f;
    if (upCanvas) upCanvas->alpha = 0.0f;
}

void TutorialManager::OnTouchStart(TouchData) { ++presses_; }

// A second level start in the same scene starts a second, independent routine.
void TutorialManager::OnLevelStarted() { StartRoutine(TutorialRoutine()); }

// The routine may still be waiting on a marker; it fades nothing in from now on.
void TutorialManager::OnLevelEnded() {
    Fade(handCanvas, 0.0f, kEndFadeSeconds);
    Fade(downCanvas, 0.0f, kEndFadeSeconds);
    Fade(upCanvas, 0.0f, kEndFadeSeconds);
}

void TutorialManager::Fade(const Ref<PanelGroup>& canvas, float alpha, float seconds) {
    PanelGroup* group = canvas.get();
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (group == nullptr || tweens == nullptr) return;
    GameManager* gm = GameManager::instance.get();
    if (alpha > 0.0f && gm != nullptr && gm->hasEnded() && !gm->isLevelActive) return;
    Tween& running = &canvas == &downCanvas ? fades_[1] : &canvas == &upCanvas ? fades_[2] : fades_[0];
    running.Kill();
    running = tweens->Alpha(*group, alpha, seconds);
}

bool TutorialManager::DistanceTo(const Ref<GameObject>& marker, float& distance) const {
    const GameObject* m = marker.get();
    const GameObject* p = player.get();
    if (m == nullptr || p == nullptr) return false;
    distance = (p->transform().position() - m->transform().position()).Magnitude();
    return true;
}

Routine TutorialManager::TutorialRoutine() {
    // 1. The hand prompt goes; wait for the player near the first marker.
    Fade(handCanvas, 0.0f, kFadeOutSeconds);
    co_await Until([this] {
        float d = 0.0f;
        return DistanceTo(downPoint, d) && d < kNearDistance;
    });

    // 2. Down prompt until the player is past the marker in +x and clear of it.
    Fade(downCanvas, 1.0f, kFadeInSeconds);
    co_await Until([this] {
        float d = 0.0f;
        if (!DistanceTo(downPoint, d)) return false;
        return player->transform().position().x > downPoint->transform().position().x && d > kPastDistance;
    });

    // 3. Down prompt goes; wait for the camera marker.
    Fade(downCanvas, 0.0f, kFadeOutSeconds);
    co_await Until([this] {
        float d = 0.0f;
        return DistanceTo(camPoint, d) && d < kNearDistance;
    });

    // 4. The key camera shot, with the stick frozen, until its time is up or a
    // finger goes down afresh (one held since before the cut does not count).
    if (JoystickManager* joystick = JoystickManager::instance.get()) joystick->SetActive(false);
    if (keyCam) keyCam->priority = kShowPriority;
    {
        const double shotEnds = world().time().preciseTime + static_cast<double>(keyCamSeconds);
        const int pressesBefore = presses_;
        co_await Until([this, shotEnds, pressesBefore] {
            return presses_ != pressesBefore || world().time().preciseTime >= shotEnds;
        });
    }

    // 5. Back to the game camera (the stick too, unless the level ended during
    // the shot); wait for the player well below the last marker.
    if (keyCam) keyCam->priority = kHiddenPriority;
    if (JoystickManager* joystick = JoystickManager::instance.get(); joystick != nullptr && GameManager::IsLevelRunning()) {
        joystick->SetActive(true);
    }
    co_await Until([this] {
        if (!player || !upPoint) return false;
        return player->transform().position().y < upPoint->transform().position().y - kBelowUpPoint;
    });

    // 6. Up prompt until the player has climbed above it.
    Fade(upCanvas, 1.0f, kFadeInSeconds);
    co_await Until([this] {
        if (!player || !upPoint) return false;
        return player->transform().position().y > upPoint->transform().position().y;
    });

    // 7. Up prompt goes; the tutorial is over.
    Fade(upCanvas, 0.0f, kFadeOutSeconds);
}

}  // namespace wobble
