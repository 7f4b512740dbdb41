/*
 * Flattens the world's object tree into the lists one frame draws from. Gather empties the lists,
 * lets a Gatherer walk each root and append to them, then sorts the items; the indices of
 * transparent and see-through items are taken only after that, because sorting moves the items.
 * The lists hold plain pointers to meshes, materials, property blocks and effects, so those must
 * outlive the use of the gathered scene.
 */
#include "engine/render/render_scene.h"

#include <algorithm>
#include <functional>

#include "engine/camera/camera.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_effect.h"
#include "engine/render/renderer_component.h"

namespace wobble {

namespace {

// Writes straight into RenderScene's own vectors through references. Without a camera it still
// walks the tree, but collects only particle effects.
struct Gatherer {
    std::vector<DrawItem>& items;
    std::vector<const ParticleEffect*>& particles;
    Vec3 camPos;
    Vec3 camForward;
    bool haveCamera;
    std::uint64_t pass;
    std::uint32_t order = 0;

    // World matrices are built down the tree from each object's drawn pose
    // (between physics steps for what physics moves), one product per object.
    void Visit(GameObject& o, const Mat4* parentWorld) {
        // Returning here skips the whole subtree, as children are visited at the end of this call.
        if (!o.activeInHierarchy()) return;
        Mat4 toWorld;
        if (haveCamera) {
            Vec3 p, s;
            Quat r;
            o.transform().DrawnLocalPose(p, r, s);
            toWorld = Mat4::TRS(p, r, s);
            // The parent's matrix stands on the left, so a point goes through the local pose
            // first.
            if (parentWorld != nullptr) toWorld = *parentWorld * toWorld;
        }
        for (const auto& c : o.components()) {
            if (!c->enabled) continue;
            if (auto* r = dynamic_cast<RendererComponent*>(c.get())) {
                if (!haveCamera) continue;
                // Must come before DrawMesh and the bounds below, since a skinned mesh is deformed
                // here. The pass number differs for each Gather.
                r->PrepareDraw(pass);
                const Mesh* mesh = r->DrawMesh();
                const Material* mat = r->sharedMaterial.get();
                if (mesh == nullptr || mat == nullptr || mat->shader() == nullptr || mesh->indices.empty()) continue;
                DrawItem it;
                it.mesh = mesh;
                it.material = mat;
                it.block = r->propertyBlock().empty() ? nullptr : &r->propertyBlock().values();
                it.renderer = r;
                it.model = r->DrawsInWorldSpace() ? Mat4::Identity() : toWorld;
                it.queue = mat->renderQueue();
                Vec3 centre = it.model.MultiplyPoint((mesh->boundsMin() + mesh->boundsMax()) * 0.5f);
                // Distance along the view axis, not straight-line distance: from a camera at the
                // origin looking along +z, a centre at (3, 0, 5) has depth 5. Items behind the
                // camera get a negative depth and are kept.
                it.depth = Vec3::Dot(centre - camPos, camForward);
                it.outline = r->drawOutline && mat->shader()->desc().outlinePass;
                it.seeThrough = r->seeThrough;
                it.order = order++;
                items.push_back(it);
            } else if (auto* p = dynamic_cast<const ParticleEffect*>(c.get())) {
                if (p->particleCount() > 0) particles.push_back(p);
            }
        }
        for (Transform* child : o.transform().children()) Visit(child->gameObject(), &toWorld);
    }
};

// Shared by all RenderScene objects, so two scenes do not hand out the same pass number.
std::uint64_t nextPass = 0;

}  // namespace

void RenderScene::Gather(World& world, const Camera* camera, int screenWidth, int screenHeight) {
    (void)screenWidth;
    (void)screenHeight;
    items_.clear();
    particles_.clear();
    Gatherer g{items_, particles_, {}, {0, 0, 1}, camera != nullptr, ++nextPass};
    if (camera != nullptr) {
        g.camPos = camera->transform().position();
        g.camForward = camera->transform().forward();
    }
    for (GameObject* r : world.roots()) g.Visit(*r, nullptr);

    auto transparent = [](const DrawItem& d) { return d.queue >= render_queue::kTransparentQueueStart; };
    std::sort(items_.begin(), items_.end(), [&](const DrawItem& a, const DrawItem& b) {
        bool ta = transparent(a), tb = transparent(b);
        if (ta != tb) return !ta;
        if (a.queue != b.queue) return a.queue < b.queue;
        if (ta) {
            if (a.depth != b.depth) return a.depth > b.depth;  // far first
        } else {
            // Nearer first: hidden pixels then fail the depth test before any
            // shading, which is what a software rasteriser pays for.
            if (a.depth != b.depth) return a.depth < b.depth;
            // std::less gives a consistent order for unrelated pointers, which a plain < does not
            // promise.
            if (a.material->shader() != b.material->shader()) return std::less<const Shader*>()(a.material->shader(), b.material->shader());
        }
        // Each item's order is unique, so full ties still sort the same way every time although
        // std::sort is not stable.
        return a.order < b.order;
    });
    // The item count doubles as "none found yet": with five items and the first transparent one at
    // 3, the loop sets 3 once and then leaves it.
    firstTransparent_ = items_.size();
    seeThrough_.clear();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (firstTransparent_ == items_.size() && transparent(items_[i])) firstTransparent_ = i;
        if (items_[i].seeThrough) seeThrough_.push_back(i);
    }
    OverlaySource* overlay = world.Get<OverlaySource>();
    // Points at an empty list rather than null, because overlay() dereferences it unchecked.
    overlay_ = overlay != nullptr ? &overlay->BuildOverlay(world) : &kNoOverlay;
}

}  // namespace wobble
