#include "engine/softbody/softbody_system.h"

namespace wobble {

void SoftBodySystem::Step(World&, float) {}

}  // namespace wobble
