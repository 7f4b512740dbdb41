/*
 * Poses a copy of a rest mesh from a soft body's particles on each drawn pass. UpdateSkin finds
 * the body, has Bind fetch or compute the per-vertex particles, weights and offsets when mesh or
 * particle count has changed, then writes world-space positions and welded normals into the
 * deformed copy. Bindings are shared through a process-wide cache, while each bound renderer holds
 * its own deformed mesh and returns it to the binding's pool in Unbind. The scratch vectors are
 * shared too, so two skins must not be updated at the same time.
 */
#include "engine/render/skinned_mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/skin_binding_cache.h"
#include "engine/render/softbody_pose_history.h"
#include "engine/softbody/softbody_actor.h"

namespace wobble {

WOBBLE_COMPONENT(SkinnedMeshRenderer) {
    t.Field("material", &SkinnedMeshRenderer::sharedMaterial);
    t.Field("drawOutline", &SkinnedMeshRenderer::drawOutline);
    t.Field("seeThrough", &SkinnedMeshRenderer::seeThrough);
    t.Field("mesh", &SkinnedMeshRenderer::mesh);
    t.Field("actor", &SkinnedMeshRenderer::actor);
    t.Field("influences", &SkinnedMeshRenderer::influences);
}

// What a rest mesh's vertices follow on one body's rest shape.
struct SkinBinding {
    // The stride of `particle` and `weight`: influence j of vertex v sits at v * influences + j.
    int influences = 0;
    std::vector<int> particle;   // vertex * influences + j
    std::vector<float> weight;
    // Each vertex's weighted rest offset from its particles, body space: the
    // body's rotation turns it once per vertex, not once per influence.
    std::vector<Vec3> offset;
    // An entry is never above its own index, which lets the normals be finished in one forward
    // pass.
    std::vector<int> weld;       // first vertex at the same rest position
    DeformedMeshPool meshes;
};

namespace {

SkinBindingCache<SkinBinding>& Cache() {
    static auto* cache = new SkinBindingCache<SkinBinding>();
    return *cache;
}

// Scratch shared by every skin: skinning runs one renderer at a time.
std::vector<Vec3>& DrawnParticles() {
    static auto* v = new std::vector<Vec3>();
    return *v;
}
std::vector<Vec3>& NormalSums() {
    static auto* v = new std::vector<Vec3>();
    return *v;
}

// Picks each vertex's k nearest particles by rest distance. With fewer particles than k, the spare
// slots keep particle 0 at weight 0 and add nothing: k = 4 on a 3-particle body leaves one such
// slot per vertex. The caller must make sure there is at least one particle, or the weights would
// be divided by zero.
std::shared_ptr<SkinBinding> ComputeBinding(const Mesh& rest, const SoftBodyBlueprint& bp, int k) {
    auto b = std::make_shared<SkinBinding>();
    const int n = bp.particleCount();
    const int kk = std::min(k, n);
    const std::size_t verts = rest.positions.size();
    b->influences = k;
    b->particle.assign(verts * static_cast<std::size_t>(k), 0);
    b->weight.assign(verts * static_cast<std::size_t>(k), 0.0f);
    b->offset.assign(verts, Vec3{});
    std::vector<std::pair<float, int>> nearest(static_cast<std::size_t>(n));
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec3 p = rest.positions[v];
        for (int i = 0; i < n; ++i) {
            nearest[static_cast<std::size_t>(i)] = {(bp.particles[static_cast<std::size_t>(i)].restPosition - p).SqrMagnitude(), i};
        }
        // Only the first kk entries need ordering. Pairs compare by squared distance, then by
        // index, so equal distances pick the lower particle index.
        std::partial_sort(nearest.begin(), nearest.begin() + kk, nearest.end());
        float total = 0.0f;
        for (int j = 0; j < kk; ++j) {
            float d = std::sqrt(nearest[static_cast<std::size_t>(j)].first);
            // The added 0.02 keeps the weight finite for a vertex lying on a particle. Distances 0
            // and 0.08 give 2500 and 100, which normalise to about 0.96 and 0.04.
            float w = 1.0f / ((d + 0.02f) * (d + 0.02f));
            std::size_t slot = v * static_cast<std::size_t>(k) + static_cast<std::size_t>(j);
            b->particle[slot] = nearest[static_cast<std::size_t>(j)].second;
            b->weight[slot] = w;
            total += w;
        }
        Vec3 off{};
        for (int j = 0; j < kk; ++j) {
            std::size_t slot = v * static_cast<std::size_t>(k) + static_cast<std::size_t>(j);
            // Weights summing to one make the weighted particle positions plus this offset give
            // back the rest vertex when the body is at rest and unturned.
            b->weight[slot] /= total;
            off += (p - bp.particles[static_cast<std::size_t>(b->particle[slot])].restPosition) * b->weight[slot];
        }
        b->offset[v] = off;
    }
    // Seams: vertices at one rest position share a normal.
    b->weld.resize(verts);
    std::map<std::tuple<long, long, long>, int> first;
    for (std::size_t v = 0; v < verts; ++v) {
        const Vec3& p = rest.positions[v];
        // Rounding to steps of 0.0001 lets nearly equal positions share a key: 0.12341 and 0.12344
        // both become 1234. emplace leaves an existing entry alone, so the first vertex stays the
        // root.
        auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
        auto it = first.emplace(key, static_cast<int>(v)).first;
        b->weld[v] = it->second;
    }
    return b;
}

}  // namespace

// A copy binds afresh to whatever body it ends up on.
SkinnedMeshRenderer::SkinnedMeshRenderer(const SkinnedMeshRenderer& o)
    : RendererComponent(o), mesh(o.mesh), actor(o.actor), influences(o.influences) {}

SkinnedMeshRenderer::~SkinnedMeshRenderer() { Unbind(); }

// An unbound renderer falls back to the rest mesh, which may be null and then draws nothing.
const Mesh* SkinnedMeshRenderer::DrawMesh() const { return bound_ ? deformed_.get() : mesh.get(); }

void SkinnedMeshRenderer::PrepareDraw(std::uint64_t pass) {
    // A piece lying on this skin may already have asked for it in this pass. The stored number
    // starts at 0, so pass numbers need to start above that for the first one to skin.
    if (pass == preparedPass_) return;
    preparedPass_ = pass;
    UpdateSkin();
}

void SkinnedMeshRenderer::Unbind() {
    // The deformed mesh goes back to its binding for the next renderer of the
    // same mesh and body (the next stage shown, the level started again).
    if (binding_ && deformed_) binding_->meshes.Give(std::move(deformed_));
    // The pool belongs to the binding, so the mesh is handed back before binding_ is released.
    deformed_.reset();
    binding_.reset();
    bound_ = false;
}

// Fills in everything except bound_, which UpdateSkin sets from the result. Unbinding first puts
// the old deformed mesh in its pool, where Take can pick it up again if the binding turns out to
// be the same.
bool SkinnedMeshRenderer::Bind(const SoftBodyActor& body) {
    Unbind();
    const SoftBodyBlueprint& bp = body.blueprint();
    const int n = bp.particleCount();
    if (!mesh || n == 0) return false;
    const Mesh& rest = *mesh;
    const int k = std::clamp(influences, 1, 8);
    SkinBindingKey key;
    key.words.reserve(6 + 3 * static_cast<std::size_t>(n));
    // The key covers what ComputeBinding reads: uid and version stand for the mesh's vertices,
    // followed by the influence count and the rest position of each particle. An input added there
    // must be added here as well, or unlike skins would share a binding.
    key.Add(rest.uid());
    key.Add(rest.version());
    key.Add(k);
    key.Add(n);
    for (const BlueprintParticle& p : bp.particles) key.Add(p.restPosition);
    binding_ = Cache().Find(key);
    if (!binding_) {
        binding_ = ComputeBinding(rest, bp, k);
        // The cache and the renderer both hold the binding, so dropping the cache entry later
        // doesn't take it from a renderer still using it.
        Cache().Add(std::move(key), binding_);
    }
    // A reused mesh still has the pose it was last given; UpdateSkin overwrites it straight after
    // binding.
    deformed_ = binding_->meshes.Take(rest, rest.name + " (skinned)");
    boundRest_ = mesh.get();
    boundVersion_ = rest.version();
    boundParticles_ = n;
    return true;
}

void SkinnedMeshRenderer::UpdateSkin() {
    SoftBodyActor* body = actor.get();
    if (body == nullptr) {
        body = gameObject().GetComponentInParent<SoftBodyActor>();
        if (body == nullptr) body = gameObject().GetComponentInChildren<SoftBodyActor>(true);
        // Remembering the body found spares the hierarchy search on later frames.
        if (body != nullptr) actor = Ref<SoftBodyActor>(body);
    }
    // Unbinding here brings the rest mesh back until the body has a solver and particles.
    if (body == nullptr || body->solver() == nullptr || body->particleCount() == 0 || !mesh) {
        Unbind();
        return;
    }
    if (!bound_ || boundRest_ != mesh.get() || boundVersion_ != mesh->version() || boundParticles_ != body->particleCount()) {
        bound_ = Bind(*body);
        if (!bound_) return;
    }
    const SkinBinding& b = *binding_;
    Mesh& m = *deformed_;
    const int n = body->particleCount();
    std::vector<Vec3>& P = DrawnParticles();
    // The buffer only grows, so it may hold another body's positions past n. The binding's indices
    // stay below n because the check above matches the particle counts.
    if (P.size() < static_cast<std::size_t>(n)) P.resize(static_cast<std::size_t>(n));
    if (const SoftBodyPoseHistory* history = world().Get<SoftBodyPoseHistory>()) {
        history->DrawnParticles(*body, P.data());
    } else {
        for (int i = 0; i < n; ++i) P[static_cast<std::size_t>(i)] = body->ParticlePosition(i);
    }
    const Quat r = body->transform().drawnRotation();
    const std::size_t k = static_cast<std::size_t>(b.influences);
    const std::size_t verts = m.positions.size();
    const int* particle = b.particle.data();
    const float* weight = b.weight.data();
    for (std::size_t v = 0; v < verts; ++v) {
        // The turned offset is the starting value, and the weighted world positions are added to
        // it, so the result needs no object transform.
        Vec3 p = r * b.offset[v];
        for (std::size_t j = 0; j < k; ++j) {
            const float w = weight[v * k + j];
            const Vec3& q = P[static_cast<std::size_t>(particle[v * k + j])];
            p.x += q.x * w;
            p.y += q.y * w;
            p.z += q.z * w;
        }
        m.positions[v] = p;
    }
    // Smooth normals: area-weighted face normals, summed over welded vertices.
    std::vector<Vec3>& sum = NormalSums();
    // The sums accumulate, so old values must be cleared on every run.
    sum.assign(std::max(sum.size(), verts), Vec3{});
    const int* weld = b.weld.data();
    // Drops an incomplete last triangle: 7 indices give 6.
    const std::size_t tris = m.indices.size() - m.indices.size() % 3;
    for (std::size_t i = 0; i < tris; i += 3) {
        std::uint32_t a = m.indices[i], bb = m.indices[i + 1], c = m.indices[i + 2];
        // The cross product is twice the triangle's area long, so larger faces pull the normal
        // harder and a collapsed one adds nothing.
        Vec3 f = Vec3::Cross(m.positions[bb] - m.positions[a], m.positions[c] - m.positions[a]);
        sum[static_cast<std::size_t>(weld[a])] += f;
        sum[static_cast<std::size_t>(weld[bb])] += f;
        sum[static_cast<std::size_t>(weld[c])] += f;
    }
    // A welded vertex comes after the first one at its place, whose normal is
    // then already made: one square root per place, not per vertex.
    for (std::size_t v = 0; v < verts; ++v) {
        const std::size_t root = static_cast<std::size_t>(weld[v]);
        const Vec3 nrm = root == v ? sum[v].Normalized() : m.normals[root];
        m.normals[v] = nrm;
        m.outlineNormals[v] = nrm;
    }
    // Bounds are taken from the new positions, so this has to follow the skinning loop.
    m.RecalculateBounds();
    m.MarkChanged();
}

}  // namespace wobble
