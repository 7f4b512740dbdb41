// Rigidbody: marks an object (and the colliders below it) as a body that
// trigger volumes report. The game's bodies are moved by code or by the soft
// body; this one carries no dynamics of its own.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class Rigidbody : public Component {
public:
    bool isKinematic = true;
};

}  // namespace wobble
