// TarvoGizmos: the authoring aids' drawing operations (marker meshes, axis
// handles, wire circles, jump parabolas), drawn through the world's debug
// drawing (its DebugDraw service) in the colour in force. Only the editor
// provides debug drawing; in any other run every operation draws nothing.
// Marker meshes come from the world's built-in resource store
// ("GizmoMesh/<name>") and are cached on first use, a missing one included,
// for the rest of the run.
//
//   void HammerController::OnEditorDebugDraw() { TarvoGizmos::DrawMesh(world(), GizmoMesh::Arrow, &head->transform()); }
#pragma once

#include <cstdint>
#include <map>

#include "engine/math/quat.h"
#include "engine/math/vec3.h"
#include "engine/render/mesh.h"

namespace wobble {

class Transform;
class World;

enum class GizmoMesh : std::int32_t {
    Arrow = 0,
    Circle = 1,
    Disk = 2,
    DottedCircle = 3,
    Exclamation = 4,
    HollowPanel = 5,
    Panel = 6,
    Prism = 7,
    Question = 8,
};

const char* GizmoMeshName(GizmoMesh mesh);

class TarvoGizmos {
public:
    // Positions and rotations are world space; a null transform draws nothing.
    static void DrawMesh(World& world, GizmoMesh meshType, const Vec3& position, const Quat& rotation);
    static void DrawMesh(World& world, GizmoMesh meshType, const Transform* transform);
    // Blue forward, green up and red right arrows; keeps the caller's colour.
    static void DrawTransformHandles(World& world, const Transform* transform);
    // `resolution` sides in the plane across the rotated up axis; none for 0 or less.
    static void DrawWireCircle(World& world, const Vec3& position, const Quat& rotation, float radius, int resolution);
    static void DrawWireCircle(World& world, const Transform* transform, float radius, int resolution);
    // The jump arc of TarvoUtilities::ParabolicLerp as `resolution` lines and a closing one.
    static void DrawParabola(World& world, const Vec3& start, const Vec3& end, float height, int resolution);
    static void DrawTransformGizmo(World& world, const Transform* target, float sphereSize, float rayLength);

    // Tests only: forgets the cached meshes, as at program start.
    static void ResetCacheForTests();

private:
    static const Mesh* GetGizmoMesh(World& world, GizmoMesh meshType);
    // Meshes loaded so far; created empty on first use.
    static inline std::map<GizmoMesh, MeshHandle>* gizmoMeshes = nullptr;
};

}  // namespace wobble
