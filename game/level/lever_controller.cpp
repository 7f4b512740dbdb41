/*
 * Listens to the PlayerCollisionSignaller on its own object and runs the whole pull inside that
 * one callback: feedback and the door first, then the meshes, the arm's tween and the effect. The
 * handler drops its own subscription before anything else, so a later entry finds no listener. The
 * meshes and the effect are each tested on their own, so a lever with some of them left empty
 * still does the rest.
 */
#include "game/level/lever_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/render/particle_effect.h"
#include "engine/tween/tween_system.h"
#include "game/core/feedback.h"
#include "game/level/door_controller.h"
#include "game/level/player_collision_signaller.h"

namespace wobble {

WOBBLE_COMPONENT(LeverController) {
    t.Requires<DoorController>();
    t.Field("openEffect", &LeverController::openEffect);
    t.Field("leverMesh", &LeverController::leverMesh);
    t.Field("redLeverMesh", &LeverController::redLeverMesh);
    t.Field("greenLeverMesh", &LeverController::greenLeverMesh);
    t.Field("pullSound", &LeverController::pullSound);
}

void LeverController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (pcs) pcs->PlayerEnterEvent.Subscribe(this, &LeverController::OnPlayerEnter);
}

void LeverController::OnPlayerEnter() {
    // Each lever is pulled once; leaving the raise that is running now is safe.
    if (pcs) pcs->PlayerEnterEvent.Unsubscribe(this, &LeverController::OnPlayerEnter);
    World& w = world();
    Feedback::Haptic(w, HapticPulse::Medium);
    Feedback::SoundAt(w, pullSound, transform().position());
    if (DoorController* door = DoorController::instance.get()) door->OpenDoor();
    if (redLeverMesh) redLeverMesh->SetActive(false);
    if (greenLeverMesh) greenLeverMesh->SetActive(true);
    if (leverMesh) {
        if (TweenSystem* tweens = w.Get<TweenSystem>()) {
            // The target is a local orientation, not an amount to add: x at kPulledAngle, y and z
            // at 0.
            tweens->RotateLocal(leverMesh->transform(), {kPulledAngle, 0.0f, 0.0f}, kSwingDuration, RotateMode::ToEulerShortest)
                .SetEase(Ease::OutBounce, kSwingBounce);
        }
    }
    if (openEffect) openEffect->Play(true);
}

}  // namespace wobble
