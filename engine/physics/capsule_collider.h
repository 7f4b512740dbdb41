// CapsuleCollider: a capsule along the local x, y or z axis (`direction` 0, 1
// or 2) centred at `center`. `height` is the full length, caps included; a
// height below 2 * radius is a sphere. Height may be changed at any time (the
// player's stretch drives it); the next physics step uses the new value.
#pragma once

#include "engine/physics/collider.h"

namespace wobble {

class CapsuleCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;

    void SetHeight(float h) { height = h; }

    WorldShape ComputeWorldShape() const override;
};

}  // namespace wobble
