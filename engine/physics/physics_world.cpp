#include "engine/physics/physics_world.h"

namespace wobble {

void PhysicsWorld::DetectTriggers(World&) {}

}  // namespace wobble
