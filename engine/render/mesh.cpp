/*
 * Derives the data a mesh needs for drawing from its positions and indices, and hands out the
 * named built-in meshes. Finish runs the steps in order: normals, texture coordinates, outline
 * normals, bounds, then a new version number. Built-in meshes are made on first request and kept
 * in a cache, so callers asking for the same name share one mesh. The mesh field type looks names
 * up through that cache.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/mesh_builder.h"

namespace wobble {

namespace {
// Ids start at 1 and are not reused during a run, so a new mesh cannot be taken for one that has
// been freed.
std::uint64_t NextMeshUid() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

Mesh::Mesh() : uid_(NextMeshUid()) {}

// A copy gets its own uid and starts again at version 1, so it is told apart from its source even
// while their contents are equal.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      positions(o.positions),
      normals(o.normals),
      uvs(o.uvs),
      outlineNormals(o.outlineNormals),
      indices(o.indices),
      dynamic(o.dynamic),
      boundsMin_(o.boundsMin_),
      boundsMax_(o.boundsMax_),
      uid_(NextMeshUid()) {}

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), Vec3{});
    // Drops an incomplete triangle at the end: 8 indices give n = 6.
    const std::size_t n = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        // A triangle with an index out of range is skipped and adds to none of its vertices.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The cross product's length is twice the area: larger faces weigh more.
        Vec3 f = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
    }
    for (Vec3& v : normals) v = v.Normalized();
}

void Mesh::RecalculateOutlineNormals() {
    outlineNormals.assign(positions.size(), Vec3{});
    // Without one normal per vertex there is nothing to average, and the outline normals stay
    // zero.
    if (normals.size() != positions.size()) return;
    // Vertices at the same place (to a tenth of a millimetre) share one outline normal.
    std::map<std::tuple<long, long, long>, Vec3> sums;
    // Rounding to whole steps makes tiny differences vanish: x = 0.50003 and x = 0.49998 both give
    // 5000.
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    for (std::size_t i = 0; i < positions.size(); ++i) sums[key(positions[i])] += normals[i];
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Vec3 s = sums[key(positions[i])].Normalized();
        // Opposite normals at one place, as on the two sides of a thin sheet, can cancel to zero;
        // the vertex then keeps its own normal. At a box corner the three face normals add up to
        // (1, 1, 1), which gives about 0.577 per axis.
        outlineNormals[i] = s.SqrMagnitude() > 0.0f ? s : normals[i];
    }
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = Vec3{};
        return;
    }
    // Starting from a real vertex keeps the origin out of the box: x values from 2 to 3 give a
    // minimum of 2, not 0.
    boundsMin_ = boundsMax_ = positions[0];
    for (const Vec3& p : positions) {
        boundsMin_ = Vec3::Min(boundsMin_, p);
        boundsMax_ = Vec3::Max(boundsMax_, p);
    }
}

// Compares each triangle's geometric normal with the sum of its corner normals and swaps two
// indices where they point apart. Indices are not range-checked here, so they must all be below
// the vertex count.
void Mesh::OrientTrianglesToNormals() {
    if (normals.size() != positions.size()) return;
    const std::size_t n = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        Vec3 f = Vec3::Cross(positions[b] - positions[a], positions[c] - positions[a]);
        Vec3 avg = normals[a] + normals[b] + normals[c];
        if (Vec3::Dot(f, avg) < 0.0f) std::swap(indices[i + 1], indices[i + 2]);
    }
}

// Normals and texture coordinates are kept whenever their count fits, even if the positions have
// moved; after a deformation, call RecalculateNormals first. Outline normals are built from the
// normals and so must come after them.
void Mesh::Finish() {
    if (normals.size() != positions.size()) RecalculateNormals();
    if (uvs.size() != positions.size()) uvs.assign(positions.size(), Vec2{});
    RecalculateOutlineNormals();
    RecalculateBounds();
    MarkChanged();
}

const std::vector<std::string>& BuiltinMeshNames() {
    static const std::vector<std::string> names = {"Box",   "Sphere", "Capsule", "Cylinder",  "Cone",
                                                   "Torus", "Wedge",  "Quad",    "RoundedBox"};
    return names;
}

MeshHandle BuiltinMesh(const std::string& name) {
    static std::map<std::string, MeshHandle>* cache = new std::map<std::string, MeshHandle>();
    auto it = cache->find(name);
    // This is the shared mesh itself, not a copy: changing its arrays changes it for everyone who
    // holds the name.
    if (it != cache->end()) return it->second;
    MeshHandle m;
    if (name == "Box") m = mesh_builder::Box();
    else if (name == "Sphere") m = mesh_builder::Sphere();
    else if (name == "Capsule") m = mesh_builder::Capsule();
    else if (name == "Cylinder") m = mesh_builder::Cylinder();
    else if (name == "Cone") m = mesh_builder::Cone();
    else if (name == "Torus") m = mesh_builder::Torus();
    else if (name == "Wedge") m = mesh_builder::Wedge();
    else if (name == "Quad") m = mesh_builder::Quad();
    else if (name == "RoundedBox") m = mesh_builder::RoundedBox();
    // An unknown name leaves m null and is not cached. A new shape needs a branch above and an
    // entry in BuiltinMeshNames, which the field's error message lists.
    if (m) {
        m->name = name;
        cache->emplace(name, m);
    }
    return m;
}

const FieldType& FieldTraits<MeshHandle>::Type() {
    static const AssetType type = [] {
        AssetType t(FieldKind::Asset, typeid(MeshHandle), "a mesh name, a shape {\"shape\": ...} or null");
        t.assetKind = "mesh";
        t.name = [](const void* v) -> std::string {
            const MeshHandle& m = *static_cast<const MeshHandle*>(v);
            return m ? m->name : std::string();
        };
        t.setByName = [](void* v, const std::string& name, std::string& why) {
            MeshHandle& m = *static_cast<MeshHandle*>(v);
            if (name.empty()) {
                m.reset();
                return true;
            }
            MeshHandle found = BuiltinMesh(name);
            // On an unknown name the field keeps its old mesh, and why lists the valid names.
            if (!found) {
                std::string all;
                for (const std::string& n : BuiltinMeshNames()) all += (all.empty() ? "" : ", ") + n;
                why = "expected a mesh name (" + all + "), got \"" + name + "\"";
                return false;
            }
            m = found;
            return true;
        };
        return t;
    }();
    return type;
}

}  // namespace wobble
