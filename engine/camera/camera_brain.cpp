#include "engine/camera/camera_brain.h"

namespace wobble {

void CameraBrain::Update(World&, float) {}

}  // namespace wobble
