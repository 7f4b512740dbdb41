/*
 * Runs the swing cycle as an endless routine that shares one flag, canDamage, with the signaller's
 * enter handler. The routine raises the flag as a swing starts and lowers it when the swing's time
 * is up; the handler lowers it early on a hit, so the next swing is the first that can hit again.
 */
#include "game/level/hammer_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(HammerController) {
    t.Requires<PlayerController>();
    t.Field("swingAngle", &HammerController::swingAngle);
    t.Field("swingDuration", &HammerController::swingDuration);
    t.Field("returnDuration", &HammerController::returnDuration);
    t.Field("startDelay", &HammerController::startDelay);
    t.Field("swingDelay", &HammerController::swingDelay);
    t.Field("afterSwingDelay", &HammerController::afterSwingDelay);
    t.Field("head", &HammerController::head);
}

void HammerController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (pcs) pcs->PlayerEnterEvent.Subscribe(this, &HammerController::OnPlayerEnter);
}

void HammerController::OnStart() { StartRoutine(HammerRoutine()); }

Routine HammerController::HammerRoutine() {
    // Without a head the hammer still keeps its clock (and its damage window).
    Vec3 startRot = head ? head->transform().localEulerAngles() : Vec3{};
    // An amount to add, not a target: the swing turns by this from wherever the head is, while the
    // return goes to startRot itself.
    const Vec3 endRot{0.0f, 0.0f, swingAngle};
    co_await Seconds(startDelay);
    for (;;) {
        // With swingDelay 1, swingDuration 0.5, afterSwingDelay 0.25 and returnDuration 1, a cycle
        // lasts 2.75 seconds and can hurt for 0.5 of them.
        co_await Seconds(swingDelay);

        canDamage = true;
        TweenSystem* tweens = world().Get<TweenSystem>();
        if (head && tweens) {
            // Added about the head's own axes, so a swing past 180 degrees goes the long way as authored.
            tweens->RotateLocal(head->transform(), endRot, swingDuration, RotateMode::AddEulerLocal)
                .SetEase(Ease::InCubic)
                .SetUpdate(TweenUpdate::Physics);
        }
        // The routine waits out the same duration it gave the tween; it does not listen for the
        // tween's completion.
        co_await Seconds(swingDuration);

        canDamage = false;
        co_await Seconds(afterSwingDelay);

        // Looked up again because a pointer from before the waits might no longer be valid.
        tweens = world().Get<TweenSystem>();
        if (head && tweens) {
            // Back to the resting orientation the short way.
            tweens->RotateLocal(head->transform(), startRot, returnDuration, RotateMode::ToEulerShortest)
                .SetEase(Ease::InCubic)
                .SetUpdate(TweenUpdate::Physics);
        }
        co_await Seconds(returnDuration);
    }
}

void HammerController::OnPlayerEnter() {
    if (!canDamage) return;
    // Spent before the hit, so leaving and re-entering during the same swing does no further
    // damage.
    canDamage = false;
    PlayerController* player = PlayerController::instance.get();
    if (player == nullptr) return;
    Vec3 origin = head ? head->transform().position() : transform().position();
    player->TakeDamage(origin, 0.0f);
}

}  // namespace wobble
