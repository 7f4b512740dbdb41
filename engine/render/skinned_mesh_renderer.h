// SkinnedMeshRenderer: draws a mesh bound to a soft body's particles, so the
// surface squashes and wobbles with the body. Each vertex follows its nearest
// particles (inverse-distance weights, bound once at rest) carrying its rest
// offset turned by the body's best-fit rotation; normals are recomputed every
// drawn frame, smooth across the mesh's seams. Skinning happens only when a
// frame is drawn, from the particles' drawn positions (between physics steps).
// Without a soft body (or before its particles exist) the rest mesh is drawn
// at the renderer's object.
//
//   {"type": "SkinnedMeshRenderer", "material": "jelly_green",
//    "mesh": {"shape": "RoundedBox", "size": [1, 1, 1], "radius": 0.4, "segments": 5}}
//
// Pieces that lie on the skin (a bandage) are SurfacePieceRenderers.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ref.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace wobble {

class SoftBodyActor;
struct SkinBinding;

class SkinnedMeshRenderer : public RendererComponent {
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o);
    ~SkinnedMeshRenderer() override;

    MeshHandle mesh;              // the rest shape, in the soft body's local space
    Ref<SoftBodyActor> actor;     // none: the nearest actor on this object or above it
    int influences = 4;           // particles per vertex, 1..8

    void PrepareDraw(std::uint64_t pass) override;
    const Mesh* DrawMesh() const override;
    bool DrawsInWorldSpace() const override { return bound_; }

    // Binds if needed and skins now from the drawn particles (drawing does
    // this once per drawn frame).
    void UpdateSkin();
    bool bound() const { return bound_; }
    const Mesh* deformedMesh() const { return deformed_.get(); }

private:
    bool Bind(const SoftBodyActor& body);
    void Unbind();

    std::shared_ptr<SkinBinding> binding_;  // shared by every renderer of this mesh on such a body
    MeshHandle deformed_;
    const Mesh* boundRest_ = nullptr;
    std::uint32_t boundVersion_ = 0;
    int boundParticles_ = 0;
    std::uint64_t preparedPass_ = 0;
    bool bound_ = false;
};

}  // namespace wobble
