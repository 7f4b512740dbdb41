#include "engine/camera/virtual_camera.h"

#include "engine/camera/camera_brain.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"

namespace wobble {

void VirtualCamera::OnCreate() {
    if (CameraBrain* brain = world().Get<CameraBrain>()) brain->Track(*this);
}

WOBBLE_COMPONENT(VirtualCamera) {
    t.Field("priority", &VirtualCamera::priority);
    t.Field("follow", &VirtualCamera::follow);
    t.Field("lookAt", &VirtualCamera::lookAt);
    t.Field("followOffset", &VirtualCamera::followOffset);
    t.Field("lookAtOffset", &VirtualCamera::lookAtOffset);
    t.Field("fieldOfView", &VirtualCamera::fieldOfView);
    t.Field("blendTime", &VirtualCamera::blendTime);
}

// The view follows what the screen shows: the drawn poses of its targets (and
// of itself, when it rides on something physics moves), so the camera glides
// with the jelly between physics steps instead of stopping with it.
void VirtualCamera::ComputePose(Vec3& position, Quat& rotation) {
    Transform& t = transform();
    position = t.drawnPosition();
    if (GameObject* f = follow.get()) {
        position = f->transform().drawnPosition() + followOffset;
        t.SetPosition(position);
    }
    rotation = t.drawnRotation();
    if (GameObject* l = lookAt.get()) {
        Vec3 dir = l->transform().drawnPosition() + lookAtOffset - position;
        if (dir.SqrMagnitude() > 1e-10f) {
            rotation = Quat::LookRotation(dir, Vec3::Up());
            t.SetRotation(rotation);
        }
    }
}

}  // namespace wobble
