/*
 * Ties colliders to the physics registry over their lifetime, turns their local settings into
 * world-space shapes, and declares the component fields of the body and the three colliders. A
 * non-null registry_ means the collider holds a slot, so a repeated create or destroy does
 * nothing. The three shape methods share one walk up the parents, PoseOf, and differ in how they
 * apply the scale it returns.
 */
#include <cmath>

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace wobble {

// Covers a collider deleted without OnDestroy; after OnDestroy registry_ is already null and this
// does nothing.
Collider::~Collider() {
    if (registry_ != nullptr) registry_->Unregister(*this);
}

void Collider::OnCreate() {
    if (registry_ != nullptr) return;
    if (PhysicsWorld* pw = world().Get<PhysicsWorld>()) pw->Register(*this);
}

void Collider::OnDestroy() {
    if (registry_ != nullptr) registry_->Unregister(*this);
}

void Collider::SetEnabled(bool on) {
    // Pairs go at once, not at the next detection, so switching off and on again between two steps
    // still brings a fresh enter. The slot and its index are kept.
    if (!on && registry_ != nullptr) registry_->DropPairsOf(*this);
    enabled = on;
}

namespace {

// The world position of a local point, the world rotation and the lossy
// scale, in one walk up the parents (the physics step does this for every
// collider, so it avoids building matrices).
struct WorldPose {
    Vec3 point;
    Quat rotation;
    Vec3 scale;  // absolute per-axis scale
};
WorldPose PoseOf(const Transform& t, const Vec3& localPoint) {
    Vec3 p = localPoint;
    Quat r{};
    Vec3 s{1, 1, 1};
    for (const Transform* x = &t; x != nullptr; x = x->parent()) {
        const Quat lr = x->localRotation();
        const Vec3 ls = x->localScale();
        // Scale, then rotate, then translate, once per level: local (1, 0, 0) under scale 2, no
        // rotation and position (5, 0, 0) becomes (7, 0, 0), which the parent then transforms in
        // turn.
        p = x->localPosition() + lr * Vec3::Scale(ls, p);
        r = lr * r;
        s = Vec3::Scale(ls, s);
    }
    return {p, r.Normalized(), {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}};
}

}  // namespace

WorldShape BoxCollider::ComputeWorldShape() const {
    const WorldPose w = PoseOf(transform(), center);
    WorldShape s;
    s.kind = ShapeKind::Box;
    s.center = w.point;
    s.rotation = w.rotation;
    const Vec3& sc = w.scale;
    s.halfExtents = {std::fabs(size.x * sc.x) * 0.5f, std::fabs(size.y * sc.y) * 0.5f, std::fabs(size.z * sc.z) * 0.5f};
    return s;
}

WorldShape SphereCollider::ComputeWorldShape() const {
    const WorldPose w = PoseOf(transform(), center);
    WorldShape s;
    s.kind = ShapeKind::Sphere;
    s.center = w.point;
    s.rotation = w.rotation;
    const Vec3& sc = w.scale;
    s.radius = std::fabs(radius) * std::fmax(sc.x, std::fmax(sc.y, sc.z));
    return s;
}

WorldShape CapsuleCollider::ComputeWorldShape() const {
    const WorldPose w = PoseOf(transform(), center);
    WorldShape s;
    s.kind = ShapeKind::Capsule;
    s.center = w.point;
    s.rotation = w.rotation;
    const Vec3& sc = w.scale;
    // An out-of-range direction falls back to the y axis, which also keeps the index into sc
    // within its three components.
    int d = direction < 0 || direction > 2 ? 1 : direction;
    Vec3 localAxis = d == 0 ? Vec3{1, 0, 0} : (d == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1});
    float axisScale = sc[d];
    float radialScale = std::fmax(sc[(d + 1) % 3], sc[(d + 2) % 3]);
    s.radius = std::fabs(radius) * radialScale;
    // height includes both caps: at unit scale, height 2 and radius 0.5 leave a halfHeight of 0.5.
    // With height 0.8 the difference is negative and clamps to 0, which leaves a sphere.
    float half = std::fabs(height) * axisScale * 0.5f;
    s.halfHeight = std::fmax(0.0f, half - s.radius);
    s.axis = (s.rotation * localAxis).Normalized();
    if (s.axis.SqrMagnitude() == 0.0f) s.axis = {0, 1, 0};
    return s;
}

WOBBLE_COMPONENT(Rigidbody) { t.Field("isKinematic", &Rigidbody::isKinematic); }

WOBBLE_COMPONENT(BoxCollider) {
    t.Field("isTrigger", &BoxCollider::isTrigger);
    t.Field("center", &BoxCollider::center);
    t.Field("size", &BoxCollider::size);
}

WOBBLE_COMPONENT(SphereCollider) {
    t.Field("isTrigger", &SphereCollider::isTrigger);
    t.Field("center", &SphereCollider::center);
    t.Field("radius", &SphereCollider::radius);
}

WOBBLE_COMPONENT(CapsuleCollider) {
    t.Field("isTrigger", &CapsuleCollider::isTrigger);
    t.Field("center", &CapsuleCollider::center);
    t.Field("radius", &CapsuleCollider::radius);
    t.Field("height", &CapsuleCollider::height);
    t.Field("direction", &CapsuleCollider::direction);
}

}  // namespace wobble
