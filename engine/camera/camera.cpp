/*
 * Gives a camera its view and projection matrices, maps points between world and screen, and finds
 * the camera that draws. The matrices and both point mappings take their lens angle from
 * VerticalFieldOfView, so drawing and overlay agree on narrow screens. Cameras register with the
 * world's CameraBrain at creation, and Main asks that brain before it would walk the scene.
 */
#include "engine/camera/camera.h"

#include "engine/camera/camera_brain.h"

#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/portable_trig.h"

namespace wobble {

WOBBLE_COMPONENT(Camera) {
    t.Field("fieldOfView", &Camera::fieldOfView);
    t.Field("narrowestAspect", &Camera::narrowestAspect);
    t.Field("nearClip", &Camera::nearClip);
    t.Field("farClip", &Camera::farClip);
    t.Field("defaultBlendTime", &Camera::defaultBlendTime);
}

Mat4 Camera::ViewMatrix() const {
    // The pose without scale: a scaled camera object must not stretch the view.
    Mat4 pose = Mat4::TRS(transform().position(), transform().rotation(), {1, 1, 1});
    return pose.Inverse();
}

float Camera::VerticalFieldOfView(float aspect) const {
    const float fov = mathf::Clamp(fieldOfView, 1.0f, 179.0f);
    // Written as !(x > 0) so that NaN, like zero or a negative, falls back to the plain field of
    // view.
    if (!(narrowestAspect > 0.0f) || !(aspect > 0.0f) || aspect >= narrowestAspect) return fov;
    // The same tangent of the half width as at narrowestAspect.
    const float tanHalf = mathf::Tan(fov * 0.5f * mathf::kDeg2Rad) * narrowestAspect / aspect;
    // With fov 60 and narrowestAspect 0.5625, an aspect of 0.45 scales tan 30 by 1.25 and gives
    // about 71.6 degrees.
    return mathf::Clamp(2.0f * mathf::Atan2(tanHalf, 1.0f) * mathf::kRad2Deg, 1.0f, 179.0f);
}

Mat4 Camera::ProjectionMatrix(float aspect) const { return Perspective(VerticalFieldOfView(aspect), aspect, nearClip, farClip); }

Mat4 Camera::Perspective(float fieldOfView, float aspect, float nearClip, float farClip) {
    float f = 1.0f / mathf::Tan(mathf::Clamp(fieldOfView, 1.0f, 179.0f) * 0.5f * mathf::kDeg2Rad);
    float n = std::fmax(nearClip, 1e-4f);
    // Equal planes would divide by zero in fa - n, so near 0.3 with far 0.1 becomes far 0.301.
    float fa = std::fmax(farClip, n + 1e-3f);
    Mat4 p;
    for (auto& col : p.m) {
        for (float& v : col) v = 0.0f;
    }
    p.m[0][0] = f / (aspect > 0.0f ? aspect : 1.0f);
    p.m[1][1] = f;
    // The view looks along +z, so clip w is +z (no mirroring of the world).
    p.m[2][2] = (fa + n) / (fa - n);
    // Indexed column first. With w = z, depth n comes out as -n / n = -1 and depth fa as fa / fa =
    // +1.
    p.m[3][2] = -2.0f * fa * n / (fa - n);
    p.m[2][3] = 1.0f;
    return p;
}

namespace {
// Depth first, parent before children. An inactive object hides its whole subtree, while a
// disabled camera still lets its children be searched.
Camera* FirstCamera(GameObject& o) {
    if (!o.activeInHierarchy()) return nullptr;
    if (Camera* c = o.GetComponent<Camera>(); c != nullptr && c->enabled) return c;
    for (Transform* child : o.transform().children()) {
        if (Camera* c = FirstCamera(child->gameObject())) return c;
    }
    return nullptr;
}
}  // namespace

void Camera::OnCreate() {
    // A camera created before the world holds a brain is not tracked here, and Main will not
    // search for it once a brain exists.
    if (CameraBrain* brain = world().Get<CameraBrain>()) brain->Track(*this);
}

Camera* Camera::Main(const World& world) {
    // The brain knows every camera that was created; a world without one
    // (a bare test world) is searched.
    if (CameraBrain* brain = world.Get<CameraBrain>()) return brain->MainCamera();
    for (GameObject* r : world.roots()) {
        if (Camera* c = FirstCamera(*r)) return c;
    }
    return nullptr;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const {
    Vec3 v = transform().rotation().Inverse() * (world - transform().position());
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    // A point level with the camera would divide by almost zero, so it gets the screen centre.
    // Points behind pass through with x and y mirrored; callers must check for negative z.
    if (std::fabs(v.z) < 1e-6f || h <= 0.0f) return {w * 0.5f, h * 0.5f, v.z};
    float aspect = w / h;
    float tanHalf = mathf::Tan(VerticalFieldOfView(aspect) * 0.5f * mathf::kDeg2Rad);
    float ndcX = v.x / (v.z * tanHalf * aspect);
    float ndcY = v.y / (v.z * tanHalf);
    return {(ndcX * 0.5f + 0.5f) * w, (ndcY * 0.5f + 0.5f) * h, v.z};
}

// Undoes WorldToScreenPoint for the same screen size. screen.z is measured along the forward axis,
// so off-centre points lie farther than that from the camera.
Vec3 Camera::ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const {
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    float aspect = h > 0.0f ? w / h : 1.0f;
    float tanHalf = mathf::Tan(VerticalFieldOfView(aspect) * 0.5f * mathf::kDeg2Rad);
    float ndcX = w > 0.0f ? screen.x / w * 2.0f - 1.0f : 0.0f;
    float ndcY = h > 0.0f ? screen.y / h * 2.0f - 1.0f : 0.0f;
    Vec3 local{ndcX * tanHalf * aspect * screen.z, ndcY * tanHalf * screen.z, screen.z};
    return transform().position() + transform().rotation() * local;
}

}  // namespace wobble
