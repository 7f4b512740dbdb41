// SphereCollider: a sphere of `radius` centred at `center` in the object's
// local space. Under a non-uniform scale it uses the largest scale axis.
#pragma once

#include "engine/physics/collider.h"

namespace wobble {

class SphereCollider : public Collider {
public:
    Vec3 center{};
    float radius = 0.5f;

    WorldShape ComputeWorldShape() const override;
};

}  // namespace wobble
