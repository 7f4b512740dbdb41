#include "engine/tween/tween_system.h"

namespace wobble {

void TweenSystem::Step(TweenUpdate, float) {}

}  // namespace wobble
