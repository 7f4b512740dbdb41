#include "engine/render/surface_piece_renderer.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/math/mat4.h"
#include "engine/render/skin_binding_cache.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/core/fields/component_registry.h"

namespace wobble {

WOBBLE_COMPONENT(SurfacePieceRenderer) {
    t.Field("material", &SurfacePieceRenderer::sharedMaterial);
    t.Field("drawOutline", &SurfacePieceRenderer::drawOutline);
    t.Field("mesh", &SurfacePieceRenderer::mesh);
    t.Field("surface", &SurfacePieceRenderer::surface);
    t.Field("lift", &SurfacePieceRenderer::lift);
    t.Field("keepShape", &SurfacePieceRenderer::keepShape);
}

// A triangle of the rest skin seen from above a shape-keeping piece: its
// corners, and its barycentric weights as linear functions of the offsets
// (a, b) along the piece's rest tangent plane: weight k = w[k][0] a + w[k][1] b + w[k][2].
struct SkinFacet {
    std::uint32_t corner[3] = {0, 0, 0};
    float w[3][3] = {};
};

// Where each vertex of a piece lies on its surface's rest shape.
struct PieceBinding {
    // A plain piece: per vertex a triangle of the surface (its three
    // vertices) and the weights of its corners.
    std::vector<std::uint32_t> corner;  // 3 per vertex
    std::vector<Vec3> weight;           // barycentric, one per vertex
    Mat4 placement;                     // the piece in the surface's space when bound
    Mat4 anchorPlacement;               // the object it keeps its shape around, likewise
    DeformedMeshPool meshes;

    // A piece that keeps its shape: the point of the rest skin it is anchored
    // at, the skin's rest frame there (tangents t0, b0 and normal n0, surface
    // space), and per vertex its offset along that frame from the anchor, its
    // height above the skin and its normal in the frame.
    bool keepsShape = false;
    std::uint32_t anchorCorner[3] = {0, 0, 0};
    Vec3 anchorWeight{1, 0, 0};
    Vec3 t0{1, 0, 0}, b0{0, 1, 0}, n0{0, 0, -1};
    std::vector<Vec2> along;
    std::vector<float> height;
    std::vector<Vec3> frameNormal;
    // The skin's vertices around the anchor, whose motion tells how the skin
    // there has turned and grown: their rest offsets, weights, weighted mean
    // offset and the inverse of their weighted spread (xx, xy, yy).
    std::vector<std::uint32_t> patch;
    std::vector<Vec2> patchAt;
    std::vector<float> patchWeight;
    Vec2 patchMean{};
    float patchInverse[3] = {0, 0, 0};
    // A grid of gridSide x gridSide nodes over the tangent plane, half-width
    // gridHalf around the anchor: each names the facet of the rest skin under it.
    std::vector<SkinFacet> facets;
    std::vector<std::uint16_t> node;
    int gridSide = 0;
    float gridHalf = 0.0f;
};

namespace {

SkinBindingCache<PieceBinding>& Cache() {
    static auto* cache = new SkinBindingCache<PieceBinding>();
    return *cache;
}

// The product of the local poses from just below `top` down to `t` (the
// whole way to the world when top is null).
Mat4 PoseBelow(const Transform& t, const Transform* top) {
    Mat4 m = Mat4::TRS(t.localPosition(), t.localRotation(), t.localScale());
    for (const Transform* p = t.parent(); p != nullptr && p != top; p = p->parent()) {
        m = Mat4::TRS(p->localPosition(), p->localRotation(), p->localScale()) * m;
    }
    return m;
}

// The piece's pose in the surface object's space, from the local poses below
// their nearest common parent only: what animates that parent (the jelly's
// bob and lean) moves both alike and must not count as the piece moving.
Mat4 Placement(const Transform& piece, const Transform& surface) {
    const Transform* common = surface.parent();
    while (common != nullptr && !piece.IsChildOf(common)) common = common->parent();
    return PoseBelow(surface, common).Inverse() * PoseBelow(piece, common);
}

bool SameMatrix(const Mat4& a, const Mat4& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Barycentric weights of p in triangle (a, b, c); false when degenerate.
bool Barycentric(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c, Vec3& out) {
    Vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = Vec3::Dot(v0, v0), d01 = Vec3::Dot(v0, v1), d11 = Vec3::Dot(v1, v1);
    float d20 = Vec3::Dot(v2, v0), d21 = Vec3::Dot(v2, v1);
    float den = d00 * d11 - d01 * d01;
    if (!(std::fabs(den) > 1e-20f)) return false;
    float v = (d11 * d20 - d01 * d21) / den;
    float w = (d00 * d21 - d01 * d20) / den;
    out = {1.0f - v - w, v, w};
    return true;
}

// The closest point of triangle (a, b, c) to p, as barycentric weights.
Vec3 ClosestOnTriangle(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 w;
    if (Barycentric(p, a, b, c, w) && w.x >= 0.0f && w.y >= 0.0f && w.z >= 0.0f) return w;
    // Outside: the nearest point of the three edges.
    auto onEdge = [&](const Vec3& s, const Vec3& e, float& t) {
        Vec3 d = e - s;
        float len = d.SqrMagnitude();
        t = len > 0.0f ? std::fmin(1.0f, std::fmax(0.0f, Vec3::Dot(p - s, d) / len)) : 0.0f;
        return (s + d * t - p).SqrMagnitude();
    };
    float tab, tbc, tca;
    float dab = onEdge(a, b, tab), dbc = onEdge(b, c, tbc), dca = onEdge(c, a, tca);
    if (dab <= dbc && dab <= dca) return {1.0f - tab, tab, 0.0f};
    if (dbc <= dca) return {0.0f, 1.0f - tbc, tbc};
    return {tca, 0.0f, 1.0f - tca};
}


// The object a piece keeps its shape around: the topmost of itself and its
// parents that carries a piece on the same surface (an eye for its shine).
const Transform& ShapeAnchor(const SurfacePieceRenderer& piece) {
    const Transform* anchor = &piece.transform();
    for (const Transform* p = anchor->parent(); p != nullptr; p = p->parent()) {
        bool carries = false;
        // Asked on every drawn frame: walk the components, build no list.
        p->gameObject().ForEachComponent<SurfacePieceRenderer>([&](const SurfacePieceRenderer* other) {
            carries = carries || (other->keepShape && other->surface.get() == piece.surface.get());
        });
        if (!carries) break;
        anchor = p;
    }
    return *anchor;
}

Vec3 Corner(const Mesh& m, std::size_t triangle, int k) { return m.positions[m.indices[triangle + static_cast<std::size_t>(k)]]; }

// Where the line through `from` along `dir` meets the nearest face of `rest`
// that looks back along it, as that face's first index and weights; failing
// that, the nearest point of the whole surface.
void LandOn(const Mesh& rest, const Vec3& from, const Vec3& dir, std::size_t& triangle, Vec3& weight) {
    const std::size_t tris = rest.indices.size() - rest.indices.size() % 3;
    float best = INFINITY;
    for (std::size_t i = 0; i < tris; i += 3) {
        const Vec3 A = Corner(rest, i, 0), B = Corner(rest, i, 1), C = Corner(rest, i, 2);
        Vec3 n = Vec3::Cross(B - A, C - A);
        float den = Vec3::Dot(n, dir);
        if (!(den < 0.0f)) continue;
        float t = Vec3::Dot(A - from, n) / den;
        Vec3 w;
        if (std::fabs(t) >= best || !Barycentric(from + dir * t, A, B, C, w)) continue;
        if (w.x < -1e-4f || w.y < -1e-4f || w.z < -1e-4f) continue;
        best = std::fabs(t);
        triangle = i;
        weight = w;
    }
    if (best < INFINITY) return;
    float nearest = INFINITY;
    for (std::size_t i = 0; i < tris; i += 3) {
        const Vec3 A = Corner(rest, i, 0), B = Corner(rest, i, 1), C = Corner(rest, i, 2);
        Vec3 w = ClosestOnTriangle(from, A, B, C);
        float d = (A * w.x + B * w.y + C * w.z - from).SqrMagnitude();
        if (d >= nearest) continue;
        nearest = d;
        triangle = i;
        weight = w;
    }
}

Vec3 FacetWeights(const SkinFacet& f, float a, float b) {
    return {f.w[0][0] * a + f.w[0][1] * b + f.w[0][2], f.w[1][0] * a + f.w[1][1] * b + f.w[1][2],
            f.w[2][0] * a + f.w[2][1] * b + f.w[2][2]};
}

float Smallest(const Vec3& w) { return std::fmin(w.x, std::fmin(w.y, w.z)); }

// The facet under the offset (a, b) and its weights: of the facets named by
// the nearest grid node and its four neighbours, the one the point lies in
// (or lies nearest to being in).
const SkinFacet& FacetUnder(const PieceBinding& b, float a, float bb, Vec3& weight) {
    const float cell = 2.0f * b.gridHalf / static_cast<float>(b.gridSide - 1);
    auto index = [&](float v) {
        float f = std::round((v + b.gridHalf) / cell);
        return static_cast<int>(std::fmin(std::fmax(f, 0.0f), static_cast<float>(b.gridSide - 1)));
    };
    const int i = index(a), j = index(bb);
    const SkinFacet* best = nullptr;
    float bestMin = -INFINITY;
    const int di[5] = {0, 1, -1, 0, 0}, dj[5] = {0, 0, 0, 1, -1};
    for (int k = 0; k < 5; ++k) {
        const int ii = i + di[k], jj = j + dj[k];
        if (ii < 0 || jj < 0 || ii >= b.gridSide || jj >= b.gridSide) continue;
        const SkinFacet& f = b.facets[b.node[static_cast<std::size_t>(jj * b.gridSide + ii)]];
        Vec3 w = FacetWeights(f, a, bb);
        float m = Smallest(w);
        if (m > bestMin) {
            bestMin = m;
            best = &f;
            weight = w;
        }
        if (m >= 0.0f) break;
    }
    return *best;
}

// Binds a piece that keeps its shape; false when the skin offers nothing to
// stand on there (the caller then binds it as a plain piece).
bool PressKeepingShape(PieceBinding& b, const Mesh& piece, const Mesh& rest, const Mat4& placement, const Mat4& anchorPlacement) {
    const std::size_t tris = rest.indices.size() - rest.indices.size() % 3;
    if (tris == 0 || rest.normals.size() != rest.positions.size()) return false;
    // The anchor: the anchor object's origin pressed onto the skin along its +z.
    const Vec3 origin = anchorPlacement.MultiplyPoint({0, 0, 0});
    const Vec3 into = anchorPlacement.MultiplyVector({0, 0, 1}).Normalized();
    if (into.SqrMagnitude() == 0.0f) return false;
    std::size_t at = 0;
    Vec3 w{1, 0, 0};
    LandOn(rest, origin, into, at, w);
    for (int k = 0; k < 3; ++k) b.anchorCorner[k] = rest.indices[at + static_cast<std::size_t>(k)];
    b.anchorWeight = w;
    const Vec3 A = Corner(rest, at, 0) * w.x + Corner(rest, at, 1) * w.y + Corner(rest, at, 2) * w.z;
    Vec3 n0 = (rest.normals[b.anchorCorner[0]] * w.x + rest.normals[b.anchorCorner[1]] * w.y +
               rest.normals[b.anchorCorner[2]] * w.z).Normalized();
    if (n0.SqrMagnitude() == 0.0f) n0 = into * -1.0f;
    Vec3 x = anchorPlacement.MultiplyVector({1, 0, 0});
    Vec3 t0 = (x - n0 * Vec3::Dot(x, n0)).Normalized();
    if (t0.SqrMagnitude() == 0.0f) t0 = Vec3::Cross(n0, std::fabs(n0.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}).Normalized();
    const Vec3 b0 = Vec3::Cross(n0, t0);
    b.t0 = t0;
    b.b0 = b0;
    b.n0 = n0;
    auto along = [&](const Vec3& p) { return Vec2{Vec3::Dot(p - A, t0), Vec3::Dot(p - A, b0)}; };

    // The piece's vertices along the frame; how far the piece reaches.
    const std::size_t verts = piece.positions.size();
    b.along.resize(verts);
    float reach = 0.0f;
    for (std::size_t v = 0; v < verts; ++v) {
        b.along[v] = along(placement.MultiplyPoint(piece.positions[v]));
        reach = std::fmax(reach, b.along[v].Magnitude());
    }
    // The grid reaches well past the piece: a skin squashed one way is read
    // further out the other way.
    b.gridHalf = std::fmax(2.5f * reach, 0.02f);
    b.gridSide = 25;

    // The facets of the skin's side that faces the piece, near enough to lie under the grid.
    const float nearEnough = 1.5f * b.gridHalf;
    for (std::size_t i = 0; i < tris; i += 3) {
        const Vec3 P0 = Corner(rest, i, 0), P1 = Corner(rest, i, 1), P2 = Corner(rest, i, 2);
        if (!(Vec3::Dot(Vec3::Cross(P1 - P0, P2 - P0), n0) > 0.0f)) continue;
        Vec3 cw = ClosestOnTriangle(A, P0, P1, P2);
        if ((P0 * cw.x + P1 * cw.y + P2 * cw.z - A).Magnitude() > nearEnough) continue;
        const Vec2 q0 = along(P0), q1 = along(P1), q2 = along(P2);
        const float den = (q1.x - q0.x) * (q2.y - q0.y) - (q2.x - q0.x) * (q1.y - q0.y);
        if (!(std::fabs(den) > 1e-12f)) continue;
        SkinFacet f;
        for (int k = 0; k < 3; ++k) f.corner[k] = rest.indices[i + static_cast<std::size_t>(k)];
        // Weights of corners 1 and 2 from Cramer's rule, corner 0 takes the rest.
        f.w[1][0] = (q2.y - q0.y) / den;
        f.w[1][1] = -(q2.x - q0.x) / den;
        f.w[1][2] = -(f.w[1][0] * q0.x + f.w[1][1] * q0.y);
        f.w[2][0] = -(q1.y - q0.y) / den;
        f.w[2][1] = (q1.x - q0.x) / den;
        f.w[2][2] = -(f.w[2][0] * q0.x + f.w[2][1] * q0.y);
        for (int c = 0; c < 3; ++c) f.w[0][c] = (c == 2 ? 1.0f : 0.0f) - f.w[1][c] - f.w[2][c];
        b.facets.push_back(f);
    }
    if (b.facets.empty() || b.facets.size() > 65535) return false;
    const int side = b.gridSide;
    const float cell = 2.0f * b.gridHalf / static_cast<float>(side - 1);
    b.node.assign(static_cast<std::size_t>(side * side), 0);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const float a = -b.gridHalf + cell * static_cast<float>(i), bb = -b.gridHalf + cell * static_cast<float>(j);
            float bestMin = -INFINITY;
            for (std::size_t f = 0; f < b.facets.size(); ++f) {
                float m = Smallest(FacetWeights(b.facets[f], a, bb));
                if (m > bestMin) {
                    bestMin = m;
                    b.node[static_cast<std::size_t>(j * side + i)] = static_cast<std::uint16_t>(f);
                }
            }
        }
    }

    // Heights above the skin (what lies inside it is laid on it) and normals in the frame.
    const Mat4 inv = placement.Inverse();
    b.height.resize(verts);
    b.frameNormal.resize(verts);
    for (std::size_t v = 0; v < verts; ++v) {
        Vec3 fw;
        const SkinFacet& f = FacetUnder(b, b.along[v].x, b.along[v].y, fw);
        const Vec3 S = rest.positions[f.corner[0]] * fw.x + rest.positions[f.corner[1]] * fw.y + rest.positions[f.corner[2]] * fw.z;
        b.height[v] = std::fmax(0.0f, Vec3::Dot(placement.MultiplyPoint(piece.positions[v]) - S, n0));
        Vec3 n = v < piece.normals.size() ? piece.normals[v] : Vec3{0, 0, -1};
        // Normals go through the inverse transpose, so a scaled sphere shades as the ellipsoid it is.
        Vec3 m{inv.m[0][0] * n.x + inv.m[0][1] * n.y + inv.m[0][2] * n.z, inv.m[1][0] * n.x + inv.m[1][1] * n.y + inv.m[1][2] * n.z,
               inv.m[2][0] * n.x + inv.m[2][1] * n.y + inv.m[2][2] * n.z};
        m = m.Normalized();
        b.frameNormal[v] = {Vec3::Dot(m, t0), Vec3::Dot(m, b0), Vec3::Dot(m, n0)};
    }

    // The patch of skin that says how the skin under the piece moves: the
    // vertices facing the piece's way within a radius that takes in enough of them.
    float radius = std::fmax(1.5f * reach, 0.02f);
    for (int attempt = 0; attempt < 8; ++attempt, radius *= 1.5f) {
        b.patch.clear();
        b.patchAt.clear();
        b.patchWeight.clear();
        float total = 0.0f, xx = 0.0f, xy = 0.0f, yy = 0.0f;
        Vec2 mean{};
        for (std::size_t v = 0; v < rest.positions.size(); ++v) {
            const float d = (rest.positions[v] - A).Magnitude();
            if (d >= radius || Vec3::Dot(rest.normals[v], n0) < 0.3f) continue;
            const float k = 1.0f - (d / radius) * (d / radius);
            b.patch.push_back(static_cast<std::uint32_t>(v));
            b.patchAt.push_back(along(rest.positions[v]));
            b.patchWeight.push_back(k * k);
            total += k * k;
            mean += b.patchAt.back() * (k * k);
        }
        if (b.patch.size() < 6 || !(total > 0.0f)) continue;
        mean = mean / total;
        for (std::size_t i = 0; i < b.patch.size(); ++i) {
            const Vec2 r = b.patchAt[i] - mean;
            xx += b.patchWeight[i] * r.x * r.x;
            xy += b.patchWeight[i] * r.x * r.y;
            yy += b.patchWeight[i] * r.y * r.y;
        }
        const float det = xx * yy - xy * xy;
        // A patch spread along one line only cannot tell a turn from a stretch.
        if (!(det > 1e-3f * (xx + yy) * (xx + yy))) continue;
        b.patchMean = mean;
        b.patchInverse[0] = yy / det;
        b.patchInverse[1] = -xy / det;
        b.patchInverse[2] = xx / det;
        b.keepsShape = true;
        return true;
    }
    return false;
}

std::shared_ptr<PieceBinding> Press(const Mesh& piece, const Mesh& rest, const Mat4& placement, const Mat4& anchorPlacement,
                                    bool keepShape) {
    auto b = std::make_shared<PieceBinding>();
    b->placement = placement;
    b->anchorPlacement = anchorPlacement;
    if (keepShape && PressKeepingShape(*b, piece, rest, placement, anchorPlacement)) return b;
    const std::size_t verts = piece.positions.size();
    b->corner.assign(verts * 3, 0);
    b->weight.assign(verts, Vec3{1, 0, 0});
    const Vec3 into = placement.MultiplyVector({0, 0, 1}).Normalized();
    for (std::size_t v = 0; v < verts; ++v) {
        std::size_t at = 0;
        LandOn(rest, placement.MultiplyPoint(piece.positions[v]), into, at, b->weight[v]);
        for (std::size_t k = 0; k < 3; ++k) b->corner[v * 3 + k] = rest.indices[at + k];
    }
    return b;
}

}  // namespace

// A copy lies on the same surface until told otherwise; it binds afresh.
SurfacePieceRenderer::SurfacePieceRenderer(const SurfacePieceRenderer& o)
    : RendererComponent(o), mesh(o.mesh), surface(o.surface), lift(o.lift), keepShape(o.keepShape) {}

SurfacePieceRenderer::~SurfacePieceRenderer() { Unbind(); }

const Mesh* SurfacePieceRenderer::DrawMesh() const { return bound_ ? deformed_.get() : mesh.get(); }

void SurfacePieceRenderer::PrepareDraw(std::uint64_t pass) {
    if (pass == preparedPass_) return;
    preparedPass_ = pass;
    SkinnedMeshRenderer* on = surface.get();
    if (on != nullptr) on->PrepareDraw(pass);  // the skin first, once in this pass
    if (on == nullptr || !on->bound() || !mesh) {
        Unbind();
        return;
    }
    if (!Bind(*on)) return;
    Lay(*on->deformedMesh());
}

void SurfacePieceRenderer::UpdatePiece() {
    SkinnedMeshRenderer* on = surface.get();
    if (on != nullptr) on->UpdateSkin();
    if (on == nullptr || !on->bound() || !mesh) {
        Unbind();
        return;
    }
    if (!Bind(*on)) return;
    Lay(*on->deformedMesh());
}

void SurfacePieceRenderer::Unbind() {
    if (binding_ && deformed_) binding_->meshes.Give(std::move(deformed_));
    deformed_.reset();
    binding_.reset();
    bound_ = false;
}

bool SurfacePieceRenderer::Bind(const SkinnedMeshRenderer& on) {
    const Mesh& rest = *on.mesh;
    const Mat4 placement = Placement(transform(), on.transform());
    const Mat4 anchorPlacement = keepShape ? Placement(ShapeAnchor(*this), on.transform()) : placement;
    if (bound_ && boundSurface_ == &rest && boundRest_ == mesh.get() && boundVersion_ == mesh->version() &&
        boundKeepShape_ == keepShape && SameMatrix(binding_->placement, placement) &&
        SameMatrix(binding_->anchorPlacement, anchorPlacement)) {
        return true;
    }
    Unbind();
    SkinBindingKey key;
    key.words.reserve(42);
    key.Add(mesh->uid());
    key.Add(mesh->version());
    key.Add(rest.uid());
    key.Add(rest.version());
    key.Add(keepShape ? 1 : 0);
    for (const Mat4* m : {&placement, &anchorPlacement}) {
        for (const auto& col : m->m) {
            for (float v : col) key.Add(v);
        }
    }
    binding_ = Cache().Find(key);
    if (!binding_) {
        binding_ = Press(*mesh, rest, placement, anchorPlacement, keepShape);
        Cache().Add(std::move(key), binding_);
    }
    deformed_ = binding_->meshes.Take(*mesh, mesh->name + " (on a surface)");
    boundSurface_ = &rest;
    boundRest_ = mesh.get();
    boundVersion_ = mesh->version();
    boundKeepShape_ = keepShape;
    bound_ = true;
    return true;
}

void SurfacePieceRenderer::Lay(const Mesh& skin) {
    if (binding_->keepsShape) {
        LayKeepingShape(skin);
        return;
    }
    const PieceBinding& b = *binding_;
    Mesh& m = *deformed_;
    const std::size_t verts = m.positions.size();
    const std::size_t skinVerts = skin.positions.size();
    for (std::size_t v = 0; v < verts; ++v) {
        const std::uint32_t a = b.corner[v * 3], c1 = b.corner[v * 3 + 1], c2 = b.corner[v * 3 + 2];
        if (a >= skinVerts || c1 >= skinVerts || c2 >= skinVerts) continue;
        const Vec3& w = b.weight[v];
        Vec3 p = skin.positions[a] * w.x + skin.positions[c1] * w.y + skin.positions[c2] * w.z;
        Vec3 n = (skin.normals[a] * w.x + skin.normals[c1] * w.y + skin.normals[c2] * w.z).Normalized();
        m.positions[v] = p + n * lift;
        m.normals[v] = n;
        m.outlineNormals[v] = n;
    }
    m.RecalculateBounds();
    m.MarkChanged();
}

// How the skin around the anchor has moved since rest, from its patch: the
// best linear map of the patch's rest offsets onto where those vertices are
// now. Its turn and its growth (the square root of how much it scales areas)
// carry the piece; how it squashes one way and stretches the other does not,
// so an eye stays round. Each vertex then stands on the skin under the place
// the turned and grown piece puts it, at its own height above the skin.
void SurfacePieceRenderer::LayKeepingShape(const Mesh& skin) {
    const PieceBinding& b = *binding_;
    Mesh& m = *deformed_;
    const std::size_t skinVerts = skin.positions.size();
    for (std::uint32_t c : b.anchorCorner) {
        if (c >= skinVerts) return;
    }
    for (std::uint32_t c : b.patch) {
        if (c >= skinVerts) return;
    }
    const Vec3& aw = b.anchorWeight;
    const Vec3 anchorNormal = (skin.normals[b.anchorCorner[0]] * aw.x + skin.normals[b.anchorCorner[1]] * aw.y +
                               skin.normals[b.anchorCorner[2]] * aw.z).Normalized();
    // The patch's fit: centre, then the images j1, j2 of the rest tangents.
    Vec3 centre{};
    float total = 0.0f;
    for (std::size_t i = 0; i < b.patch.size(); ++i) {
        centre += skin.positions[b.patch[i]] * b.patchWeight[i];
        total += b.patchWeight[i];
    }
    centre = centre / total;
    Vec3 g1{}, g2{};
    for (std::size_t i = 0; i < b.patch.size(); ++i) {
        const Vec3 d = (skin.positions[b.patch[i]] - centre) * b.patchWeight[i];
        const Vec2 r = b.patchAt[i] - b.patchMean;
        g1 += d * r.x;
        g2 += d * r.y;
    }
    const Vec3 j1 = g1 * b.patchInverse[0] + g2 * b.patchInverse[1];
    const Vec3 j2 = g1 * b.patchInverse[1] + g2 * b.patchInverse[2];
    Vec3 n = Vec3::Cross(j1, j2).Normalized();
    if (n.SqrMagnitude() == 0.0f || Vec3::Dot(n, anchorNormal) <= 0.0f) n = anchorNormal;
    if (n.SqrMagnitude() == 0.0f) return;
    Vec3 e1 = (j1 - n * Vec3::Dot(j1, n)).Normalized();
    if (e1.SqrMagnitude() == 0.0f) e1 = Vec3::Cross(n, std::fabs(n.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}).Normalized();
    const Vec3 e2 = Vec3::Cross(n, e1);
    // The skin's map in that frame, [[ma, mb], [mc, md]], and its turn and growth.
    const float ma = Vec3::Dot(j1, e1), mb = Vec3::Dot(j2, e1), mc = Vec3::Dot(j1, e2), md = Vec3::Dot(j2, e2);
    float det = ma * md - mb * mc;
    float grow = std::sqrt(std::fabs(det));
    if (!(grow > 1e-4f) || !std::isfinite(grow)) return;
    const float turn = std::atan2(mc - mb, ma + md);
    const float cs = std::cos(turn), sn = std::sin(turn);
    const Vec3 E1 = e1 * cs + e2 * sn, E2 = e2 * cs - e1 * sn;
    const float ia = md / det, ib = -mb / det, ic = -mc / det, id = ma / det;
    const std::size_t verts = m.positions.size();
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec2 r = b.along[v];
        // Where the turned, grown piece puts this vertex, and the rest-skin
        // offset that the skin has carried there.
        const float gx = grow * (cs * r.x - sn * r.y), gy = grow * (sn * r.x + cs * r.y);
        const float pa = ia * gx + ib * gy, pb = ic * gx + id * gy;
        Vec3 w;
        const SkinFacet& f = FacetUnder(b, pa, pb, w);
        if (f.corner[0] >= skinVerts || f.corner[1] >= skinVerts || f.corner[2] >= skinVerts) continue;
        const Vec3 on = skin.positions[f.corner[0]] * w.x + skin.positions[f.corner[1]] * w.y + skin.positions[f.corner[2]] * w.z;
        m.positions[v] = on + n * (grow * b.height[v] + lift);
        const Vec3& fn = b.frameNormal[v];
        const Vec3 nv = (E1 * fn.x + E2 * fn.y + n * fn.z).Normalized();
        m.normals[v] = nv;
        m.outlineNormals[v] = nv;
    }
    m.RecalculateBounds();
    m.MarkChanged();
}

}  // namespace wobble
