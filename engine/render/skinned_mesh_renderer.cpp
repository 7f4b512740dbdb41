#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/softbody/softbody_actor.h"

namespace wobble {

WOBBLE_COMPONENT(SkinnedMeshRenderer) {
    t.Field("material", &SkinnedMeshRenderer::sharedMaterial);
    t.Field("drawOutline", &SkinnedMeshRenderer::drawOutline);
    t.Field("mesh", &SkinnedMeshRenderer::mesh);
    t.Field("actor", &SkinnedMeshRenderer::actor);
    t.Field("influences", &SkinnedMeshRenderer::influences);
}

// A copy binds afresh to whatever body it ends up on.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : RendererComponent(o), mesh(o.mesh), actor(o.actor), influences(o.influences) {}

const Mesh* SkinnedMeshRenderer::DrawMesh() const { return bound_ ? deformed_.get() : mesh.get(); }

void SkinnedMeshRenderer::OnLateUpdate() { UpdateSkin(); }

bool SkinnedMeshRenderer::Bind(const SoftBodyActor& body) {
    const SoftBodyBlueprint& bp = body.blueprint();
    const int n = bp.particleCount();
    if (!mesh || n == 0) return false;
    const Mesh& rest = *mesh;
    const int k = std::clamp(influences, 1, 8);
    const int kk = std::min(k, n);
    const std::size_t verts = rest.positions.size();
    particle_.assign(verts * static_cast<std::size_t>(k), 0);
    weight_.assign(verts * static_cast<std::size_t>(k), 0.0f);
    offset_.assign(verts * static_cast<std::size_t>(k), Vec3{});
    std::vector<std::pair<float, int>> nearest(static_cast<std::size_t>(n));
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec3 p = rest.positions[v];
        for (int i = 0; i < n; ++i) {
            nearest[static_cast<std::size_t>(i)] = {(bp.particles[static_cast<std::size_t>(i)].restPosition - p).SqrMagnitude(), i};
        }
        std::partial_sort(nearest.begin(), nearest.begin() + kk, nearest.end());
        float total = 0.0f;
        for (int j = 0; j < kk; ++j) {
            float d = std::sqrt(nearest[static_cast<std::size_t>(j)].first);
            float w = 1.0f / ((d + 0.02f) * (d + 0.02f));
            std::size_t slot = v * static_cast<std::size_t>(k) + static_cast<std::size_t>(j);
            int pi = nearest[static_cast<std::size_t>(j)].second;
            particle_[slot] = pi;
            weight_[slot] = w;
            offset_[slot] = p - bp.particles[static_cast<std::size_t>(pi)].restPosition;
            total += w;
        }
        for (int j = 0; j < kk; ++j) weight_[v * static_cast<std::size_t>(k) + static_cast<std::size_t>(j)] /= total;
    }
    // Seams: vertices at one rest position share a normal.
    weld_.resize(verts);
    std::map<std::tuple<long, long, long>, int> first;
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec3& p = rest.positions[v];
        auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        auto it = first.emplace(key, static_cast<int>(v)).first;
        weld_[v] = it->second;
    }
    normalSum_.assign(verts, Vec3{});
    deformed_ = std::make_shared<Mesh>(rest);
    deformed_->dynamic = true;
    deformed_->name = rest.name + " (skinned)";
    boundRest_ = mesh.get();
    boundParticles_ = n;
    return true;
}

void SkinnedMeshRenderer::UpdateSkin() {
    SoftBodyActor* body = actor.get();
    if (body == nullptr) {
        body = gameObject().GetComponentInParent<SoftBodyActor>();
        if (body == nullptr) body = gameObject().GetComponentInChildren<SoftBodyActor>(true);
        if (body != nullptr) actor = Ref<SoftBodyActor>(body);
    }
    if (body == nullptr || body->solver() == nullptr || body->particleCount() == 0 || !mesh) {
        bound_ = false;
        return;
    }
    if (!bound_ || boundRest_ != mesh.get() || boundParticles_ != body->particleCount()) {
        bound_ = Bind(*body);
        if (!bound_) return;
    }
    Mesh& m = *deformed_;
    const int k = std::clamp(influences, 1, 8);
    const Quat r = body->transform().rotation();
    const std::size_t verts = m.positions.size();
    for (std::size_t v = 0; v < verts; ++v) {
        Vec3 p{};
        for (int j = 0; j < k; ++j) {
            std::size_t slot = v * static_cast<std::size_t>(k) + static_cast<std::size_t>(j);
            float w = weight_[slot];
            if (w <= 0.0f) continue;
            p += (body->ParticlePosition(particle_[slot]) + r * offset_[slot]) * w;
        }
        m.positions[v] = p;
    }
    // Smooth normals: area-weighted face normals, summed over welded vertices.
    std::fill(normalSum_.begin(), normalSum_.end(), Vec3{});
    const std::size_t tris = m.indices.size() - m.indices.size() % 3;
    for (std::size_t i = 0; i < tris; i += 3) {
        std::uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        Vec3 f = Vec3::Cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        normalSum_[static_cast<std::size_t>(weld_[a])] += f;
        normalSum_[static_cast<std::size_t>(weld_[b])] += f;
        normalSum_[static_cast<std::size_t>(weld_[c])] += f;
    }
    for (std::size_t v = 0; v < verts; ++v) {
        Vec3 n = normalSum_[static_cast<std::size_t>(weld_[v])].Normalized();
        m.normals[v] = n;
        m.outlineNormals[v] = n;
    }
    m.RecalculateBounds();
    m.MarkChanged();
}

}  // namespace wobble
