#include "engine/camera/camera.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

Mat4 Camera::ViewMatrix() const { return transform().worldToLocalMatrix(); }

Vec3 Camera::WorldToScreenPoint(const Vec3& world, int screenWidth, int screenHeight) const {
    Vec3 v = transform().rotation().Inverse() * (world - transform().position());
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    if (std::fabs(v.z) < 1e-6f || h <= 0.0f) return {w * 0.5f, h * 0.5f, v.z};
    float aspect = w / h;
    float ndcX = v.x / (v.z * tanHalf * aspect);
    float ndcY = v.y / (v.z * tanHalf);
    return {(ndcX * 0.5f + 0.5f) * w, (ndcY * 0.5f + 0.5f) * h, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen, int screenWidth, int screenHeight) const {
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    float tanHalf = std::tan(fieldOfView * 0.5f * mathf::kDeg2Rad);
    float aspect = h > 0.0f ? w / h : 1.0f;
    float ndcX = w > 0.0f ? screen.x / w * 2.0f - 1.0f : 0.0f;
    float ndcY = h > 0.0f ? screen.y / h * 2.0f - 1.0f : 0.0f;
    Vec3 local{ndcX * tanHalf * aspect * screen.z, ndcY * tanHalf * screen.z, screen.z};
    return transform().position() + transform().rotation() * local;
}

}  // namespace wobble
