/*
 * Turns the camera that draws the editor's view into conversions between frame pixels and world
 * points. Of copies a pose and lens into a plain snapshot, so a view taken before the camera moves
 * keeps the old pose. ToScreen divides by depth and AtDepth multiplies by it; Ray and OnPlane
 * build on AtDepth.
 */
#include "engine/editor/editor_view.h"

#include <cmath>

#include "engine/camera/camera.h"
#include "engine/editor/free_camera.h"
#include "engine/math/mathf.h"
#include "engine/runtime/engine.h"

namespace wobble {

EditorView EditorView::Of(Engine& e, const FreeCamera& camera) {
    EditorView v;
    v.width = e.platform().screenWidth();
    v.height = e.platform().screenHeight();
    // With neither camera the header's default pose and lens stay.
    if (camera.active()) {
        v.position = camera.position();
        v.rotation = camera.rotation();
        v.fieldOfView = camera.fieldOfView();
    } else if (const Camera* cam = Camera::Main(e.world())) {
        v.position = cam->transform().position();
        v.rotation = cam->transform().rotation();
        v.fieldOfView = cam->fieldOfView;
    }
    return v;
}

Vec3 EditorView::ToScreen(const Vec3& world) const {
    Vec3 v = rotation.Inverse() * (world - position);
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    // A point at the camera's own depth would divide by zero, so it lands mid-screen. Points
    // behind still project, mirrored, so callers have to look at z.
    if (std::fabs(v.z) < 1e-6f || h <= 0.0f) return {w * 0.5f, h * 0.5f, v.z};
    float ndcX = v.x / (v.z * tanHalf * (w / h));
    float ndcY = v.y / (v.z * tanHalf);
    return {(ndcX * 0.5f + 0.5f) * w, (ndcY * 0.5f + 0.5f) * h, v.z};
}

Vec3 EditorView::AtDepth(const Vec2& pixel, float depth) const {
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    float aspect = h > 0.0f ? w / h : 1.0f;
    float ndcX = w > 0.0f ? pixel.x / w * 2.0f - 1.0f : 0.0f;
    float ndcY = h > 0.0f ? pixel.y / h * 2.0f - 1.0f : 0.0f;
    Vec3 local{ndcX * tanHalf * aspect * depth, ndcY * tanHalf * depth, depth};
    return position + rotation * local;
}

Vec3 EditorView::Ray(const Vec2& pixel) const { return (AtDepth(pixel, 1.0f) - position).Normalized(); }

Vec3 EditorView::OnPlane(const Vec2& pixel, float z) const {
    Vec3 d = Ray(pixel);
    if (std::fabs(d.z) < 1e-6f) return AtDepth(pixel, 15.0f);
    float t = (z - position.z) / d.z;
    // A plane behind the camera has no hit in front.
    if (t < 0.0f) return AtDepth(pixel, 15.0f);
    return position + d * t;
}

// With 60 degrees, 800 pixels and depth 15 this gives about 0.0217.
float EditorView::UnitsPerPixel(float depth) const {
    float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    return height > 0 ? 2.0f * depth * tanHalf / static_cast<float>(height) : 0.0f;
}

}  // namespace wobble
