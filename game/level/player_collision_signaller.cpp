/*
 * Reduces the object's trigger callbacks to changes of one flag. Both callbacks set the flag
 * before they raise, so a handler that polls IsPlayerInside() already sees the new value.
 * ResetTriggers raises the exit by hand in the same order, then toggles the colliders.
 */
#include "game/level/player_collision_signaller.h"

#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(PlayerCollisionSignaller) { t.Requires<PlayerController>(); }

bool PlayerCollisionSignaller::IsPlayer(const Collider& other) const {
    const Rigidbody* body = other.attachedRigidbody();
    const PlayerController* player = PlayerController::instance.get();
    return body != nullptr && player != nullptr && &body->gameObject() == &player->gameObject();
}

void PlayerCollisionSignaller::OnTriggerEnter(Collider& other) {
    if (isPlayerInside) return;
    if (!IsPlayer(other)) return;
    isPlayerInside = true;
    PlayerEnterEvent.Raise();
}

void PlayerCollisionSignaller::OnTriggerExit(Collider& other) {
    if (!isPlayerInside) return;
    if (!IsPlayer(other)) return;
    isPlayerInside = false;
    PlayerExitEvent.Raise();
}

void PlayerCollisionSignaller::ResetTriggers() {
    // The flag is cleared before the toggling, so the fresh enter gets past the early return in
    // OnTriggerEnter, and an exit that arrives meanwhile is ignored.
    if (isPlayerInside) {
        isPlayerInside = false;
        PlayerExitEvent.Raise();
    }
    // Colliders of inactive objects are left alone; a disabled one on an active
    // object is toggled too and ends enabled.
    std::vector<Collider*> colliders = GetComponentsInChildren<Collider>(false);
    for (Collider* c : colliders) {
        c->SetEnabled(false);
        c->SetEnabled(true);
    }
}

}  // namespace wobble
