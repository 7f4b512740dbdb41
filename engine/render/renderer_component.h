// RendererComponent: the base of everything that draws a mesh with a
// material (MeshRenderer, SkinnedMeshRenderer). sharedMaterial is the
// authored material; material() gives this renderer a private copy on first
// ask (later asks return the same copy), so changes affect this renderer
// only. A property block overrides properties for this renderer without a
// copy. The private copy dies with the renderer unless destroyed earlier.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/render/material_property_block.h"
#include "engine/render/mesh.h"

namespace wobble {

class RendererComponent : public Component {
public:
    RendererComponent() = default;
    RendererComponent(const RendererComponent& o);
    ~RendererComponent() override;

    // Authored as "material".
    Ref<Material> sharedMaterial;
    // Draws the outline pass when the material's shader has one.
    bool drawOutline = true;
    // Shows as a silhouette wherever something stands in front of it (the
    // jelly, so the player never loses it behind a wall).
    bool seeThrough = false;

    // The private copy, made from sharedMaterial on first ask; null when there is no material.
    Material* material();
    // Puts m in the material slot (no copy). Private copies made earlier stay
    // valid for whoever holds them and die with the renderer at the latest.
    void SetMaterial(Material* m);
    bool HasPrivateMaterial() const;

    // Replaces the renderer's block with a copy of `block`.
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const { out = block_; }
    const MaterialPropertyBlock& propertyBlock() const { return block_; }
    void ClearPropertyBlock() { block_.Clear(); }

    // Called on each renderer about to be drawn, before DrawMesh: the place to
    // bring a mesh up to the drawn pose (a skinned mesh skins here, so nothing
    // is skinned in frames that are not drawn). `pass` numbers the drawing
    // pass; a renderer another one depends on may be asked twice in one pass.
    virtual void PrepareDraw(std::uint64_t pass) { (void)pass; }
    // What to draw this frame; null draws nothing.
    virtual const Mesh* DrawMesh() const = 0;
    // True when DrawMesh's vertices are already in world space (a skinned mesh).
    virtual bool DrawsInWorldSpace() const { return false; }

private:
    Ref<Material> privateCopy_;
    std::vector<Ref<Material>> madeCopies_;
    MaterialPropertyBlock block_;
};

}  // namespace wobble
