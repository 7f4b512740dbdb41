// World-space collision shapes (box, sphere, capsule) and the exact tests on
// them: shape-shape overlap for trigger pairs, closest point and signed
// distance for soft-body particles, and world bounding boxes for the broad phase.
#pragma once

#include "engine/math/quat.h"
#include "engine/math/vec3.h"

namespace wobble {

enum class ShapeKind { None, Box, Sphere, Capsule };

// Axis-aligned box in world space.
struct Aabb {
    Vec3 min{};
    Vec3 max{};
    bool Overlaps(const Aabb& o) const {
        return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
               max.z >= o.min.z;
    }
};

// One collider's shape in world units. Box: an oriented box (centre, rotation,
// half extents). Sphere: centre and radius. Capsule: the segment centre +/-
// axis * halfHeight (halfHeight excludes the caps) swept by radius.
struct WorldShape {
    ShapeKind kind = ShapeKind::None;
    Vec3 center{};
    Quat rotation{};
    Vec3 halfExtents{};   // box only
    float radius = 0.0f;  // sphere and capsule
    Vec3 axis{0, 1, 0};   // capsule: unit direction of its segment
    float halfHeight = 0.0f;

    Aabb Bounds() const;
};

// Closest point on the shape's surface or inside it to p, and the signed
// distance from p to the surface (negative inside) with the outward normal.
struct SurfacePoint {
    Vec3 point{};
    Vec3 normal{0, 1, 0};
    float distance = 0.0f;
};
SurfacePoint ClosestSurfacePoint(const WorldShape& shape, const Vec3& p);

// Exact overlap of two shapes (touching counts). None never overlaps.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

}  // namespace wobble
