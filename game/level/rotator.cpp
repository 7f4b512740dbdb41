#include "game/level/rotator.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace wobble {

WOBBLE_ENUM(Space, {"World", 0}, {"Self", 1});

WOBBLE_COMPONENT(Rotator) {
    t.Field("useFixedUpdate", &Rotator::useFixedUpdate);
    t.Field("anglesPerSec", &Rotator::anglesPerSec);
    t.Field("space", &Rotator::space);
}

void Rotator::OnUpdate() {
    if (!useFixedUpdate) Rotate(world().time().deltaTime);
}

void Rotator::OnPhysicsStep() {
    if (useFixedUpdate) Rotate(world().time().fixedDeltaTime);
}

void Rotator::Rotate(float dt) {
    // Self: the local orientation times the turn. World: the turn times the world orientation.
    transform().Rotate(anglesPerSec * dt, space == Space::Self);
}

}  // namespace wobble
