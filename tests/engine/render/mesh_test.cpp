// Meshes built in code: closed outward-facing surfaces of the right size,
// unit normals, welded outline normals, and their level-data forms.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/mesh_builder.h"
#include "engine/render/mesh_filter.h"
#include "engine/scene_io/scene_loader.h"
#include "tests/support/test_support.h"

namespace wobble {
namespace {

// Judges built meshes by their geometry instead of stored vertex lists, then checks how level data
// reaches them. Each Shape pairs a builder call with the bounds it should give, and the
// parameterised test builds it and walks its triangles for winding and volume. The single tests
// after it cover outline normals at hard edges, the quad's direction and texture coordinates, and
// identity: which calls share one mesh and which make a new one. The loading test compares handles
// to show that equal descriptions lead to the same mesh.
struct Shape {
    const char* name;
    // A function and not a finished mesh, so that building happens inside the running test and not
    // while the test list is being put together.
    std::function<MeshHandle()> make;
    Vec3 size;  // expected bounds
};

class BuiltMeshTest : public ::testing::TestWithParam<Shape> {};

TEST_P(BuiltMeshTest, IsAClosedOutwardSurfaceOfItsSize) {
    const Shape& s = GetParam();
    MeshHandle m = s.make();
    // Fatal, because the lines below read through the handle.
    ASSERT_TRUE(m);
    ASSERT_GT(m->triangleCount(), 0);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    ASSERT_EQ(m->outlineNormals.size(), m->positions.size());
    Vec3 extent = m->boundsMax() - m->boundsMin();
    EXPECT_NEAR(extent.x, s.size.x, 1e-3f) << s.name;
    EXPECT_NEAR(extent.y, s.size.y, 1e-3f) << s.name;
    EXPECT_NEAR(extent.z, s.size.z, 1e-3f) << s.name;
    for (const Vec3& n : m->normals) ASSERT_NEAR(n.Magnitude(), 1.0f, 1e-4f) << s.name;
    // Every triangle winds so that its face normal agrees with its vertex
    // normals, and the signed volume is positive: a closed, outward shell.
    double volume = 0;
    for (std::size_t i = 0; i < m->indices.size(); i += 3) {
        const Vec3& a = m->positions[m->indices[i]];
        const Vec3& b = m->positions[m->indices[i + 1]];
        const Vec3& c = m->positions[m->indices[i + 2]];
        Vec3 f = Vec3::Cross(b - a, c - a);
        // Left as a sum: only the sign of its dot product with the face normal matters, so
        // dividing by three would change nothing.
        Vec3 avg = m->normals[m->indices[i]] + m->normals[m->indices[i + 1]] + m->normals[m->indices[i + 2]];
        // A triangle with next to no area has no usable face direction, so its winding is not
        // judged. The limit applies to the squared length, which makes it a cross product shorter
        // than 1e-6.
        if (f.SqrMagnitude() > 1e-12f) {
            ASSERT_GE(Vec3::Dot(f, avg), 0.0f) << s.name << " triangle " << i / 3;
        }
        // Signed volume of the tetrahedron between the origin and this triangle. Over a closed
        // outward shell these add up to the enclosed volume, 6 for the 2 x 1 x 3 box, and with
        // every triangle reversed the sum would be negative.
        volume += Vec3::Dot(a, Vec3::Cross(b, c)) / 6.0;
    }
    EXPECT_GT(volume, 0.0) << s.name;
}

// The torus reaches 0.5 + 0.1 from its centre, hence 1.2 across and 0.2 high. The capsule's height
// of 2 includes its round ends. The last lambda names each test after its shape.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BuiltMeshTest,
    ::testing::Values(Shape{"Box", [] { return mesh_builder::Box({2, 1, 3}); }, {2, 1, 3}},
                      Shape{"RoundedBox", [] { return mesh_builder::RoundedBox({2, 1, 1}, 0.3f, 4); }, {2, 1, 1}},
                      Shape{"Sphere", [] { return mesh_builder::Sphere(0.5f); }, {1, 1, 1}},
                      Shape{"Capsule", [] { return mesh_builder::Capsule(0.5f, 2.0f); }, {1, 2, 1}},
                      Shape{"Cylinder", [] { return mesh_builder::Cylinder(0.5f, 2.0f); }, {1, 2, 1}},
                      Shape{"Cone", [] { return mesh_builder::Cone(0.5f, 1.0f); }, {1, 1, 1}},
                      Shape{"Torus", [] { return mesh_builder::Torus(0.5f, 0.1f); }, {1.2f, 0.2f, 1.2f}},
                      Shape{"Wedge", [] { return mesh_builder::Wedge({1, 2, 1}); }, {1, 2, 1}}),
    [](const ::testing::TestParamInfo<Shape>& i) { return std::string(i.param.name); });

TEST(MeshTest, OutlineNormalsAreSharedAcrossHardEdges) {
    MeshHandle box = mesh_builder::Box();
    // Three face vertices meet at each corner with three face normals, but one outline normal.
    int corners = 0;
    for (std::size_t i = 0; i < box->positions.size(); ++i) {
        const Vec3& p = box->positions[i];
        // The box is centred on the origin, so the signs of a position tell its corner. The shared
        // normal is the corner's diagonal, with each part about 0.577 in size.
        Vec3 expect = Vec3{p.x > 0 ? 1.0f : -1.0f, p.y > 0 ? 1.0f : -1.0f, p.z > 0 ? 1.0f : -1.0f}.Normalized();
        EXPECT_NEAR((box->outlineNormals[i] - expect).Magnitude(), 0.0f, 1e-5f);
        ++corners;
    }
    // Vertices are counted here, 8 corners times 3 faces. Merging the vertices would lose the
    // separate face normals and change this number.
    EXPECT_EQ(corners, 24);
}

TEST(MeshTest, QuadFacesTheCameraWithItsTextureUpright) {
    // Whole, and split into cells (for a quad that is bent onto a surface).
    for (int segments : {1, 4}) {
        MeshHandle q = mesh_builder::Quad({2, 1}, segments);
        // Two triangles a cell: 2 for the whole quad, 32 for the 4 x 4 split.
        EXPECT_EQ(q->triangleCount(), 2 * segments * segments);
        for (std::size_t i = 0; i < q->positions.size(); ++i) {
            EXPECT_EQ(q->normals[i], (Vec3{0, 0, -1}));
            // The quad is 2 wide, so x from -1 to 1 becomes 0 to 1; its height is 1, so y only
            // needs the shift by a half.
            EXPECT_FLOAT_EQ(q->uvs[i].x, q->positions[i].x / 2.0f + 0.5f);
            EXPECT_FLOAT_EQ(q->uvs[i].y, q->positions[i].y + 0.5f);
        }
        for (std::size_t i = 0; i + 2 < q->indices.size(); i += 3) {
            const auto& p = q->positions;
            Vec3 f = Vec3::Cross(p[q->indices[i + 1]] - p[q->indices[i]], p[q->indices[i + 2]] - p[q->indices[i]]);
            EXPECT_LT(f.z, 0.0f) << segments << ", triangle " << i / 3;
        }
        EXPECT_EQ(q->boundsMin(), (Vec3{-1, -0.5f, 0}));
        EXPECT_EQ(q->boundsMax(), (Vec3{1, 0.5f, 0}));
    }
}

TEST(MeshTest, CopiesAreNewMeshesAndChangesBumpTheVersion) {
    MeshHandle m = mesh_builder::Sphere();
    Mesh copy(*m);
    EXPECT_NE(copy.uid(), m->uid());
    EXPECT_EQ(copy.positions, m->positions);
    std::uint32_t v = copy.version();
    // The positions are a plain field, and writing to them cannot raise the version by itself;
    // this call does.
    copy.MarkChanged();
    EXPECT_EQ(copy.version(), v + 1);
}

TEST(MeshTest, BuiltinNamesAreSharedMeshes) {
    for (const std::string& n : BuiltinMeshNames()) {
        MeshHandle a = BuiltinMesh(n);
        ASSERT_TRUE(a) << n;
        EXPECT_EQ(a, BuiltinMesh(n));
        EXPECT_EQ(a->name, n);
    }
    EXPECT_FALSE(BuiltinMesh("Teapot"));
}

TEST(MeshTest, LevelDataNamesOrDescribesMeshes) {
    testing::TempDir dir;
    SceneLoader loader(dir.path());
    auto load = [&](const std::string& mesh, MeshHandle* out) {
        World w;
        w.BeginBuild();
        LoadError err;
        std::string text = R"({"objects": [{"name": "o", "components": [{"type": "MeshFilter", "mesh": )" + mesh + "}]}]}";
        // On failure the caller's handle is left as it was; the error table below relies only on
        // the text.
        if (!loader.LoadText("s.json", text, w, err)) return err.ToString();
        *out = w.FindObject("o")->GetComponent<MeshFilter>()->mesh;
        return std::string();
    };
    MeshHandle m;
    ASSERT_EQ(load("\"Capsule\"", &m), "");
    EXPECT_EQ(m, BuiltinMesh("Capsule"));
    ASSERT_EQ(load(R"({"shape": "Box", "size": [4, 1, 2]})", &m), "");
    EXPECT_NEAR(m->boundsMax().x, 2.0f, 1e-5f);
    MeshHandle again;
    ASSERT_EQ(load(R"({"shape": "Box", "size": [4, 1, 2]})", &again), "");
    // The loader is shared between these calls but the worlds are not, so the mesh made for a
    // description outlives the world that first asked for it.
    EXPECT_EQ(m, again);
    ASSERT_EQ(load("null", &m), "");
    EXPECT_FALSE(m);
    const std::pair<const char*, const char*> bad[] = {
        {"\"Teapot\"", "/objects/0/components/0/mesh: expected a mesh name"},
        {R"({"shape": "Blob"})", "/mesh/shape: expected one of Box"},
        {R"({"shape": "Box", "size": [0, 1, 1]})", "/mesh/size: expected sizes above 0"},
        {R"({"shape": "Sphere", "segments": 100000})", "/mesh/segments: expected a whole number from 1 to 256"},
        {R"({"shape": "Sphere", "colour": 1})", "/mesh/colour: unknown field"},
        {"7", "expected a mesh name, a shape"},
    };
    for (const auto& [value, expect] : bad) {
        std::string err = load(value, &m);
        EXPECT_NE(err.find(expect), std::string::npos) << value << " gave: " << err;
    }
}

}  // namespace
}  // namespace wobble
