// CameraShake: a short, decaying shake of a virtual camera, for hits and hard
// landings. It sits on the virtual camera's object and wobbles the camera's
// follow offset around its authored value; the wobble is a fixed sum of sines
// of game time, so a replay shakes the same way. A stronger shake replaces a
// weaker one still running; a weaker one leaves it be.
//
//   shake->Shake(0.1f, 0.25f);   // amplitude in world units, seconds
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/math/vec3.h"

namespace wobble {

class VirtualCamera;

class CameraShake : public Component {
public:
    float frequency = 17.0f;  // wobbles per second
    float strength = 1.0f;    // scales every shake (0 turns shaking off)

    void OnStart() override;
    void OnLateUpdate() override;

    void Shake(float amplitude, float duration);
    // The offset from the authored follow offset right now, world units.
    Vec3 currentOffset() const { return offset_; }
    bool shaking() const { return amplitude_ > 0.0f; }

private:
    Ref<VirtualCamera> camera_;
    Vec3 base_{};
    Vec3 offset_{};
    float amplitude_ = 0.0f;
    float duration_ = 0.0f;
    float elapsed_ = 0.0f;
};

}  // namespace wobble
