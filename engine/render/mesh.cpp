#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/render/mesh_builder.h"

namespace wobble {

namespace {
std::uint64_t NextMeshUid() {
    static std::uint64_t next = 1;
    return next++;
}
}  // namespace

Mesh::Mesh() : uid_(NextMeshUid()) {}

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
    const std::size_t n = indices.size() - indices.size() % 3;
    for (std::size_t i = 0; i < n; i += 3) {
        std::uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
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
    if (normals.size() != positions.size()) return;
    // Vertices at the same place (to a tenth of a millimetre) share one outline normal.
    std::map<std::tuple<long, long, long>, Vec3> sums;
    auto key = [](const Vec3& p) {
        return std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    };
    for (std::size_t i = 0; i < positions.size(); ++i) sums[key(positions[i])] += normals[i];
    for (std::size_t i = 0; i < positions.size(); ++i) {
        Vec3 s = sums[key(positions[i])].Normalized();
        outlineNormals[i] = s.SqrMagnitude() > 0.0f ? s : normals[i];
    }
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        boundsMin_ = boundsMax_ = Vec3{};
        return;
    }
    boundsMin_ = boundsMax_ = positions[0];
    for (const Vec3& p : positions) {
        boundsMin_ = Vec3::Min(boundsMin_, p);
        boundsMax_ = Vec3::Max(boundsMax_, p);
    }
}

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
    if (m) {
        m->name = name;
        cache->emplace(name, m);
    }
    return m;
}

namespace {

// Reads an optional number or whole number from a shape description.
bool ShapeFloat(const Json& j, const char* key, float& v, float lo, float hi, LoadContext& ctx, const std::string& path) {
    if (!j.contains(key)) return true;
    if (!ReadField(j[key], v, ctx, path + "/" + key)) return false;
    if (v < lo || v > hi) {
        return ctx.Fail(path + "/" + key, "expected a value from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return true;
}

bool ShapeInt(const Json& j, const char* key, int& v, int lo, int hi, LoadContext& ctx, const std::string& path) {
    if (!j.contains(key)) return true;
    if (!ReadField(j[key], v, ctx, path + "/" + key)) return false;
    if (v < lo || v > hi) {
        return ctx.Fail(path + "/" + key, "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    return true;
}

MeshHandle BuildShape(const Json& j, LoadContext& ctx, const std::string& path) {
    static const char* kKeys[] = {"shape", "size", "radius", "height", "tube", "segments", "sides", "stacks"};
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKeys) known = known || it.key() == k;
        if (!known) {
            ctx.Fail(path + "/" + it.key(), "unknown field \"" + it.key() + "\" in a mesh shape");
            return nullptr;
        }
    }
    if (!j.contains("shape") || !j["shape"].is_string()) {
        ctx.Fail(path + "/shape", "expected a shape name");
        return nullptr;
    }
    std::string shape = j["shape"].get<std::string>();
    Vec3 size{1, 1, 1};
    if (j.contains("size")) {
        if (!ReadField(j["size"], size, ctx, path + "/size")) return nullptr;
        if (size.x <= 0 || size.y <= 0 || size.z <= 0 || size.x > 1e4f || size.y > 1e4f || size.z > 1e4f) {
            ctx.Fail(path + "/size", "expected sizes above 0 and at most 10000");
            return nullptr;
        }
    }
    float radius = 0.5f, height = shape == "Cone" ? 1.0f : 2.0f, tube = 0.15f;
    int segments = 24, sides = 12, stacks = 16;
    if (shape == "Torus") segments = 32;
    if (shape == "RoundedBox") {
        radius = 0.1f;
        segments = 3;
    }
    if (!ShapeFloat(j, "radius", radius, 0.0f, 1e4f, ctx, path) || !ShapeFloat(j, "height", height, 0.0f, 1e4f, ctx, path) ||
        !ShapeFloat(j, "tube", tube, 0.0f, 1e4f, ctx, path) || !ShapeInt(j, "segments", segments, 1, 256, ctx, path) ||
        !ShapeInt(j, "sides", sides, 3, 256, ctx, path) || !ShapeInt(j, "stacks", stacks, 2, 256, ctx, path)) {
        return nullptr;
    }
    if (shape == "Box") return mesh_builder::Box(size);
    if (shape == "RoundedBox") {
        float maxR = std::fmin(size.x, std::fmin(size.y, size.z)) * 0.5f;
        return mesh_builder::RoundedBox(size, std::fmin(radius, maxR), segments);
    }
    if (shape == "Wedge") return mesh_builder::Wedge(size);
    if (shape == "Quad") return mesh_builder::Quad({size.x, size.y}, j.contains("segments") ? segments : 1);
    if (shape == "Sphere") return mesh_builder::Sphere(radius, std::max(segments, 3), stacks);
    if (shape == "Capsule") return mesh_builder::Capsule(radius, std::fmax(height, radius * 2.0f), std::max(segments, 3), stacks + stacks % 2);
    if (shape == "Cylinder") return mesh_builder::Cylinder(radius, height, std::max(segments, 3));
    if (shape == "Cone") return mesh_builder::Cone(radius, height, std::max(segments, 3));
    if (shape == "Torus") return mesh_builder::Torus(radius, tube, std::max(segments, 3), sides);
    std::string all;
    for (const std::string& n : BuiltinMeshNames()) all += (all.empty() ? "" : ", ") + n;
    ctx.Fail(path + "/shape", "expected one of " + all + ", got \"" + shape + "\"");
    return nullptr;
}

}  // namespace

bool FieldTraits<MeshHandle>::Read(const Json& j, MeshHandle& out, LoadContext& ctx, const std::string& path) {
    out.reset();
    if (j.is_null()) return true;
    if (j.is_string()) {
        out = BuiltinMesh(j.get<std::string>());
        if (out) return true;
        std::string all;
        for (const std::string& n : BuiltinMeshNames()) all += (all.empty() ? "" : ", ") + n;
        return ctx.Fail(path, "expected a mesh name (" + all + "), got \"" + j.get<std::string>() + "\"");
    }
    if (!j.is_object()) return ctx.Fail(path, "expected a mesh name, a shape {\"shape\": ...} or null, got " + JsonKindName(j));
    // Each distinct description is built once and shared.
    static std::map<std::string, MeshHandle>* cache = new std::map<std::string, MeshHandle>();
    std::string key = j.dump();
    auto it = cache->find(key);
    if (it != cache->end()) {
        out = it->second;
        return true;
    }
    MeshHandle m = BuildShape(j, ctx, path);
    if (!m) return false;
    m->name = j["shape"].get<std::string>();
    cache->emplace(key, m);
    out = m;
    return true;
}

}  // namespace wobble
