// Collider: the base of box, sphere and capsule colliders. A trigger collider
// reports enters and exits instead of pushing; a solid one stops particles.
// The attached rigid body is the nearest Rigidbody on the object or above it.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/physics/rigidbody.h"

namespace wobble {

class Collider : public Component {
public:
    bool isTrigger = false;

    Rigidbody* attachedRigidbody() const { return gameObject().GetComponentInParent<Rigidbody>(); }
};

}  // namespace wobble
