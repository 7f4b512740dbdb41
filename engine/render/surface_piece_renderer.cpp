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
}

// Where each vertex of a piece lies on its surface's rest shape: a triangle
// of the surface (its three vertices) and the weights of its corners.
struct PieceBinding {
    std::vector<std::uint32_t> corner;  // 3 per vertex
    std::vector<Vec3> weight;           // barycentric, one per vertex
    Mat4 placement;                     // the piece in the surface's space when bound
    DeformedMeshPool meshes;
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

std::shared_ptr<PieceBinding> Press(const Mesh& piece, const Mesh& rest, const Mat4& placement) {
    auto b = std::make_shared<PieceBinding>();
    b->placement = placement;
    const std::size_t verts = piece.positions.size();
    b->corner.assign(verts * 3, 0);
    b->weight.assign(verts, Vec3{1, 0, 0});
    const Vec3 into = placement.MultiplyVector({0, 0, 1}).Normalized();
    const std::size_t tris = rest.indices.size() - rest.indices.size() % 3;
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec3 q = placement.MultiplyPoint(piece.positions[v]);
        // Along the piece's +z onto the nearest face that looks back at it...
        float best = INFINITY;
        for (std::size_t i = 0; i < tris; i += 3) {
            const Vec3& A = rest.positions[rest.indices[i]];
            const Vec3& B = rest.positions[rest.indices[i + 1]];
            const Vec3& C = rest.positions[rest.indices[i + 2]];
            Vec3 n = Vec3::Cross(B - A, C - A);
            float den = Vec3::Dot(n, into);
            if (!(den < 0.0f)) continue;
            float t = Vec3::Dot(A - q, n) / den;
            Vec3 w;
            if (std::fabs(t) >= best || !Barycentric(q + into * t, A, B, C, w)) continue;
            if (w.x < -1e-4f || w.y < -1e-4f || w.z < -1e-4f) continue;
            best = std::fabs(t);
            b->weight[v] = w;
            for (int k = 0; k < 3; ++k) b->corner[v * 3 + static_cast<std::size_t>(k)] = rest.indices[i + static_cast<std::size_t>(k)];
        }
        if (best < INFINITY) continue;
        // ...or, past the surface's edge, onto its nearest point.
        float nearest = INFINITY;
        for (std::size_t i = 0; i < tris; i += 3) {
            const Vec3& A = rest.positions[rest.indices[i]];
            const Vec3& B = rest.positions[rest.indices[i + 1]];
            const Vec3& C = rest.positions[rest.indices[i + 2]];
            Vec3 w = ClosestOnTriangle(q, A, B, C);
            float d = (A * w.x + B * w.y + C * w.z - q).SqrMagnitude();
            if (d >= nearest) continue;
            nearest = d;
            b->weight[v] = w;
            for (int k = 0; k < 3; ++k) b->corner[v * 3 + static_cast<std::size_t>(k)] = rest.indices[i + static_cast<std::size_t>(k)];
        }
    }
    return b;
}

}  // namespace

// A copy lies on the same surface until told otherwise; it binds afresh.
SurfacePieceRenderer::SurfacePieceRenderer(const SurfacePieceRenderer& o)
    : RendererComponent(o), mesh(o.mesh), surface(o.surface), lift(o.lift) {}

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
    if (bound_ && boundSurface_ == &rest && boundRest_ == mesh.get() && boundVersion_ == mesh->version() &&
        SameMatrix(binding_->placement, placement)) {
        return true;
    }
    Unbind();
    SkinBindingKey key;
    key.words.reserve(24);
    key.Add(mesh->uid());
    key.Add(mesh->version());
    key.Add(rest.uid());
    key.Add(rest.version());
    for (const auto& col : placement.m) {
        for (float v : col) key.Add(v);
    }
    binding_ = Cache().Find(key);
    if (!binding_) {
        binding_ = Press(*mesh, rest, placement);
        Cache().Add(std::move(key), binding_);
    }
    deformed_ = binding_->meshes.Take(*mesh, mesh->name + " (on a surface)");
    boundSurface_ = &rest;
    boundRest_ = mesh.get();
    boundVersion_ = mesh->version();
    bound_ = true;
    return true;
}

void SurfacePieceRenderer::Lay(const Mesh& skin) {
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

}  // namespace wobble
