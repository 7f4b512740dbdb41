// Narrow phase: world shapes from colliders under rotated, scaled and
// parented transforms, shape-shape overlap, and closest surface points.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider_shape.h"
#include "engine/physics/sphere_collider.h"

namespace wobble {
namespace {

// Takes half extents, so {0.5, 0.5, 0.5} is a unit box. BoxCollider::size, used further down, is
// the full size.
WorldShape Box(const Vec3& c, const Vec3& half, const Quat& r = Quat{}) {
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = c;
    s.halfExtents = half;
    s.rotation = r;
    return s;
}
WorldShape Sphere(const Vec3& c, float r) {
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = c;
    s.radius = r;
    return s;
}
// halfHeight runs from the centre to the middle of an end cap, so the capsule reaches halfHeight +
// r along its axis: 1.25 for 1 and 0.25. The axis is normalised here so that cases can pass
// directions like {1, 1, 0}.
WorldShape Capsule(const Vec3& c, const Vec3& axis, float halfHeight, float r) {
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = c;
    s.axis = axis.Normalized();
    s.halfHeight = halfHeight;
    s.radius = r;
    return s;
}

struct OverlapCase {
    const char* name;
    WorldShape a, b;
    bool overlap;
};

TEST(ColliderShapeTest, OverlapTable) {
    const Quat z45 = Quat::Euler(0, 0, 45);
    // Carries local x onto world z, so a box with half length 2 in x reaches 2 along z and only
    // 0.5 along x.
    const Quat y90 = Quat::Euler(0, 90, 0);
    const float diag = std::sqrt(2.0f) * 0.5f;  // a unit box turned 45 degrees reaches this far
    // Many cases come in pairs just either side of contact. A sphere at (0.9, 0.9) is 0.566 from
    // the box corner (0.5, 0.5), beyond its radius 0.5; at (0.8, 0.8) it is 0.424 away, within
    // 0.45. The diagonal capsule's near end lies at 1.5 - 0.707 = 0.793 in x and y, 0.414 from the
    // corner, so radius 0.45 reaches and 0.38 does not.
    const OverlapCase cases[] = {
        {"boxes apart", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({1.1f, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        {"boxes touching", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Box({1.0f, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {"rotated box corner reaches", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, z45), Box({diag + 0.45f, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {"rotated box corner misses", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, z45), Box({diag + 0.55f, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        // Two turned boxes whose world boxes overlap but whose faces do not (an edge-edge axis separates).
        {"crossed thin boxes apart in z", Box({0, 0, 0}, {2, 0.1f, 0.1f}, z45), Box({0, 0, 0.3f}, {2, 0.1f, 0.1f}, Quat::Euler(0, 0, -45)), false},
        {"crossed thin boxes meeting", Box({0, 0, 0}, {2, 0.1f, 0.1f}, z45), Box({0, 0, 0.15f}, {2, 0.1f, 0.1f}, Quat::Euler(0, 0, -45)), true},
        {"long box turned about y", Box({0, 0, 0}, {2, 0.5f, 0.5f}, y90), Box({0, 0, 1.8f}, {0.5f, 0.5f, 0.5f}), true},
        {"long box turned about y misses along x", Box({0, 0, 0}, {2, 0.5f, 0.5f}, y90), Box({1.2f, 0, 0}, {0.5f, 0.5f, 0.5f}), false},
        {"sphere near box face", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Sphere({0.9f, 0, 0}, 0.45f), true},
        {"sphere near box corner misses", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Sphere({0.9f, 0.9f, 0}, 0.5f), false},
        {"sphere near box corner reaches", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Sphere({0.8f, 0.8f, 0}, 0.45f), true},
        {"sphere inside box", Box({0, 0, 0}, {2, 2, 2}), Sphere({0.5f, 0, 0}, 0.1f), true},
        {"spheres", Sphere({0, 0, 0}, 0.5f), Sphere({0.99f, 0, 0}, 0.5f), true},
        {"spheres apart", Sphere({0, 0, 0}, 0.5f), Sphere({1.01f, 0, 0}, 0.5f), false},
        {"capsule end cap to sphere", Capsule({0, 0, 0}, {0, 1, 0}, 1.0f, 0.25f), Sphere({0, 1.7f, 0}, 0.5f), true},
        {"capsule side misses sphere", Capsule({0, 0, 0}, {0, 1, 0}, 1.0f, 0.25f), Sphere({0.8f, 0, 0}, 0.5f), false},
        {"parallel capsules", Capsule({0, 0, 0}, {0, 1, 0}, 1, 0.25f), Capsule({0.45f, 0.5f, 0}, {0, 1, 0}, 1, 0.25f), true},
        {"crossed capsules apart", Capsule({0, 0, 0}, {1, 0, 0}, 1, 0.2f), Capsule({0, 0, 0.5f}, {0, 1, 0}, 1, 0.2f), false},
        {"crossed capsules", Capsule({0, 0, 0}, {1, 0, 0}, 1, 0.2f), Capsule({0, 0, 0.35f}, {0, 1, 0}, 1, 0.2f), true},
        {"capsule through box", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Capsule({0, 0, 0}, {1, 0, 0}, 3, 0.1f), true},
        {"capsule above box", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Capsule({0, 0.75f, 0}, {1, 0, 0}, 3, 0.2f), false},
        {"capsule tip at box edge", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Capsule({1.5f, 1.5f, 0}, {1, 1, 0}, 1.0f, 0.45f), true},
        {"capsule tip short of box edge", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}), Capsule({1.5f, 1.5f, 0}, {1, 1, 0}, 1.0f, 0.38f), false},
        {"tilted capsule past rotated box", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, z45), Capsule({1.1f, 0, 0}, {0, 1, 0}, 2.0f, 0.3f), false},
        {"tilted capsule against rotated box", Box({0, 0, 0}, {0.5f, 0.5f, 0.5f}, z45), Capsule({0.95f, 0, 0}, {0, 1, 0}, 2.0f, 0.3f), true},
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(ShapesOverlap(c.a, c.b), c.overlap) << c.name;
        // Overlap must not depend on argument order, which matters most for mixed kinds such as
        // box and capsule.
        EXPECT_EQ(ShapesOverlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
        if (c.overlap) {
            // The reverse does not hold: the sphere that misses the box corner has bounds starting
            // at 0.4, which do overlap the box.
            EXPECT_TRUE(c.a.Bounds().Overlaps(c.b.Bounds())) << c.name << ": world boxes must contain the overlap";
        }
    }
    // A shape whose kind was never set overlaps nothing, not even a large sphere around the
    // origin.
    WorldShape none;
    EXPECT_FALSE(ShapesOverlap(none, Sphere({0, 0, 0}, 10)));
}

// Each case builds a collider in the world it is given and returns its shape. The two points lie
// close to the surface or where a wrongly applied transform would put it, so a skipped rotation,
// scale or offset flips a sign.
struct ColliderCase {
    const char* name;
    std::function<WorldShape(World&)> make;
    Vec3 inside, outside;
};

TEST(ColliderShapeTest, CollidersFollowTheFullTransform) {
    const ColliderCase cases[] = {
        {"scaled and rotated box",
         [](World& w) {
             GameObject* o = w.CreateObject("b");
             o->transform().SetPosition({10, 0, 0});
             o->transform().SetRotation(Quat::Euler(0, 0, 90));
             // The box is 4 long and reaches 2 along world y after the turn, so y = 1.9 is inside.
             // Without the turn, x = 11.9 would be inside instead.
             o->transform().SetLocalScale({4, 1, 1});
             auto* b = o->AddComponent<BoxCollider>();
             b->size = {1, 1, 1};
             return b->ComputeWorldShape();
         },
         // Local x (4 long after scale) points along world y after the turn.
         {10, 1.9f, 0}, {11.9f, 0, 0}},
        {"box centre offset under a moved parent",
         [](World& w) {
             GameObject* p = w.CreateObject("p");
             p->transform().SetPosition({0, 5, 0});
             p->transform().SetLocalScale({2, 2, 2});
             GameObject* o = w.CreateObject("b", &p->transform());
             auto* b = o->AddComponent<BoxCollider>();
             // The offset is scaled by the parent as well: the centre lands at (2, 5, 0) and the
             // box spans x 1 to 3. Unscaled, the offset would leave x = 0.9 inside.
             b->center = {1, 0, 0};
             b->size = {1, 1, 1};
             return b->ComputeWorldShape();
         },
         {2.9f, 5, 0}, {0.9f, 5, 0}},
        {"sphere takes the largest scale",
         [](World& w) {
             GameObject* o = w.CreateObject("s");
             o->transform().SetLocalScale({1, 3, 1});
             auto* s = o->AddComponent<SphereCollider>();
             // The largest scale, 3, applies in all directions, giving radius 1.5. That is why 1.4
             // along the unscaled x axis is inside.
             s->radius = 0.5f;
             return s->ComputeWorldShape();
         },
         {1.4f, 0, 0}, {1.6f, 0, 0}},
        {"capsule along x, turned about y",
         [](World& w) {
             GameObject* o = w.CreateObject("c");
             o->transform().SetRotation(Quat::Euler(0, 90, 0));
             auto* c = o->AddComponent<CapsuleCollider>();
             c->direction = 0;
             c->radius = 0.25f;
             // The height includes both caps, so the capsule reaches 1.5 from its centre.
             c->height = 3.0f;
             return c->ComputeWorldShape();
         },
         // The turn about y carries local x onto world -z.
         {0, 0, -1.4f}, {1.4f, 0, 0}},
        {"capsule shorter than its caps is a sphere",
         [](World& w) {
             GameObject* o = w.CreateObject("c");
             auto* c = o->AddComponent<CapsuleCollider>();
             c->radius = 0.5f;
             // The caps alone need a height of 1, so the straight part must stop at zero rather
             // than go negative. What remains is a sphere of radius 0.5.
             c->height = 0.2f;
             return c->ComputeWorldShape();
         },
         {0, 0.45f, 0}, {0, 0.55f, 0}},
    };
    for (const ColliderCase& c : cases) {
        // A fresh world for each case keeps objects from one out of the next, and lets names
        // repeat.
        World w;
        WorldShape s = c.make(w);
        EXPECT_LT(ClosestSurfacePoint(s, c.inside).distance, 0.0f) << c.name;
        EXPECT_GT(ClosestSurfacePoint(s, c.outside).distance, 0.0f) << c.name;
        Aabb b = s.Bounds();
        // A box with both corners at the same point turns the overlap test into a containment
        // test.
        EXPECT_TRUE(b.Overlaps({c.inside, c.inside})) << c.name;
    }
}

TEST(ColliderShapeTest, ClosestSurfacePointGivesSignedDistanceAndOutwardNormal) {
    // After the turn the box spans -0.5 to 0.5 in x and -1 to 1 in y.
    WorldShape box = Box({0, 0, 0}, {1, 0.5f, 0.5f}, Quat::Euler(0, 0, 90));  // long axis along world y
    SurfacePoint above = ClosestSurfacePoint(box, {0, 1.5f, 0});
    EXPECT_NEAR(above.distance, 0.5f, 1e-5f);
    EXPECT_NEAR(above.normal.y, 1.0f, 1e-5f);
    EXPECT_NEAR(above.point.y, 1.0f, 1e-5f);
    // The +x face is 0.1 away, the z faces 0.5 and the y faces 1. Inside, the distance is negative
    // and the normal still points out through the nearest face.
    SurfacePoint inside = ClosestSurfacePoint(box, {0.4f, 0, 0});  // nearest face is world +x
    EXPECT_NEAR(inside.distance, -0.1f, 1e-5f);
    EXPECT_NEAR(inside.normal.x, 1.0f, 1e-5f);
    // Past two faces at once, the nearest point is on the edge at (0.5, 1), one unit away in both
    // x and y.
    SurfacePoint corner = ClosestSurfacePoint(box, {1.5f, 2.0f, 0});
    EXPECT_NEAR(corner.distance, std::sqrt(1.0f + 1.0f), 1e-5f);
    EXPECT_NEAR(corner.point.x, 0.5f, 1e-5f);
    EXPECT_NEAR(corner.point.y, 1.0f, 1e-5f);

    WorldShape cap = Capsule({0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f);
    // Level with the straight part, so the nearest axis point is (0, 0.5, 0): 2 away, less the
    // radius 0.5.
    SurfacePoint side = ClosestSurfacePoint(cap, {2, 0.5f, 0});
    EXPECT_NEAR(side.distance, 1.5f, 1e-5f);
    EXPECT_NEAR(side.normal.x, 1.0f, 1e-5f);
    // Beyond the straight part, the distance runs from its end at y = 1: 2 less 0.5.
    SurfacePoint top = ClosestSurfacePoint(cap, {0, 3, 0});
    EXPECT_NEAR(top.distance, 1.5f, 1e-5f);
    // The point is 0.25 from the centre of a unit sphere, hence 0.25 - 1 = -0.75, with the normal
    // pointing from the centre through the point.
    SurfacePoint sph = ClosestSurfacePoint(Sphere({1, 1, 1}, 1), {1, 1, 1.25f});
    EXPECT_NEAR(sph.distance, -0.75f, 1e-5f);
    EXPECT_NEAR(sph.normal.z, 1.0f, 1e-5f);
}

}  // namespace
}  // namespace wobble
