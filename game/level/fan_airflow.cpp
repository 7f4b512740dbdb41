#include "game/level/fan_airflow.h"

#include <algorithm>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/render/particle_effect.h"
#include "game/level/fan_obstacle_controller.h"

namespace wobble {

WOBBLE_COMPONENT(FanAirflow) {
    t.Field("speed", &FanAirflow::speed);
    t.Field("density", &FanAirflow::density);
}

void FanAirflow::OnStart() {
    ParticleEffect* effect = GetComponent<ParticleEffect>();
    Transform* parent = transform().parent();
    FanObstacleController* fan = parent != nullptr ? parent->gameObject().GetComponent<FanObstacleController>() : nullptr;
    auto* box = fan != nullptr ? dynamic_cast<BoxCollider*>(fan->trigger.get()) : nullptr;
    if (effect == nullptr || box == nullptr || &box->gameObject() != &fan->gameObject() || !(speed > 0.0f)) return;
    // The column's floor, in the fan's own space: streaks start across it and
    // live as long as they take to rise through the volume's height.
    const Vec3 floor{box->center.x, box->center.y - 0.5f * box->size.y, box->center.z};
    transform().SetLocalPosition(floor);
    transform().SetLocalRotation(Quat::Identity());
    // A little in from the sides, and not much in front of the jelly's depth.
    effect->emitBox = {box->size.x * 0.85f, 0.0f, std::min(box->size.z, 1.6f)};
    effect->emitRadius = 0.0f;
    effect->direction = {0, 1, 0};
    effect->spreadAngle = 0.0f;
    effect->speed = speed;
    effect->lifetime = box->size.y / speed;
    effect->lifetimeVariation = 0.0f;
    effect->speedVariation = 0.0f;
    effect->gravity = 0.0f;
    effect->drag = 0.0f;
    effect->looping = true;
    // No more than the effect has room for: it keeps its particles in place.
    const float alive = static_cast<float>(effect->maxParticles) * 0.9f;
    effect->rate = std::min(density * box->size.x, alive / effect->lifetime);
    effect->Play(false);
}

}  // namespace wobble
