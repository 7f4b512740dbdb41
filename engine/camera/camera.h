// Camera: the rendering camera's lens and pose. Its object's transform is the
// pose (looking along +z, up +y); it projects world points to screen pixels
// (x right, y up, origin bottom left) for the overlay and the renderer.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/mat4.h"
#include "engine/math/vec3.h"

namespace wobble {

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // Screen position in pixels; z is the distance in front of the camera along
    // its forward axis (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;
    // The ray through a pixel: returns the world point at distance `depth` along it.
    Vec3 ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const;

    // World to view: the camera at the origin looking along +z.
    Mat4 ViewMatrix() const;
};

}  // namespace wobble
