/*
 * Turns live physics and soft-body state into coloured wireframes in the debug drawing. Both
 * public functions walk their system's current data and keep nothing between calls. They share the
 * caller's DebugDraw, so each puts the colour back when done, and the shape helper leaves the
 * matrix at identity.
 */
#include "engine/editor/editor_overlays.h"

#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/debug_draw.h"
#include "engine/softbody/softbody_solver.h"
#include "engine/softbody/softbody_system.h"

namespace wobble::editor_overlays {

namespace {

void DrawShape(const WorldShape& s, DebugDraw& dd) {
    switch (s.kind) {
        case ShapeKind::Box:
            dd.SetMatrix(Mat4::TRS(s.center, s.rotation, {1, 1, 1}));
            // halfExtents reach from the centre to a face, so they are doubled: 0.5 on an axis
            // gives a side of 1.
            dd.DrawWireCube({0, 0, 0}, s.halfExtents * 2.0f);
            // The other shapes are given in world coordinates, so a matrix left over from a box
            // would displace them.
            dd.SetMatrix(Mat4::Identity());
            break;
        case ShapeKind::Sphere:
            dd.DrawWireSphere(s.center, s.radius);
            break;
        case ShapeKind::Capsule: {
            // Rings round both ends of the segment and at the tips' caps, joined by four lines.
            Vec3 a = s.center - s.axis * s.halfHeight;
            Vec3 b = s.center + s.axis * s.halfHeight;
            // The helper must not be nearly parallel to the axis, or the cross product shrinks
            // towards zero and has no direction to normalise. An upright axis (0, 1, 0) takes the
            // helper (1, 0, 0), which makes u (0, 0, radius) and v (radius, 0, 0).
            Vec3 helper = std::fabs(s.axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
            Vec3 u = Vec3::Cross(helper, s.axis).Normalized() * s.radius;
            Vec3 v = Vec3::Cross(s.axis, u);
            dd.DrawWireCircle(a, s.axis, s.radius, DebugDraw::kSphereSegments);
            dd.DrawWireCircle(b, s.axis, s.radius, DebugDraw::kSphereSegments);
            for (const Vec3& side : {u, -u, v, -v}) dd.DrawLine(a + side, b + side);
            dd.DrawWireCircle(a, u, s.radius, DebugDraw::kSphereSegments);
            dd.DrawWireCircle(b, u, s.radius, DebugDraw::kSphereSegments);
            break;
        }
        case ShapeKind::None:
            break;
    }
}

}  // namespace

void DrawColliders(const PhysicsWorld& physics, DebugDraw& dd) {
    const Rgba saved = dd.color();
    for (int i = 0; i < physics.ColliderSlotCount(); ++i) {
        const Collider* c = physics.ColliderAt(i);
        if (c == nullptr || !c->IsLiveInPhysics()) continue;
        dd.SetColor(c->isTrigger ? kTriggerCollider : kSolidCollider);
        DrawShape(c->ComputeWorldShape(), dd);
    }
    dd.SetColor(saved);
}

void DrawSoftBodies(const SoftBodySystem& softBodies, DebugDraw& dd, bool particles, bool contacts) {
    const Rgba saved = dd.color();
    for (const SoftBodySolver* solver : softBodies.solvers()) {
        if (solver == nullptr || !solver->IsActiveAndEnabled()) continue;
        if (particles) {
            dd.SetColor(kParticle);
            for (int i = 0; i < solver->particleCount(); ++i) {
                dd.DrawWireCircle(solver->ParticlePosition(i), {0, 0, 1}, solver->ParticleRadius(i), kParticleSides);
            }
        }
        if (contacts) {
            dd.SetColor(kContact);
            for (const SoftBodyContact& c : solver->lastContacts()) dd.DrawRay(c.point, c.normal * kContactMark);
        }
    }
    dd.SetColor(saved);
}

}  // namespace wobble::editor_overlays
