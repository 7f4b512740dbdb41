/*
 * Polls the stick on every update while the signaller reports the player inside, and hands the
 * throw to the player controller. The alreadyJumped flag links the two halves: the throw sets it
 * and the exit clears it, so a stick held up does not throw again.
 */
#include "game/level/jumper_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "game/core/feedback.h"
#include "game/input/joystick_manager.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(JumperController) {
    t.Requires<PlayerController>();
    t.Requires<JoystickManager>();
    t.Field("jumpTarget", &JumperController::jumpTarget);
    t.Field("jumpSound", &JumperController::jumpSound);
}

void JumperController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    // No enter handler: the stick is tested every frame of the stay instead.
    if (pcs) pcs->PlayerExitEvent.Subscribe(this, &JumperController::OnPlayerExit);
}

void JumperController::OnUpdate() {
    if (alreadyJumped || !pcs || !pcs->isPlayerInside) return;
    JoystickManager* joystick = JoystickManager::instance.get();
    // Exactly 0.8 does not count, and the negated test also refuses a value that is not a number.
    if (joystick == nullptr || !(joystick->screenDelta.y > kStickThreshold)) return;
    PlayerController* player = PlayerController::instance.get();
    GameObject* target = jumpTarget.get();
    if (player == nullptr || target == nullptr) return;
    // Set only once player and target are both found, so a missing one does not use up the jump.
    alreadyJumped = true;
    Feedback::SoundAt(world(), jumpSound, transform().position());
    player->JumpToTarget(target->transform());
}

void JumperController::OnPlayerExit() { alreadyJumped = false; }

}  // namespace wobble
