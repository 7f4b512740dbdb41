// Picks the live virtual camera of highest priority each frame and moves the
// rendering camera (Camera::Main) to it. When the choice changes the view
// blends, eased in and out, from wherever it was to the new camera over that
// camera's blend time (or the rendering camera's default); the first choice
// after a scene load cuts.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

class World;
class VirtualCamera;
class Camera;

class CameraBrain {
public:
    void Update(World& world, float dt);

    // The chosen camera; null when no virtual camera is live.
    VirtualCamera* activeCamera() const { return active_.get(); }
    bool IsBlending() const { return blending_; }
    // 0..1 through the current blend (1 when not blending).
    float blendProgress() const;

    // Cameras announce themselves at create, so a frame looks only at them
    // rather than through the whole scene.
    void Track(VirtualCamera& camera);
    void Track(Camera& camera);
    // The first live rendering camera in the order they were created; null
    // when none is tracked or none is live.
    Camera* MainCamera();
    bool tracksCameras() const { return !cameras_.empty(); }

private:
    struct Pose {
        Vec3 position{};
        Quat rotation{};
        float fieldOfView = 60.0f;
    };
    void CollectLive(World& world);

    Ref<VirtualCamera> active_;
    Pose from_;
    float blendElapsed_ = 0.0f;
    float blendDuration_ = 0.0f;
    bool blending_ = false;
    // Live cameras and the order in which they became live, for ties.
    std::vector<std::pair<Ref<VirtualCamera>, std::uint64_t>> live_;
    std::vector<VirtualCamera*> found_;
    std::vector<Ref<VirtualCamera>> tracked_;
    std::vector<Ref<Camera>> cameras_;
    std::uint64_t sequence_ = 0;
};

}  // namespace wobble
