/*
 * Manages which material a renderer draws with, and finds the mesh a MeshRenderer draws. Asking
 * for material() swaps the shared material for a private copy, so edits through it leave other
 * users of the original alone.
 */
#include "engine/render/renderer_component.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/game_object.h"
#include "engine/render/mesh_renderer.h"

namespace wobble {

WOBBLE_COMPONENT(MeshFilter) { t.Field("mesh", &MeshFilter::mesh); }

WOBBLE_COMPONENT(MeshRenderer) {
    t.Field("material", &MeshRenderer::sharedMaterial);
    t.Field("drawOutline", &MeshRenderer::drawOutline);
    t.Field("seeThrough", &MeshRenderer::seeThrough);
}

// A clone shares the original's material but owns no private copy of its own.
RendererComponent::RendererComponent(const RendererComponent& o)
    : Component(o), sharedMaterial(o.sharedMaterial), drawOutline(o.drawOutline), seeThrough(o.seeThrough), block_(o.block_) {}

RendererComponent::~RendererComponent() {
    // Goes through every copy made, including those SetMaterial has since replaced.
    for (const Ref<Material>& copy : madeCopies_) {
        if (Material* m = copy.get()) Material::Destroy(m);
    }
}

Material* RendererComponent::material() {
    Material* current = sharedMaterial.get();
    // Later calls return the same copy instead of making another.
    if (current != nullptr && current == privateCopy_.get()) return current;
    if (current == nullptr) return nullptr;
    Material* copy = Material::Instantiate(*current);
    privateCopy_ = Ref<Material>(copy);
    madeCopies_.push_back(privateCopy_);
    sharedMaterial = Ref<Material>(copy);
    return copy;
}

void RendererComponent::SetMaterial(Material* m) {
    // The replaced copy stays listed in madeCopies_ until the destructor.
    if (m != privateCopy_.get()) privateCopy_.reset();
    sharedMaterial = Ref<Material>(m);
}

bool RendererComponent::HasPrivateMaterial() const {
    // Without the null test, a renderer with neither material would count as having a private one.
    return privateCopy_.get() != nullptr && privateCopy_.get() == sharedMaterial.get();
}

void RendererComponent::SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }

const Mesh* MeshRenderer::DrawMesh() const {
    const MeshFilter* f = GetComponent<MeshFilter>();
    return f != nullptr ? f->mesh.get() : nullptr;
}

}  // namespace wobble
