// BaseTrap: a static damage volume. While the player is inside the volume of
// the PlayerCollisionSignaller on the same object, it hits the player once a
// second (the first hit at once) and pushes the body horizontally away from
// this object's origin with `pushBackForce`. Spikes and gas vents hurt through
// a BaseTrap on the object they move; the trap itself moves nothing.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace wobble {

class PlayerCollisionSignaller;

class BaseTrap : public Component {
public:
    static constexpr float kSecondsBetweenHits = 1.0f;

    float pushBackForce = 0.0f;  // acceleration handed to TakeDamage, units/s^2
    Ref<PlayerCollisionSignaller> pcs;
    // Earliest scaled game time of the next hit. Leaving the volume keeps it.
    float nextDamageTimestamp = 0.0f;

    void OnCreate() override;
    void OnUpdate() override;
};

}  // namespace wobble
