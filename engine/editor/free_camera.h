// FreeCamera: the editor's own view of the level. It starts where the game's
// camera is, looking the same way; dragging pans it across the view plane,
// the wheel moves it along its view (zoom), and Release hands the view back to
// the game's camera. It never moves the game's cameras.
#pragma once

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

class FreeCamera {
public:
    bool active() const { return active_; }
    // Takes over from a pose (the game camera's) unless already active.
    void Engage(const Vec3& position, const Quat& rotation, float fieldOfView);
    void Release() { active_ = false; }

    // A drag of (dx, dy) pixels, y up, on a screen `screenHeight` pixels tall:
    // the level follows the pointer at the depth of the focus point.
    void Pan(float dxPixels, float dyPixels, float screenHeight);
    // Wheel notches: positive moves in. Never past the focus point.
    void Zoom(float notches);

    const Vec3& position() const { return position_; }
    const Quat& rotation() const { return rotation_; }
    float fieldOfView() const { return fov_; }
    // Distance to the point the camera looks at (where panning is exact).
    float focusDistance() const { return focus_; }

private:
    bool active_ = false;
    Vec3 position_{};
    Quat rotation_{};
    float fov_ = 60.0f;
    float focus_ = 15.0f;
};

}  // namespace wobble
