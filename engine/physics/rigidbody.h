// Rigidbody: marks an object, and every collider on it or below it, as one
// body. Trigger volumes report only pairs in which at least one side has a
// body (Collider::attachedRigidbody). The game's bodies are moved by code, by
// tweens or by the soft body: this one carries no dynamics of its own.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class Rigidbody : public Component {
public:
    bool isKinematic = true;
};

}  // namespace wobble
