#include "game/level/base_trap.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(BaseTrap) {
    t.Requires<PlayerController>();
    t.Field("pushBackForce", &BaseTrap::pushBackForce);
}

void BaseTrap::OnCreate() { pcs = GetComponent<PlayerCollisionSignaller>(); }

void BaseTrap::OnUpdate() {
    if (!pcs || !pcs->isPlayerInside) return;
    float now = world().time().time;
    if (nextDamageTimestamp > now) return;
    // The stamp is used up even when no level is running and the hit is ignored.
    nextDamageTimestamp = now + kSecondsBetweenHits;
    if (PlayerController* player = PlayerController::instance.get()) {
        player->TakeDamage(transform().position(), pushBackForce);
    }
}

}  // namespace wobble
