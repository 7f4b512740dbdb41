#include "engine/editor/free_camera.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

namespace {
// Side-on levels are seen from about this far; panning is exact at this depth.
constexpr float kDefaultFocus = 15.0f;
constexpr float kMinFocus = 1.0f;
constexpr float kMaxFocus = 200.0f;
// Each wheel notch moves a tenth of the way to the focus point.
constexpr float kZoomPerNotch = 0.1f;
}  // namespace

void FreeCamera::Engage(const Vec3& position, const Quat& rotation, float fieldOfView) {
    if (active_) return;
    active_ = true;
    position_ = position;
    rotation_ = rotation;
    fov_ = fieldOfView;
    focus_ = kDefaultFocus;
}

void FreeCamera::Pan(float dxPixels, float dyPixels, float screenHeight) {
    if (!active_ || screenHeight <= 0.0f) return;
    // World units per pixel at the focus depth.
    float perPixel = 2.0f * focus_ * std::tan(fov_ * 0.5f * mathf::kDeg2Rad) / screenHeight;
    Vec3 right = rotation_ * Vec3::Right();
    Vec3 up = rotation_ * Vec3::Up();
    // Dragging the level right moves the camera left.
    position_ -= (right * dxPixels + up * dyPixels) * perPixel;
}

void FreeCamera::Zoom(float notches) {
    if (!active_ || notches == 0.0f || !std::isfinite(notches)) return;
    float target = focus_ * std::pow(1.0f - kZoomPerNotch, notches);
    target = mathf::Clamp(target, kMinFocus, kMaxFocus);
    position_ += (rotation_ * Vec3::Forward()) * (focus_ - target);
    focus_ = target;
}

}  // namespace wobble
