/*
 * Lets the signaller's enter and exit decide which body, if one, the physics step pushes. The
 * enter stores the player's soft body and starts the sound loop; the step accelerates whatever
 * body is stored; the exit empties the reference, which is all that ends the push, and fades the
 * loop.
 */
#include "game/level/fan_obstacle_controller.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/softbody/softbody_actor.h"
#include "game/core/feedback.h"
#include "game/level/player_collision_signaller.h"
#include "game/player/player_controller.h"

namespace wobble {

WOBBLE_COMPONENT(FanObstacleController) {
    t.Requires<PlayerController>();
    t.Field("flightForce", &FanObstacleController::flightForce);
    t.Field("trigger", &FanObstacleController::trigger);
    t.Field("fanBlades", &FanObstacleController::fanBlades);
    t.Field("blowSound", &FanObstacleController::blowSound);
}

void FanObstacleController::OnCreate() {
    pcs = GetComponent<PlayerCollisionSignaller>();
    if (!pcs) return;
    pcs->PlayerEnterEvent.Subscribe(this, &FanObstacleController::OnPlayerEnter);
    pcs->PlayerExitEvent.Subscribe(this, &FanObstacleController::OnPlayerExit);
}

void FanObstacleController::OnPlayerEnter() {
    PlayerController* player = PlayerController::instance.get();
    // With no player or no soft body this stays empty and the step does nothing, though the haptic
    // and the loop still play.
    softbody = player ? player->gameObject().GetComponent<SoftBodyActor>() : nullptr;
    Feedback::Haptic(world(), HapticPulse::Medium);
    // One handle can stop only one loop, so a repeated enter must not start a second.
    if (!blowVoice_) blowVoice_ = Feedback::LoopAt(world(), blowSound, transform().position());
}

void FanObstacleController::OnPlayerExit() {
    softbody.reset();
    Feedback::StopLoop(world(), blowVoice_, 0.3f);
}

void FanObstacleController::OnDestroy() { Feedback::StopLoop(world(), blowVoice_); }

void FanObstacleController::OnPhysicsStep() {
    SoftBodyActor* body = softbody.get();
    if (body == nullptr) return;
    // With up at (0, 1, 0) and flightForce 20 this is (0, 20, 0).
    body->AddForce(transform().up() * flightForce, ForceMode::Acceleration);
}

}  // namespace wobble
