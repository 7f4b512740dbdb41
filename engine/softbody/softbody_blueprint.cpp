#include "engine/softbody/softbody_blueprint.h"

namespace wobble {

void SoftBodyBlueprint::AssignLooseParticles() {}

SoftBodyBlueprint BuildJellyBody(const JellyBodyParams&) { return {}; }

}  // namespace wobble
