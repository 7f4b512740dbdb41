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

void VirtualCamera::ComputePose(Vec3& position, Quat& rotation) {
    Transform& t = transform();
    position = t.position();
    if (GameObject* f = follow.get()) {
        position = f->transform().position() + followOffset;
        t.SetPosition(position);
    }
    rotation = t.rotation();
    if (GameObject* l = lookAt.get()) {
        Vec3 dir = l->transform().position() + lookAtOffset - position;
        if (dir.SqrMagnitude() > 1e-10f) {
            rotation = Quat::LookRotation(dir, Vec3::Up());
            t.SetRotation(rotation);
        }
    }
}

}  // namespace wobble
