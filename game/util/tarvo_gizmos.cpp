/*
 * Draws authoring markers through the world's DebugDraw service and does nothing in a world
 * without it. The Transform overloads read the world pose and hand over to the versions that take
 * one. Marker meshes pass through GetGizmoMesh, which fills one static cache shared by all worlds.
 * Colour is state held by DebugDraw, so it must be set before a draw call.
 */
#include "game/util/tarvo_gizmos.h"

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/builtin_resources.h"
#include "engine/render/debug_draw.h"
#include "engine/core/fields/field_traits.h"
#include "game/util/tarvo_utilities.h"

namespace wobble {

WOBBLE_ENUM(GizmoMesh, {"Arrow", 0}, {"Circle", 1}, {"Disk", 2}, {"DottedCircle", 3}, {"Exclamation", 4},
            {"HollowPanel", 5}, {"Panel", 6}, {"Prism", 7}, {"Question", 8});

// The result completes the store path in GetGizmoMesh, so changing a string loads another mesh; a
// value outside the enum gives an empty string.
const char* GizmoMeshName(GizmoMesh mesh) {
    switch (mesh) {
        case GizmoMesh::Arrow: return "Arrow";
        case GizmoMesh::Circle: return "Circle";
        case GizmoMesh::Disk: return "Disk";
        case GizmoMesh::DottedCircle: return "DottedCircle";
        case GizmoMesh::Exclamation: return "Exclamation";
        case GizmoMesh::HollowPanel: return "HollowPanel";
        case GizmoMesh::Panel: return "Panel";
        case GizmoMesh::Prism: return "Prism";
        case GizmoMesh::Question: return "Question";
    }
    return "";
}

// The key is the mesh type alone, so the first world with a store settles the result for later
// worlds too.
const Mesh* TarvoGizmos::GetGizmoMesh(World& world, GizmoMesh meshType) {
    if (gizmoMeshes == nullptr) gizmoMeshes = new std::map<GizmoMesh, MeshHandle>();
    auto it = gizmoMeshes->find(meshType);
    if (it == gizmoMeshes->end()) {
        BuiltinResources* store = world.Get<BuiltinResources>();
        if (store == nullptr) return nullptr;  // a world without a store decides nothing for later
        // Stored even when nothing is found, so a missing mesh is not looked for again.
        MeshHandle mesh = store->LoadMesh(std::string("GizmoMesh/") + GizmoMeshName(meshType));
        it = gizmoMeshes->emplace(meshType, std::move(mesh)).first;
    }
    return it->second.get();
}

void TarvoGizmos::ResetCacheForTests() {
    delete gizmoMeshes;
    // The null pointer makes the next GetGizmoMesh build a new map; without it that call would
    // read freed memory.
    gizmoMeshes = nullptr;
}

void TarvoGizmos::DrawMesh(World& world, GizmoMesh meshType, const Vec3& position, const Quat& rotation) {
    DebugDraw* dd = world.Get<DebugDraw>();
    // Returning here keeps a run without debug drawing from loading any mesh.
    if (dd == nullptr) return;
    dd->DrawMesh(GetGizmoMesh(world, meshType), position, rotation);
}

void TarvoGizmos::DrawMesh(World& world, GizmoMesh meshType, const Transform* transform) {
    if (transform == nullptr) return;
    DrawMesh(world, meshType, transform->position(), transform->rotation());
}

void TarvoGizmos::DrawTransformHandles(World& world, const Transform* transform) {
    DebugDraw* dd = world.Get<DebugDraw>();
    if (dd == nullptr || transform == nullptr) return;
    const Rgba remembered = dd->color();
    const Quat r = transform->rotation();
    const Vec3 p = transform->position();
    dd->SetColor({0, 0, 1, 1});
    DrawMesh(world, GizmoMesh::Arrow, p, r);
    dd->SetColor({0, 1, 0, 1});
    // The arrow points along forward. The left factor turns it after r about a world-space axis:
    // unrotated, -90 degrees about (1, 0, 0) takes (0, 0, 1) to (0, 1, 0).
    DrawMesh(world, GizmoMesh::Arrow, p, Quat::AngleAxis(-90.0f, transform->right()) * r);
    dd->SetColor({1, 0, 0, 1});
    DrawMesh(world, GizmoMesh::Arrow, p, Quat::AngleAxis(90.0f, transform->up()) * r);
    dd->SetColor(remembered);
}

void TarvoGizmos::DrawWireCircle(World& world, const Vec3& position, const Quat& rotation, float radius, int resolution) {
    DebugDraw* dd = world.Get<DebugDraw>();
    if (dd == nullptr || resolution <= 0) return;
    Vec3 v = rotation * Vec3{0, 0, radius};
    // With radius 2, resolution 4 and no rotation the step is 90 degrees and v runs (0, 0, 2), (2,
    // 0, 0), (0, 0, -2), (-2, 0, 0) and back.
    const Quat s = Quat::AngleAxis(360.0f / static_cast<float>(resolution), rotation * Vec3{0, 1, 0});
    for (int i = 0; i < resolution; ++i) {
        Vec3 next = s * v;
        dd->DrawLine(position + v, position + next);
        v = next;
    }
}

void TarvoGizmos::DrawWireCircle(World& world, const Transform* transform, float radius, int resolution) {
    if (transform == nullptr) return;
    DrawWireCircle(world, transform->position(), transform->rotation(), radius, resolution);
}

void TarvoGizmos::DrawParabola(World& world, const Vec3& start, const Vec3& end, float height, int resolution) {
    DebugDraw* dd = world.Get<DebugDraw>();
    if (dd == nullptr) return;
    Vec3 p = start;
    float t = 0.0f;
    // With resolution 4 the samples are t = 0, 0.25, 0.5 and 0.75; the line after the loop closes
    // the gap to the end. For 0 or less only that line is drawn, straight from start to end.
    for (int i = 0; i < resolution; ++i) {
        Vec3 q = TarvoUtilities::ParabolicLerp(start, end, height, t);
        dd->DrawLine(p, q);
        p = q;
        t += 1.0f / static_cast<float>(resolution);
    }
    dd->DrawLine(p, end);
}

void TarvoGizmos::DrawTransformGizmo(World& world, const Transform* target, float sphereSize, float rayLength) {
    DebugDraw* dd = world.Get<DebugDraw>();
    if (dd == nullptr || target == nullptr) return;
    dd->DrawSphere(target->position(), sphereSize);
    dd->DrawRay(target->position(), target->forward() * rayLength);
}

}  // namespace wobble
