/*
 * Places its object at the player's position plus an offset, then closes part of the remaining gap
 * in each physics step. The player is looked up only once, in OnStart; if there is none then, the
 * object is never moved.
 */
#include "game/player/game_cam_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "game/player/player_controller.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_COMPONENT(GameCamController) {
    t.Field("offset", &GameCamController::offset);
    t.Field("smoothing", &GameCamController::smoothing);
    t.Requires<PlayerController>();
}

void GameCamController::OnStart() {
    PlayerController* player = PlayerController::instance.get();
    target_ = Ref<GameObject>(player != nullptr ? &player->gameObject() : nullptr);
    // Jumping here avoids a glide in from the authored position.
    if (GameObject* t = target_.get()) transform().SetPosition(t->transform().position() + offset);
    transform().SetRotation(Quat::Identity());
}

void GameCamController::OnPhysicsStep() {
    GameObject* t = target_.get();
    if (t == nullptr) return;
    Vec3 goal = t->transform().position() + offset;
    transform().SetPosition(TarvoUtilities::Decay(transform().position(), goal, smoothing, world().time().fixedDeltaTime));
}

}  // namespace wobble
