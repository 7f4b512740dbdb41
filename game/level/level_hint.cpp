/*
 * Shows a hint once, through states that only move forward: Waiting, Shown, Done. The update
 * compares the player's position with this object's, and each change of state starts one fade of
 * the canvas.
 */
#include "game/level/level_hint.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/panel_group.h"
#include "game/core/game_manager.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(LevelHint) {
    t.Requires<GameManager>();
    t.Requires<PlayerController>();
    t.Field("hintCanvas", &LevelHint::hintCanvas);
    t.Field("showDistance", &LevelHint::showDistance);
    t.Field("passDistance", &LevelHint::passDistance);
    t.Field("hideDistance", &LevelHint::hideDistance);
}

void LevelHint::OnStart() {
    // Hidden at once, so the first fade starts from zero.
    if (PanelGroup* g = hintCanvas.get()) g->alpha = 0.0f;
}

void LevelHint::Fade(float alpha, float seconds) {
    PanelGroup* g = hintCanvas.get();
    TweenSystem* tweens = world().Get<TweenSystem>();
    if (g != nullptr && tweens != nullptr) tweens->Alpha(*g, alpha, seconds);
}

void LevelHint::OnUpdate() {
    if (state_ == State::Done) return;
    PlayerController* player = PlayerController::instance.get();
    GameManager* gm = GameManager::instance.get();
    if (player == nullptr || gm == nullptr) return;
    const Vec3 p = player->transform().position();
    const Vec3 here = transform().position();
    const float d = (p - here).Magnitude();
    if (state_ == State::Waiting) {
        // A player already near waits here until the level becomes active.
        if (!gm->isLevelActive || !(d < showDistance)) return;
        // Moves on even if Fade finds no canvas or tween system, so the fade is requested once and
        // not on every frame.
        state_ = State::Shown;
        Fade(1.0f, kFadeInSeconds);
        return;
    }
    // Shown: gone when passed, left behind, or the level is over.
    if (p.x > here.x + passDistance || d > hideDistance || !gm->isLevelActive) {
        // Final, so coming back does not show the hint again. With the hint at x = 20 and
        // passDistance 3, passing means x above 23, whatever the height.
        state_ = State::Done;
        Fade(0.0f, kFadeOutSeconds);
    }
}

}  // namespace wobble
