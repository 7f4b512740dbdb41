// The built-in resource store and its nine marker meshes: each loads by its
// path, is built once, and has the shape its name promises.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/render/builtin_resources.h"
#include "engine/render/gizmo_meshes.h"

namespace wobble {
namespace {

// One store for the file's tests: a mesh is built once per store.
BuiltinResources& Store() {
    static BuiltinResources store;
    return store;
}

MeshHandle Load(const std::string& name) { return Store().LoadMesh("GizmoMesh/" + name); }

// Pieces of a mesh: triangles joined through vertices at the same position.
int CountPieces(const Mesh& m) {
    const std::size_t n = m.positions.size();
    std::vector<std::size_t> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::function<std::size_t(std::size_t)> find = [&](std::size_t i) { return parent[i] == i ? i : parent[i] = find(parent[i]); };
    auto join = [&](std::size_t a, std::size_t b) { parent[find(a)] = find(b); };
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        join(m.indices[t], m.indices[t + 1]);
        join(m.indices[t], m.indices[t + 2]);
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            if ((m.positions[i] - m.positions[j]).SqrMagnitude() < 1e-10f) join(i, j);
        }
    }
    int pieces = 0;
    for (std::size_t i = 0; i < n; ++i) pieces += find(i) == i ? 1 : 0;
    return pieces;
}

// Whether a line along `axis` through `point` crosses any triangle of the mesh.
bool Covers(const Mesh& m, const Vec3& point, int axis) {
    int a = (axis + 1) % 3, b = (axis + 2) % 3;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const Vec3& p0 = m.positions[m.indices[t]];
        const Vec3& p1 = m.positions[m.indices[t + 1]];
        const Vec3& p2 = m.positions[m.indices[t + 2]];
        auto edge = [&](const Vec3& u, const Vec3& v) {
            return (v[a] - u[a]) * (point[b] - u[b]) - (v[b] - u[b]) * (point[a] - u[a]);
        };
        float e0 = edge(p0, p1), e1 = edge(p1, p2), e2 = edge(p2, p0);
        if ((e0 >= 0 && e1 >= 0 && e2 >= 0) || (e0 <= 0 && e1 <= 0 && e2 <= 0)) {
            if (std::fabs(e0) + std::fabs(e1) + std::fabs(e2) > 1e-9f) return true;
        }
    }
    return false;
}

TEST(BuiltinResourcesTest, EveryMarkerLoadsOnceAsAWellFormedMesh) {
    ASSERT_EQ(GizmoMeshNames().size(), 9u);
    for (const std::string& name : GizmoMeshNames()) {
        SCOPED_TRACE(name);
        MeshHandle m = Load(name);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Load(name), m);  // built once, kept
        EXPECT_EQ(m->name, "GizmoMesh/" + name);
        EXPECT_GT(m->triangleCount(), 0);
        ASSERT_EQ(m->normals.size(), m->positions.size());
        for (std::size_t i = 0; i < m->positions.size(); ++i) {
            EXPECT_TRUE(std::isfinite(m->positions[i].x) && std::isfinite(m->positions[i].y) && std::isfinite(m->positions[i].z));
            EXPECT_NEAR(m->normals[i].Magnitude(), 1.0f, 1e-3f);
        }
        for (std::uint32_t idx : m->indices) EXPECT_LT(idx, m->positions.size());
        Vec3 size = m->boundsMax() - m->boundsMin();
        EXPECT_LE(std::fmax(size.x, std::fmax(size.y, size.z)), 1.2f);  // about a unit across
    }
    EXPECT_EQ(Store().LoadMesh("GizmoMesh/Nothing"), nullptr);
    EXPECT_EQ(Store().LoadMesh("Arrow"), nullptr);
}

TEST(BuiltinResourcesTest, ArrowPointsAlongPlusZFromTheOrigin) {
    MeshHandle m = Load("Arrow");
    EXPECT_NEAR(m->boundsMin().z, 0.0f, 1e-5f);
    EXPECT_NEAR(m->boundsMax().z, 1.0f, 1e-5f);
    Vec3 size = m->boundsMax() - m->boundsMin();
    EXPECT_GT(size.z, 3.0f * size.x);
    EXPECT_GT(size.z, 3.0f * size.y);
    // The head is wider than the shaft and the tip is on the axis.
    float shaft = 0.0f, head = 0.0f;
    for (const Vec3& p : m->positions) {
        float r = std::sqrt(p.x * p.x + p.y * p.y);
        float& widest = p.z < 0.5f ? shaft : head;
        widest = std::fmax(widest, r);
        if (p.z > 0.999f) {
            EXPECT_LT(r, 1e-4f);
        }
    }
    EXPECT_GT(head, 2.0f * shaft);
}

TEST(BuiltinResourcesTest, CirclesLieFlatAndOnlyTheDottedOneIsBroken) {
    for (const char* name : {"Circle", "Disk", "DottedCircle"}) {
        SCOPED_TRACE(name);
        MeshHandle m = Load(name);
        EXPECT_LT(m->boundsMax().y - m->boundsMin().y, 0.05f);  // in the xz plane
        EXPECT_NEAR(m->boundsMax().x, 0.5f, 0.01f);
        EXPECT_NEAR(m->boundsMax().z, 0.5f, 0.01f);
    }
    EXPECT_FALSE(Covers(*Load("Circle"), {0, 0, 0}, 1));  // a ring: open in the middle
    EXPECT_TRUE(Covers(*Load("Circle"), {0.47f, 0, 0}, 1));
    EXPECT_TRUE(Covers(*Load("Disk"), {0, 0, 0}, 1));
    EXPECT_EQ(CountPieces(*Load("Circle")), 1);
    EXPECT_EQ(CountPieces(*Load("DottedCircle")), 12);
}

TEST(BuiltinResourcesTest, PanelsAndSignsStandInTheViewPlane) {
    for (const char* name : {"Panel", "HollowPanel", "Exclamation", "Question"}) {
        SCOPED_TRACE(name);
        MeshHandle m = Load(name);
        Vec3 size = m->boundsMax() - m->boundsMin();
        EXPECT_LT(size.z, 0.1f);  // thin towards a camera looking along +z
    }
    EXPECT_TRUE(Covers(*Load("Panel"), {0, 0, 0}, 2));
    EXPECT_FALSE(Covers(*Load("HollowPanel"), {0, 0, 0}, 2));
    EXPECT_TRUE(Covers(*Load("HollowPanel"), {0.47f, 0.0f, 0}, 2));
    // "!": a bar over a dot; "?": a hook and a stem over a dot.
    MeshHandle bang = Load("Exclamation");
    EXPECT_EQ(CountPieces(*bang), 2);
    EXPECT_TRUE(Covers(*bang, {0, -0.43f, 0}, 2));
    EXPECT_FALSE(Covers(*bang, {0, -0.28f, 0}, 2));  // the gap above the dot
    EXPECT_GT(bang->boundsMax().y - bang->boundsMin().y, 3.0f * (bang->boundsMax().x - bang->boundsMin().x));
    MeshHandle question = Load("Question");
    EXPECT_EQ(CountPieces(*question), 3);
    EXPECT_TRUE(Covers(*question, {0, -0.43f, 0}, 2));
    EXPECT_FALSE(Covers(*question, {0, 0.22f, 0}, 2));  // the hook's empty middle
    EXPECT_TRUE(Covers(*question, {0.21f, 0.22f, 0}, 2));
    EXPECT_FALSE(Covers(*question, {-0.21f, 0.1f, 0}, 2));  // open at the lower left
}

TEST(BuiltinResourcesTest, PrismPointsDownAtItsOrigin) {
    MeshHandle m = Load("Prism");
    EXPECT_NEAR(m->boundsMin().y, 0.0f, 1e-5f);
    EXPECT_TRUE(Covers(*m, {0, 0.5f, 0}, 2));
    EXPECT_FALSE(Covers(*m, {0.25f, 0.1f, 0}, 2));  // narrow at the bottom
    EXPECT_TRUE(Covers(*m, {0.25f, 0.5f, 0}, 2));   // wide at the top
}

TEST(BuiltinResourcesTest, RemovedResourcesLoadAsNullUntilRegisteredAgain) {
    BuiltinResources store;
    auto old = store.Remove("GizmoMesh/Panel");
    ASSERT_TRUE(old);
    EXPECT_FALSE(store.Has("GizmoMesh/Panel"));
    EXPECT_EQ(store.LoadMesh("GizmoMesh/Panel"), nullptr);
    store.Register("GizmoMesh/Panel", old);
    EXPECT_NE(store.LoadMesh("GizmoMesh/Panel"), nullptr);
}

}  // namespace
}  // namespace wobble
