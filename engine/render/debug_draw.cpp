/*
 * Collects debug primitives into two capped buffers. Wire shapes break down into PushLine calls
 * and solid ones become one PushShape each; both apply the current matrix and colour at that
 * moment, so later state changes leave earlier primitives alone. Reserve has to come first, and
 * BeginFrame resets the state and contents for each frame.
 */
#include "engine/render/debug_draw.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

void DebugDraw::Reserve(std::size_t lineCapacity, std::size_t shapeCapacity) {
    lineCapacity_ = lineCapacity;
    shapeCapacity_ = shapeCapacity;
    lines_.clear();
    shapes_.clear();
    lines_.reserve(lineCapacity);
    shapes_.reserve(shapeCapacity);
}

void DebugDraw::BeginFrame() {
    // Clearing keeps the vectors' storage, so refilling them up to the reserved capacity needs no
    // allocation.
    lines_.clear();
    shapes_.clear();
    dropped_ = 0;
    color_ = Rgba::White();
    matrix_ = Mat4::Identity();
}

void DebugDraw::PushLine(const Vec3& a, const Vec3& b) {
    // Capacity is checked per line, not per primitive, so a wire shape can be cut off partway when
    // the buffer fills.
    if (lines_.size() >= lineCapacity_) {
        ++dropped_;
        return;
    }
    lines_.push_back({matrix_.MultiplyPoint(a), matrix_.MultiplyPoint(b), color_});
}

void DebugDraw::PushShape(DebugShape::Kind kind, const Mesh* mesh, const Mat4& local) {
    if (shapes_.size() >= shapeCapacity_) {
        ++dropped_;
        return;
    }
    DebugShape s;
    s.kind = kind;
    s.mesh = mesh;
    s.model = matrix_ * local;
    s.color = color_;
    shapes_.push_back(s);
}

void DebugDraw::DrawLine(const Vec3& from, const Vec3& to) { PushLine(from, to); }

void DebugDraw::DrawRay(const Vec3& from, const Vec3& direction) { PushLine(from, from + direction); }

void DebugDraw::DrawWireCube(const Vec3& center, const Vec3& size) {
    const Vec3 h = size * 0.5f;
    Vec3 c[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the index pick the positive side on x, y and z: corner 5 is +x, -y,
        // +z.
        c[i] = center + Vec3{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    }
    // The twelve edges: corners that differ in exactly one axis bit.
    for (int i = 0; i < 8; ++i) {
        for (int bit = 1; bit < 8; bit <<= 1) {
            // Going only from a clear bit to a set one draws each edge once: corner 0 links to 1,
            // 2 and 4, corner 3 only to 7.
            if ((i & bit) == 0) PushLine(c[i], c[i | bit]);
        }
    }
}

void DebugDraw::DrawCube(const Vec3& center, const Vec3& size) {
    PushShape(DebugShape::Kind::Cube, nullptr, Mat4::TRS(center, Quat::Identity(), size));
}

void DebugDraw::DrawWireSphere(const Vec3& center, float radius) {
    DrawWireCircle(center, {1, 0, 0}, radius, kSphereSegments);
    DrawWireCircle(center, {0, 1, 0}, radius, kSphereSegments);
    DrawWireCircle(center, {0, 0, 1}, radius, kSphereSegments);
}

void DebugDraw::DrawSphere(const Vec3& center, float radius) {
    // The sphere mesh has unit diameter, so the scale is the diameter: radius 3 gives 6.
    float d = radius * 2.0f;
    PushShape(DebugShape::Kind::Sphere, nullptr, Mat4::TRS(center, Quat::Identity(), {d, d, d}));
}

void DebugDraw::DrawWireCircle(const Vec3& center, const Vec3& normal, float radius, int segments) {
    if (segments <= 0) return;
    Vec3 n = normal.Normalized();
    // A normal without length defines no plane, so nothing is drawn.
    if (n.SqrMagnitude() == 0.0f) return;
    // Two axes across the normal.
    Vec3 helper = std::fabs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    Vec3 u = Vec3::Cross(helper, n).Normalized() * radius;
    // With n of unit length and at right angles to u, v also has length radius and needs no
    // scaling.
    Vec3 v = Vec3::Cross(n, u);
    Vec3 prev = center + u;
    const float step = 2.0f * mathf::kPi / static_cast<float>(segments);
    // Starts at 1 because `prev` already holds the point at angle 0; the last step reaches a full
    // turn and closes the ring.
    for (int i = 1; i <= segments; ++i) {
        float a = step * static_cast<float>(i);
        Vec3 p = center + u * std::cos(a) + v * std::sin(a);
        PushLine(prev, p);
        prev = p;
    }
}

void DebugDraw::DrawMesh(const Mesh* mesh, const Vec3& position, const Quat& rotation, const Vec3& scale) {
    if (mesh == nullptr) return;
    PushShape(DebugShape::Kind::Mesh, mesh, Mat4::TRS(position, rotation, scale));
}

}  // namespace wobble
