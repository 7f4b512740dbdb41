// CameraManager: the level's rendering camera, its start and game virtual
// cameras and the confetti. When the level starts it hands the view from the
// start camera to the game camera (priorities 0 and 50; level elements raise
// their own cameras to 100 for cut-scenes); on success it plays the confetti
// and its child effects. ConvertToCameraRelativeInput turns a stick vector
// into a direction on the ground as the camera sees it.
#pragma once

#include "engine/camera/camera.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/ref.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"
#include "engine/render/particle_effect.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class CameraManager : public MonoSingleton<CameraManager> {
public:
    static constexpr int kOffPriority = 0;
    static constexpr int kGamePriority = 50;
    static constexpr int kCutScenePriority = 100;

    Ref<Camera> mainCam;
    Ref<VirtualCamera> gameCam;
    Ref<VirtualCamera> startCam;
    Ref<ParticleEffect> confetti;

    void OnStart() override;

    // Stick up moves away from the camera along the ground, stick right to its right.
    Vec3 ConvertToCameraRelativeInput(Vec2 input) const;

private:
    void OnLevelStart();
    void OnLevelSuccess();
};

}  // namespace wobble
