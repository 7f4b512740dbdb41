// EditorView: the camera the editor's view is drawn with this frame (the
// free camera when it flies, else the game's rendering camera) and the frame's
// size, with the conversions the view tools need between frame pixels (x
// right, y up, origin bottom left) and the world.
#pragma once

#include "engine/math/quat.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

class Engine;
class FreeCamera;

struct EditorView {
    Vec3 position{0, 2, -15};
    Quat rotation{};
    float fieldOfView = 60.0f;  // vertical, degrees
    int width = 1280;
    int height = 800;

    // The view the renderer uses for this engine and free camera.
    static EditorView Of(Engine& engine, const FreeCamera& camera);

    // Pixels, and in z the depth in front of the camera (negative behind).
    Vec3 ToScreen(const Vec3& world) const;
    // The world point under a pixel at `depth` in front of the camera.
    Vec3 AtDepth(const Vec2& pixel, float depth) const;
    // The unit direction of the ray through a pixel.
    Vec3 Ray(const Vec2& pixel) const;
    // Where the ray through a pixel meets the plane z = `z` (the level's plane
    // is z = 0); the point at the focus depth when the ray runs along it.
    Vec3 OnPlane(const Vec2& pixel, float z) const;
    // World units a pixel spans at `depth`.
    float UnitsPerPixel(float depth) const;
};

}  // namespace wobble
