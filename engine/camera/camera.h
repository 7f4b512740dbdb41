// Camera: the rendering camera's lens and pose. Its object's transform is the
// pose (looking along +z, up +y); it projects world points to screen pixels
// (x right, y up, origin bottom left) for the overlay and the renderer. The
// camera brain moves it to the live virtual camera each frame.
#pragma once

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/math/mat4.h"
#include "engine/math/vec3.h"

namespace wobble {

class World;

class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    // Screens narrower than this width : height keep the width of view this
    // one has: the vertical field widens instead, so a tall phone sees as far
    // to the sides as a 9:16 one, with more above and below. 0: fieldOfView
    // holds on every screen.
    float narrowestAspect = 0.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    // Seconds the brain takes to blend to a newly chosen virtual camera
    // unless that camera names its own time; 0 cuts.
    float defaultBlendTime = 1.0f;

    void OnCreate() override;

    // Screen position in pixels; z is the distance in front of the camera along
    // its forward axis (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const;
    // The ray through a pixel: returns the world point at distance `depth` along it.
    Vec3 ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const;

    // The vertical field of view, degrees, drawn on a screen of this width : height.
    float VerticalFieldOfView(float aspect) const;

    // World to view: the camera at the origin looking along +z.
    Mat4 ViewMatrix() const;
    // View to clip space: the only place the world's axes meet GL's (depth -1 at
    // nearClip, +1 at farClip; x right and y up are kept).
    Mat4 ProjectionMatrix(float aspect) const;
    // The same for any lens (the editor's free camera uses it).
    static Mat4 Perspective(float fieldOfView, float aspect, float nearClip, float farClip);

    // The camera that draws: the first active, enabled camera in hierarchy order.
    static Camera* Main(const World& world);
};

}  // namespace wobble
