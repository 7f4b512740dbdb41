#include "game/input/camera_shake.h"

#include <cmath>

#include "engine/camera/virtual_camera.h"
#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/portable_trig.h"

namespace wobble {

WOBBLE_COMPONENT(CameraShake) {
    t.Field("frequency", &CameraShake::frequency);
    t.Field("strength", &CameraShake::strength);
}

void CameraShake::OnStart() {
    camera_ = GetComponent<VirtualCamera>();
    if (camera_) base_ = camera_->followOffset;
}

void CameraShake::Shake(float amplitude, float duration) {
    amplitude *= strength;
    if (!std::isfinite(amplitude) || !std::isfinite(duration) || amplitude <= 0.0f || duration <= 0.0f) return;
    // What is left of the running shake, against the new one.
    float left = duration_ > 0.0f ? amplitude_ * (1.0f - elapsed_ / duration_) : 0.0f;
    if (amplitude < left) return;
    amplitude_ = amplitude;
    duration_ = duration;
    elapsed_ = 0.0f;
}

void CameraShake::OnLateUpdate() {
    VirtualCamera* cam = camera_.get();
    if (cam == nullptr || amplitude_ <= 0.0f) return;
    elapsed_ += world().time().deltaTime;
    float k = 1.0f - elapsed_ / duration_;
    if (k <= 0.0f) {
        amplitude_ = 0.0f;
        offset_ = {};
        cam->followOffset = base_;
        return;
    }
    // Two sines a little out of tune on each axis: no visible pattern, and the
    // same every run. The fall-off is quadratic, so the end is gentle.
    const float t = static_cast<float>(world().time().preciseTime) * frequency * 6.2831853f;
    const float a = amplitude_ * k * k;
    offset_ = Vec3{mathf::Sin(t) + 0.5f * mathf::Sin(t * 2.31f + 1.3f), 0.8f * mathf::Sin(t * 1.27f + 0.7f) + 0.4f * mathf::Sin(t * 2.93f),
                   0.0f} * (a / 1.5f);
    cam->followOffset = base_ + offset_;
}

}  // namespace wobble
