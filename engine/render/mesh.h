// Mesh: triangles with positions, normals and texture coordinates, built in
// code (mesh_builder.h) or deformed every frame (the player's skinned mesh).
// Outline normals are the normals averaged over vertices that share a
// position, so an inverted-hull outline stays closed across hard edges.
// Change the arrays, then call MarkChanged so the GPU copy is refreshed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/fields/field_traits.h"
#include "engine/math/vec2.h"
#include "engine/math/vec3.h"

namespace wobble {

class Mesh {
public:
    Mesh();
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh&) = delete;

    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<Vec3> outlineNormals;
    std::vector<std::uint32_t> indices;  // three per triangle
    // Re-uploaded often: the GPU copy uses a streaming buffer.
    bool dynamic = false;

    int vertexCount() const { return static_cast<int>(positions.size()); }
    int triangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void RecalculateNormals();
    // Normals averaged over vertices at the same position (for the outline).
    void RecalculateOutlineNormals();
    void RecalculateBounds();
    // Turns every triangle so that its winding agrees with its vertices' normals.
    void OrientTrianglesToNormals();
    // Fills what is missing (normals, uvs, outline normals, bounds) and marks the mesh changed.
    void Finish();

    Vec3 boundsMin() const { return boundsMin_; }
    Vec3 boundsMax() const { return boundsMax_; }

    std::uint64_t uid() const { return uid_; }
    std::uint32_t version() const { return version_; }
    void MarkChanged() { ++version_; }

private:
    Vec3 boundsMin_{};
    Vec3 boundsMax_{};
    std::uint64_t uid_;
    std::uint32_t version_ = 1;
};

using MeshHandle = std::shared_ptr<Mesh>;

// The meshes level data can name: "Box", "Sphere", "Capsule", "Cylinder",
// "Cone", "Torus", "Wedge", "Quad", "RoundedBox"; null for an unknown name.
MeshHandle BuiltinMesh(const std::string& name);
const std::vector<std::string>& BuiltinMeshNames();

// A mesh field: a built-in mesh by name ("Sphere"), a shape that level data
// describes ({"shape": "Torus", "radius": 0.5, "tube": 0.1, "segments": 32},
// read in scene_io/), or none.
template <>
struct FieldTraits<MeshHandle> {
    static const FieldType& Type();
};

}  // namespace wobble
