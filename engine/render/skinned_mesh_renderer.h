// SkinnedMeshRenderer: draws a mesh bound to a soft body's particles, so the
// surface squashes and wobbles with the body. Each vertex follows its nearest
// particles (inverse-distance weights, bound once at rest) carrying its rest
// offset turned by the body's best-fit rotation; normals are recomputed every
// frame, smooth across the mesh's seams. Without a soft body (or before its
// particles exist) the rest mesh is drawn at the renderer's object.
//
//   {"type": "SkinnedMeshRenderer", "material": "jelly_green",
//    "mesh": {"shape": "RoundedBox", "size": [1, 1, 1], "radius": 0.4, "segments": 5}}
#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace wobble {

class SoftBodyActor;

class SkinnedMeshRenderer : public RendererComponent {
public:
    SkinnedMeshRenderer() = default;
    SkinnedMeshRenderer(const SkinnedMeshRenderer& o);

    MeshHandle mesh;              // the rest shape, in the soft body's local space
    Ref<SoftBodyActor> actor;     // none: the nearest actor on this object or above it
    int influences = 4;           // particles per vertex, 1..8

    void OnLateUpdate() override;
    const Mesh* DrawMesh() const override;
    bool DrawsInWorldSpace() const override { return bound_; }

    // Binds and deforms now (the late update does this every frame).
    void UpdateSkin();
    bool bound() const { return bound_; }
    const Mesh* deformedMesh() const { return deformed_.get(); }

private:
    bool Bind(const SoftBodyActor& body);

    MeshHandle deformed_;
    const Mesh* boundRest_ = nullptr;
    std::vector<int> particle_;     // vertex * influences + k
    std::vector<float> weight_;
    std::vector<Vec3> offset_;      // rest offset from that particle, body space
    std::vector<int> weld_;         // first vertex at the same rest position
    std::vector<Vec3> normalSum_;
    bool bound_ = false;
    int boundParticles_ = 0;
};

}  // namespace wobble
