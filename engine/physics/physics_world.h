// Collision queries and trigger reports for the scene's colliders. After each
// solver step the frame loop asks it to compare overlapping trigger pairs with
// the previous step's and to report enters and exits.
#pragma once

namespace wobble {

class World;

class PhysicsWorld {
public:
    void DetectTriggers(World& world);
};

}  // namespace wobble
