// VirtualCamera: one candidate view for the rendering camera. The brain shows
// the live one (active and enabled) of highest priority; on a tie the one
// that became live last wins. With `follow` set the view sits at the follow
// target plus followOffset (world space); with `lookAt` set it aims at that
// target, otherwise it keeps its own object's rotation.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<GameObject> follow;
    Ref<GameObject> lookAt;
    Vec3 followOffset{};
    Vec3 lookAtOffset{};
    float fieldOfView = 60.0f;  // vertical, degrees
    // Seconds to blend to this camera when it becomes the chosen one; below 0
    // the rendering camera's default applies, 0 cuts.
    float blendTime = -1.0f;

    bool IsLive() const { return IsActiveAndEnabled(); }
    void OnCreate() override;
    // Where this camera wants the view now; also moves its own object there.
    void ComputePose(Vec3& position, Quat& rotation);
};

}  // namespace wobble
