// StickySurface: marks a sticky wall or ceiling. It sits on the object that
// carries the rigid body of the surface's trigger volume; while the player is
// inside that volume and a finger is down, the body is pressed against the
// surface (along the object's -up) with `stickForce` and rides along with it.
#pragma once

#include "engine/core/component.h"

namespace wobble {

class StickySurface : public Component {
public:
    float stickForce = 0.0f;  // acceleration pressing the body onto the surface, units/s^2
};

}  // namespace wobble
