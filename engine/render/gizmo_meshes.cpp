#include "engine/render/gizmo_meshes.h"

#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

namespace {

// Flat-shaded solids made of extruded polygons: every face has vertices of
// its own, so edges stay crisp at any size.
class SolidBuilder {
public:
    explicit SolidBuilder(std::string name) : mesh_(std::make_shared<Mesh>()) { mesh_->name = std::move(name); }

    // A convex polygon given in the plane of axes (u, v), counter-clockwise,
    // extruded `depth` along n, centred on the plane at `offset` along n.
    void Extrude(const std::vector<Vec2>& poly, const Vec3& u, const Vec3& v, const Vec3& n, float depth, float offset = 0.0f) {
        const std::size_t k = poly.size();
        if (k < 3) return;
        auto at = [&](std::size_t i, float side) {
            return u * poly[i].x + v * poly[i].y + n * (offset + side * depth * 0.5f);
        };
        Vec3 centroid{};
        for (std::size_t i = 0; i < k; ++i) centroid += at(i, 0.0f);
        centroid = centroid / static_cast<float>(k);
        // The two caps, as fans.
        for (float side : {-1.0f, 1.0f}) {
            for (std::size_t i = 1; i + 1 < k; ++i) Tri(at(0, side), at(i, side), at(i + 1, side), n * side);
        }
        // The sides, each facing away from the polygon's middle.
        for (std::size_t i = 0; i < k; ++i) {
            std::size_t j = (i + 1) % k;
            Vec3 a = at(i, -1.0f), b = at(j, -1.0f), c = at(j, 1.0f), d = at(i, 1.0f);
            Vec3 normal = Vec3::Cross(b - a, n).Normalized();
            Vec3 mid = (at(i, 0.0f) + at(j, 0.0f)) * 0.5f;
            if (Vec3::Dot(normal, mid - centroid) < 0.0f) normal = -normal;
            Tri(a, b, c, normal);
            Tri(a, c, d, normal);
        }
    }

    // A solid of revolution about +z: a ring of `sides` points of radius r0 at
    // z0 joined to a ring of radius r1 at z1 (r = 0 makes a point), with caps.
    void Frustum(float r0, float z0, float r1, float z1, int sides) {
        auto ring = [&](float r, float z, int i) {
            float a = 2.0f * mathf::kPi * static_cast<float>(i) / static_cast<float>(sides);
            return Vec3{r * std::cos(a), r * std::sin(a), z};
        };
        for (int i = 0; i < sides; ++i) {
            Vec3 a = ring(r0, z0, i), b = ring(r0, z0, i + 1), c = ring(r1, z1, i + 1), d = ring(r1, z1, i);
            float mid = 2.0f * mathf::kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(sides);
            Vec3 radial{std::cos(mid), std::sin(mid), 0.0f};
            // Slanted sides lean their normals towards the narrow end.
            Vec3 normal = (radial * (z1 - z0) + Vec3{0, 0, r0 - r1}).Normalized();
            if (r0 > 0.0f) Tri(a, b, c, normal);
            if (r1 > 0.0f) Tri(a, c, d, normal);
            if (r0 > 0.0f) Tri({0, 0, z0}, b, a, {0, 0, z0 < z1 ? -1.0f : 1.0f});
            if (r1 > 0.0f) Tri({0, 0, z1}, d, c, {0, 0, z1 > z0 ? 1.0f : -1.0f});
        }
    }

    // A band between two radii from angle a0 to a1 (degrees, counter-clockwise
    // in the (u, v) plane), extruded along n.
    void Arc(const Vec2& centre, float rInner, float rOuter, float a0, float a1, int segments, const Vec3& u, const Vec3& v,
             const Vec3& n, float depth) {
        for (int i = 0; i < segments; ++i) {
            float t0 = (a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(segments)) * mathf::kDeg2Rad;
            float t1 = (a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(segments)) * mathf::kDeg2Rad;
            Vec2 d0{std::cos(t0), std::sin(t0)}, d1{std::cos(t1), std::sin(t1)};
            std::vector<Vec2> quad = {centre + d0 * rInner, centre + d0 * rOuter, centre + d1 * rOuter, centre + d1 * rInner};
            if (a1 < a0) quad = {quad[3], quad[2], quad[1], quad[0]};
            Extrude(quad, u, v, n, depth);
        }
    }

    // An axis-aligned rectangle in the (u, v) plane, extruded along n.
    void Rect(const Vec2& min, const Vec2& max, const Vec3& u, const Vec3& v, const Vec3& n, float depth) {
        Extrude({min, {max.x, min.y}, max, {min.x, max.y}}, u, v, n, depth);
    }

    MeshHandle Finish() {
        mesh_->OrientTrianglesToNormals();
        mesh_->Finish();
        return mesh_;
    }

private:
    void Tri(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& normal) {
        auto base = static_cast<std::uint32_t>(mesh_->positions.size());
        for (const Vec3& p : {a, b, c}) {
            mesh_->positions.push_back(p);
            mesh_->normals.push_back(normal);
        }
        mesh_->indices.insert(mesh_->indices.end(), {base, base + 1, base + 2});
    }

    MeshHandle mesh_;
};

const Vec3 kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

// Marks that lie flat are thin slabs; marks that stand face the camera.
constexpr float kFlat = 0.02f;
constexpr float kStanding = 0.06f;
constexpr float kRingRadius = 0.5f;
constexpr float kRingWidth = 0.06f;

MeshHandle Arrow() {
    SolidBuilder b("GizmoMesh/Arrow");
    b.Frustum(0.035f, 0.0f, 0.035f, 0.72f, 10);
    b.Frustum(0.11f, 0.72f, 0.0f, 1.0f, 12);
    return b.Finish();
}

MeshHandle Circle(bool dotted) {
    SolidBuilder b(dotted ? "GizmoMesh/DottedCircle" : "GizmoMesh/Circle");
    const float in = kRingRadius - kRingWidth, out = kRingRadius;
    if (dotted) {
        for (int dash = 0; dash < 12; ++dash) {
            float a0 = static_cast<float>(dash) * 30.0f;
            b.Arc({0, 0}, in, out, a0, a0 + 15.0f, 3, kX, kZ, kY, kFlat);
        }
    } else {
        b.Arc({0, 0}, in, out, 0.0f, 360.0f, 48, kX, kZ, kY, kFlat);
    }
    return b.Finish();
}

MeshHandle Disk() {
    SolidBuilder b("GizmoMesh/Disk");
    std::vector<Vec2> poly;
    for (int i = 0; i < 48; ++i) {
        float a = 2.0f * mathf::kPi * static_cast<float>(i) / 48.0f;
        poly.push_back({kRingRadius * std::cos(a), kRingRadius * std::sin(a)});
    }
    b.Extrude(poly, kX, kZ, kY, kFlat);
    return b.Finish();
}

MeshHandle Exclamation() {
    SolidBuilder b("GizmoMesh/Exclamation");
    b.Rect({-0.07f, -0.2f}, {0.07f, 0.5f}, kX, kY, kZ, kStanding);
    b.Rect({-0.07f, -0.5f}, {0.07f, -0.36f}, kX, kY, kZ, kStanding);
    return b.Finish();
}

MeshHandle Panel(bool hollow) {
    SolidBuilder b(hollow ? "GizmoMesh/HollowPanel" : "GizmoMesh/Panel");
    if (hollow) {
        const float w = 0.08f;
        b.Rect({-0.5f, -0.5f}, {0.5f, -0.5f + w}, kX, kY, kZ, kFlat);
        b.Rect({-0.5f, 0.5f - w}, {0.5f, 0.5f}, kX, kY, kZ, kFlat);
        b.Rect({-0.5f, -0.5f + w}, {-0.5f + w, 0.5f - w}, kX, kY, kZ, kFlat);
        b.Rect({0.5f - w, -0.5f + w}, {0.5f, 0.5f - w}, kX, kY, kZ, kFlat);
    } else {
        b.Rect({-0.5f, -0.5f}, {0.5f, 0.5f}, kX, kY, kZ, kFlat);
    }
    return b.Finish();
}

MeshHandle Prism() {
    SolidBuilder b("GizmoMesh/Prism");
    b.Extrude({{0.0f, 0.0f}, {0.3f, 0.55f}, {-0.3f, 0.55f}}, kX, kY, kZ, 0.3f);
    return b.Finish();
}

MeshHandle Question() {
    SolidBuilder b("GizmoMesh/Question");
    // The hook: from the upper left over the top and round to below its middle.
    b.Arc({0.0f, 0.22f}, 0.14f, 0.28f, 160.0f, -90.0f, 14, kX, kY, kZ, kStanding);
    b.Rect({-0.07f, -0.2f}, {0.07f, -0.06f}, kX, kY, kZ, kStanding);
    b.Rect({-0.07f, -0.5f}, {0.07f, -0.36f}, kX, kY, kZ, kStanding);
    return b.Finish();
}

}  // namespace

const std::vector<std::string>& GizmoMeshNames() {
    static const std::vector<std::string> names = {"Arrow", "Circle", "Disk", "DottedCircle", "Exclamation",
                                                   "HollowPanel", "Panel", "Prism", "Question"};
    return names;
}

MeshHandle BuildGizmoMesh(const std::string& name) {
    if (name == "Arrow") return Arrow();
    if (name == "Circle") return Circle(false);
    if (name == "Disk") return Disk();
    if (name == "DottedCircle") return Circle(true);
    if (name == "Exclamation") return Exclamation();
    if (name == "HollowPanel") return Panel(true);
    if (name == "Panel") return Panel(false);
    if (name == "Prism") return Prism();
    if (name == "Question") return Question();
    return nullptr;
}

}  // namespace wobble
