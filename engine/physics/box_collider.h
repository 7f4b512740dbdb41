// BoxCollider: a box of `size` (local units) centred at `center` in the
// object's local space; rotation and scale of the object apply.
#pragma once

#include "engine/physics/collider.h"

namespace wobble {

class BoxCollider : public Collider {
public:
    Vec3 center{};
    Vec3 size{1, 1, 1};

    WorldShape ComputeWorldShape() const override;
};

}  // namespace wobble
