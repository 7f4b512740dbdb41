/*
 * Builds the basic shapes as triangle meshes centred on the origin. The shape functions append
 * vertices with normals, texture coordinates and triangles to a Builder, and its Done step turns
 * the triangles to face along their normals and fills in the derived data. Correct outward normals
 * therefore matter more here than the order of a triangle's corners. Round shapes are laid out as
 * rings of vertices that JoinRings stitches together, while flat faces get vertices of their own
 * so that their edges stay hard. Segment counts that are too small are raised to the least that
 * still gives a solid.
 */
#include "engine/render/mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "engine/math/mathf.h"

namespace wobble {

namespace mesh_builder {

namespace {

struct Builder {
    MeshHandle mesh = std::make_shared<Mesh>();

    // Appends to the three arrays together, so they stay equally long and Finish keeps these
    // normals instead of recomputing them. The returned index is what Tri and Quad expect.
    std::uint32_t Vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh->positions.push_back(p);
        mesh->normals.push_back(n);
        mesh->uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh->positions.size() - 1);
    }
    void Tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        mesh->indices.push_back(a);
        mesh->indices.push_back(b);
        mesh->indices.push_back(c);
    }
    // Takes the corners in order around the edge and splits along the diagonal from a to c;
    // corners given crosswise would make the two triangles overlap.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // A flat face: centre c, half-axes u and v with u x v along the outward normal.
    void Face(const Vec3& c, const Vec3& u, const Vec3& v, const Vec2& uvScale = {1, 1}) {
        Vec3 n = Vec3::Cross(u, v).Normalized();
        std::uint32_t a = Vertex(c - u - v, n, {0, 0});
        std::uint32_t b = Vertex(c + u - v, n, {uvScale.x, 0});
        std::uint32_t d = Vertex(c + u + v, n, {uvScale.x, uvScale.y});
        std::uint32_t e = Vertex(c - u + v, n, {0, uvScale.y});
        Quad(a, b, d, e);
    }
    // Orientation has to follow the normals written by the shape, so it runs before Finish marks
    // the mesh as changed. Call it once, after the last vertex and triangle.
    MeshHandle Done() {
        mesh->OrientTrianglesToNormals();
        mesh->Finish();
        return mesh;
    }
};

// Rings of a body of revolution around y: ring i has `slices + 1` vertices
// (the seam repeats for the texture), joined to ring i + 1.
void JoinRings(Builder& b, std::uint32_t first, int rings, int slices) {
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < slices; ++j) {
            auto at = [&](int r, int s) { return first + static_cast<std::uint32_t>(r * (slices + 1) + s); };
            b.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
        }
    }
}

}  // namespace

// Six separate faces give 24 vertices, so no normal is shared across an edge. The order of the two
// half-axes sets the direction: y then z gives +x, z then y gives -x.
MeshHandle Box(const Vec3& size) {
    Builder b;
    Vec3 h = size * 0.5f;
    b.Face({h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
    b.Face({-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    b.Face({0, h.y, 0}, {0, 0, h.z}, {h.x, 0, 0});
    b.Face({0, -h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
    b.Face({0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    b.Face({0, 0, -h.z}, {0, h.y, 0}, {h.x, 0, 0});
    return b.Done();
}

MeshHandle RoundedBox(const Vec3& size, float radius, int segments) {
    Vec3 h = size * 0.5f;
    // The radius cannot exceed half the shortest side, since the rounded bands from both ends
    // would overlap. A negative radius becomes 0 and ends up as a plain box.
    float r = std::fmax(0.0f, std::fmin(radius, std::fmin(h.x, std::fmin(h.y, h.z))));
    if (r < 1e-4f) return Box(size);
    Builder b;
    segments = std::max(1, segments);
    // Grid lines along one axis: dense inside the rounded bands, none needed in the flat middle.
    auto lines = [&](float half) {
        std::vector<float> out;
        for (int k = 0; k <= segments; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(segments) * mathf::kPi * 0.5f;
            out.push_back(-(half - r) - r * std::cos(t));
        }
        for (int k = 0; k <= segments; ++k) {
            float t = static_cast<float>(k) / static_cast<float>(segments) * mathf::kPi * 0.5f;
            float v = (half - r) + r * std::sin(t);
            // Both bands would put a line at 0 here, and the doubled line would give a row of
            // quads without area.
            if (k == 0 && r >= half) continue;  // the two bands meet: no flat middle
            out.push_back(v);
        }
        return out;
    };
    const std::vector<float> lx = lines(h.x), ly = lines(h.y), lz = lines(h.z);
    Vec3 inner{h.x - r, h.y - r, h.z - r};
    // One grid per face: axis n fixed at +-h, axes u and v swept along their lines.
    struct FaceDef {
        int n, u, v;
        float sign;
    };
    // Each row is the fixed axis, the two swept axes and the side. The swept axes are ordered so
    // that their cross product points outward.
    const FaceDef faces[] = {{0, 1, 2, 1}, {0, 2, 1, -1}, {1, 2, 0, 1}, {1, 0, 2, -1}, {2, 0, 1, 1}, {2, 1, 0, -1}};
    const std::vector<float>* axisLines[3] = {&lx, &ly, &lz};
    for (const FaceDef& f : faces) {
        const std::vector<float>& lu = *axisLines[f.u];
        const std::vector<float>& lv = *axisLines[f.v];
        // Each face starts its own grid, so its indices count from the vertices already present.
        std::uint32_t first = static_cast<std::uint32_t>(b.mesh->positions.size());
        for (std::size_t j = 0; j < lv.size(); ++j) {
            for (std::size_t i = 0; i < lu.size(); ++i) {
                Vec3 p;
                p[f.n] = f.sign * h[f.n];
                p[f.u] = lu[i];
                p[f.v] = lv[j];
                // The nearest point of the inner box, which is the full box shrunk by r on every
                // side. Pushing out from it by r rounds edges and corners and leaves the flat
                // parts in place. For a cube of size 2 with r = 0.25, the grid corner (1, 1, 1)
                // clamps to 0.75 per axis and ends at about 0.894 per axis.
                Vec3 in{mathf::Clamp(p.x, -inner.x, inner.x), mathf::Clamp(p.y, -inner.y, inner.y),
                        mathf::Clamp(p.z, -inner.z, inner.z)};
                Vec3 d = p - in;
                Vec3 n = d.SqrMagnitude() > 1e-12f ? d.Normalized() : Vec3{};
                if (n.SqrMagnitude() == 0.0f) n[f.n] = f.sign;
                Vec3 pos = r > 0.0f ? in + n * r : p;
                // Taken from the grid lines before rounding, so each face spans 0 to 1 from edge
                // to edge.
                Vec2 uv{(lu[i] / (2.0f * h[f.u])) + 0.5f, (lv[j] / (2.0f * h[f.v])) + 0.5f};
                b.Vertex(pos, n, uv);
            }
        }
        const std::uint32_t cols = static_cast<std::uint32_t>(lu.size());
        for (std::uint32_t j = 0; j + 1 < lv.size(); ++j) {
            for (std::uint32_t i = 0; i + 1 < cols; ++i) {
                std::uint32_t a = first + j * cols + i;
                b.Quad(a, a + 1, a + 1 + cols, a + cols);
            }
        }
    }
    return b.Done();
}

// Rings run from the top pole (theta 0) to the bottom one (theta pi), and the unit direction
// serves as both normal and position. At a pole the whole ring falls on one point but keeps
// separate vertices, each with its own texture coordinate.
MeshHandle Sphere(float radius, int slices, int stacks) {
    Builder b;
    slices = std::max(3, slices);
    stacks = std::max(2, stacks);
    for (int i = 0; i <= stacks; ++i) {
        float theta = mathf::kPi * static_cast<float>(i) / static_cast<float>(stacks);
        for (int j = 0; j <= slices; ++j) {
            float phi = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
            Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
            b.Vertex(n * radius, n, {static_cast<float>(j) / static_cast<float>(slices), 1.0f - static_cast<float>(i) / static_cast<float>(stacks)});
        }
    }
    JoinRings(b, 0, stacks + 1, slices);
    return b.Done();
}

MeshHandle Capsule(float radius, float height, int slices, int stacks) {
    Builder b;
    slices = std::max(3, slices);
    // An odd count is rounded up, 5 to 6 for instance, so that one ring lies exactly on the
    // equator, where the capsule is split.
    stacks = std::max(2, stacks + stacks % 2);
    // Height is the full height including the caps: height 2 with radius 0.5 puts the cap centres
    // at +-0.5 and the top at 1. If the height is less than twice the radius, the centres meet and
    // the result is a sphere.
    float half = std::fmax(0.0f, height * 0.5f - radius);
    int rings = 0;
    // The equator ring appears twice, once per cap; the strip between them is the cylinder.
    for (int i = 0; i <= stacks; ++i) {
        float theta = mathf::kPi * static_cast<float>(i) / static_cast<float>(stacks);
        // With 6 stacks, ring 3 is written first at +half and then at -half, which makes 8 rings
        // in all. Both copies have horizontal normals, so the side runs smoothly into the caps.
        int copies = (i == stacks / 2) ? 2 : 1;
        for (int c = 0; c < copies; ++c) {
            float offset = (i < stacks / 2 || (i == stacks / 2 && c == 0)) ? half : -half;
            for (int j = 0; j <= slices; ++j) {
                float phi = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
                Vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                Vec3 p = n * radius + Vec3{0, offset, 0};
                b.Vertex(p, n, {static_cast<float>(j) / static_cast<float>(slices), p.y / std::fmax(height, 1e-6f) + 0.5f});
            }
            ++rings;
        }
    }
    JoinRings(b, 0, rings, slices);
    return b.Done();
}

MeshHandle Cylinder(float radius, float height, int slices) {
    Builder b;
    slices = std::max(3, slices);
    float h = height * 0.5f;
    // The wall has only a top and a bottom ring with horizontal normals. The caps below repeat the
    // rim with vertical normals, which keeps the edge hard.
    for (int ring = 0; ring < 2; ++ring) {
        float y = ring == 0 ? h : -h;
        for (int j = 0; j <= slices; ++j) {
            float phi = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
            Vec3 n{std::cos(phi), 0, std::sin(phi)};
            b.Vertex(n * radius + Vec3{0, y, 0}, n, {static_cast<float>(j) / static_cast<float>(slices), ring == 0 ? 1.0f : 0.0f});
        }
    }
    JoinRings(b, 0, 2, slices);
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap == 0 ? h : -h;
        Vec3 n{0, cap == 0 ? 1.0f : -1.0f, 0};
        std::uint32_t centre = b.Vertex({0, y, 0}, n, {0.5f, 0.5f});
        for (int j = 0; j < slices; ++j) {
            float a0 = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
            float a1 = 2.0f * mathf::kPi * static_cast<float>(j + 1) / static_cast<float>(slices);
            // The cap's texture coordinates trace a circle of radius 0.5 around (0.5, 0.5), so the
            // disc shows the round middle of the texture.
            std::uint32_t p0 = b.Vertex({std::cos(a0) * radius, y, std::sin(a0) * radius}, n, {std::cos(a0) * 0.5f + 0.5f, std::sin(a0) * 0.5f + 0.5f});
            std::uint32_t p1 = b.Vertex({std::cos(a1) * radius, y, std::sin(a1) * radius}, n, {std::cos(a1) * 0.5f + 0.5f, std::sin(a1) * 0.5f + 0.5f});
            b.Tri(centre, p0, p1);
        }
    }
    return b.Done();
}

MeshHandle Cone(float radius, float height, int slices) {
    Builder b;
    slices = std::max(3, slices);
    float h = height * 0.5f;
    // The upward part of the side's normal. The side runs inward by radius while it rises by
    // height, so (cos, radius / height, sin) is perpendicular to it; radius 0.5 and height 1 give
    // 0.5. The lower limit on the height avoids a division by zero.
    float slope = radius / std::fmax(height, 1e-6f);
    for (int j = 0; j < slices; ++j) {
        float a0 = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
        float a1 = 2.0f * mathf::kPi * static_cast<float>(j + 1) / static_cast<float>(slices);
        float am = (a0 + a1) * 0.5f;
        Vec3 n0 = Vec3{std::cos(a0), slope, std::sin(a0)}.Normalized();
        Vec3 n1 = Vec3{std::cos(a1), slope, std::sin(a1)}.Normalized();
        Vec3 nm = Vec3{std::cos(am), slope, std::sin(am)}.Normalized();
        // Each slice has its own tip vertex with the normal of the slice's middle angle, as a
        // single shared tip could hold only one direction for the whole side.
        std::uint32_t tip = b.Vertex({0, h, 0}, nm, {0.5f, 1});
        std::uint32_t p0 = b.Vertex({std::cos(a0) * radius, -h, std::sin(a0) * radius}, n0, {static_cast<float>(j) / static_cast<float>(slices), 0});
        std::uint32_t p1 = b.Vertex({std::cos(a1) * radius, -h, std::sin(a1) * radius}, n1, {static_cast<float>(j + 1) / static_cast<float>(slices), 0});
        b.Tri(tip, p0, p1);
    }
    Vec3 down{0, -1, 0};
    std::uint32_t centre = b.Vertex({0, -h, 0}, down, {0.5f, 0.5f});
    for (int j = 0; j < slices; ++j) {
        float a0 = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(slices);
        float a1 = 2.0f * mathf::kPi * static_cast<float>(j + 1) / static_cast<float>(slices);
        std::uint32_t p0 = b.Vertex({std::cos(a0) * radius, -h, std::sin(a0) * radius}, down, {0, 0});
        std::uint32_t p1 = b.Vertex({std::cos(a1) * radius, -h, std::sin(a1) * radius}, down, {0, 0});
        b.Tri(centre, p0, p1);
    }
    return b.Done();
}

MeshHandle Torus(float radius, float tube, int segments, int sides) {
    Builder b;
    segments = std::max(3, segments);
    sides = std::max(3, sides);
    for (int i = 0; i <= segments; ++i) {
        float u = 2.0f * mathf::kPi * static_cast<float>(i) / static_cast<float>(segments);
        for (int j = 0; j <= sides; ++j) {
            float v = 2.0f * mathf::kPi * static_cast<float>(j) / static_cast<float>(sides);
            Vec3 n{std::cos(v) * std::cos(u), std::sin(v), std::cos(v) * std::sin(u)};
            Vec3 p{(radius + tube * std::cos(v)) * std::cos(u), tube * std::sin(v), (radius + tube * std::cos(v)) * std::sin(u)};
            b.Vertex(p, n, {static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(j) / static_cast<float>(sides)});
        }
    }
    // Here the rings follow the large circle, so the number of sides takes the place of slices.
    JoinRings(b, 0, segments + 1, sides);
    return b.Done();
}

// A ramp that rises towards +x, with its right angle at B. The three long faces and the two
// triangular ends each have their own vertices.
MeshHandle Wedge(const Vec3& size) {
    Builder b;
    Vec3 h = size * 0.5f;
    // Cross-section (x, y): A bottom left, B bottom right, C top right.
    Vec3 A{-h.x, -h.y, 0}, B{h.x, -h.y, 0}, C{h.x, h.y, 0};
    Vec3 zf{0, 0, -h.z}, zb{0, 0, h.z};
    auto quad = [&](const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n) {
        std::uint32_t a = b.Vertex(p0, n, {0, 0}), c = b.Vertex(p1, n, {1, 0}), d = b.Vertex(p2, n, {1, 1}), e = b.Vertex(p3, n, {0, 1});
        b.Quad(a, c, d, e);
    };
    quad(A + zf, B + zf, B + zb, A + zb, {0, -1, 0});
    quad(B + zf, C + zf, C + zb, B + zb, {1, 0, 0});
    // The ramp rises along (size.x, size.y), and turning that by a quarter gives the normal up and
    // to the left: a size of 2 by 1 yields the direction (-1, 2).
    Vec3 slopeN = Vec3{-size.y, size.x, 0}.Normalized();
    quad(C + zf, A + zf, A + zb, C + zb, slopeN);
    for (int side = 0; side < 2; ++side) {
        Vec3 z = side == 0 ? zf : zb;
        Vec3 n{0, 0, side == 0 ? -1.0f : 1.0f};
        std::uint32_t a = b.Vertex(A + z, n, {0, 0}), c = b.Vertex(B + z, n, {1, 0}), d = b.Vertex(C + z, n, {1, 1});
        // Both ends list their corners in the same order, which suits only the +z end; Done turns
        // the other one round.
        b.Tri(a, c, d);
    }
    return b.Done();
}

// Lies in the xy plane and faces -z. Up to one segment gives four corners, more give an even grid,
// which leaves vertices inside the sheet that can be moved.
MeshHandle Quad(const Vec2& size, int segments) {
    Builder b;
    if (segments <= 1) {
        b.Face({0, 0, 0}, {0, size.y * 0.5f, 0}, {size.x * 0.5f, 0, 0});
        // Face() starts its texture corner on the u axis; turn the coordinates so
        // (0, 0) is the bottom left as seen from the camera.
        for (Vec2& uv : b.mesh->uvs) uv = {uv.y, uv.x};
        return b.Done();
    }
    // The cap limits the grid to 257 x 257 vertices.
    const int n = std::min(segments, 256);
    const Vec3 facing{0, 0, -1};
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(n), v = static_cast<float>(j) / static_cast<float>(n);
            b.Vertex({(u - 0.5f) * size.x, (v - 0.5f) * size.y, 0.0f}, facing, {u, v});
        }
    }
    auto at = [n](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
        // This corner order winds towards +z, against the normals, so Done swaps each triangle to
        // face -z.
        for (int i = 0; i < n; ++i) b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
    }
    return b.Done();
}

}  // namespace mesh_builder

}  // namespace wobble
