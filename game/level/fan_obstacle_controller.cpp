#include "game/level/fan_obstacle_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/softbody/softbody_actor.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(FanObstacleController) {
    t.Requires<PlayerController>();
    t.Field("flightForce", &FanObstacleController::flightForce);
    t.Field("trigger", &FanObstacleController::trigger);
    t.Field("fanBlades", &FanObstacleController::fanBlades);
}

void FanObstacleController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (!pcs) return;
    pcs->PlayerEnterEvent.Subscribe(this, &FanObstacleController::OnPlayerEnter);
    pcs->PlayerExitEvent.Subscribe(this, &FanObstacleController::OnPlayerExit);
}

void FanObstacleController::OnPlayerEnter() {
    PlayerController* player = PlayerController::instance.get();
    softbody = player ? player->gameObject().GetComponent<SoftBodyActor>() : nullptr;
    if (Platform* p = world().Get<Platform>()) p->Haptic(HapticPulse::Medium);
}

void FanObstacleController::OnPlayerExit() { softbody.reset(); }

void FanObstacleController::OnPhysicsStep() {
    SoftBodyActor* body = softbody.get();
    if (body == nullptr) return;
    body->AddForce(transform().up() * flightForce, ForceMode::Acceleration);
}

}  // namespace wobble
