// SurfacePieceRenderer: a piece that lies on a skinned mesh (a bandage, an
// eye on the jelly). Its mesh, placed by this object's pose relative to the
// surface's object, is pressed onto the surface's rest shape along the
// piece's +z (its front, the -z side, faces out); from then on it rides on
// the skin, `lift` above it, so it squashes, stretches and rolls with the
// skin and never pokes out of it nor sinks into it. A plain piece (a
// bandage) is flattened onto the skin and stretches with it. A piece that
// keeps its shape (an eye, its shine, a mouth) keeps its relief above the
// skin and its outline: it moves, turns and grows or shrinks with the skin
// under it, but is not squashed flat or pulled long. Pieces below another
// piece on the same surface (a shine on its eye) keep their shape around
// that piece's origin, so they stay where they sit on it. It is laid
// whenever a frame is drawn, after its surface. Without a surface that is
// bound to a body it is drawn as a plain mesh at its object.
//
//   {"type": "SurfacePieceRenderer", "material": "bandage", "surface": "@body",
//    "mesh": {"shape": "Quad", "size": [0.3, 0.09, 1], "segments": 6}, "lift": 0.012}
//   {"type": "SurfacePieceRenderer", "material": "face_dark", "surface": "@body",
//    "mesh": "Sphere", "keepShape": true, "lift": 0.004}
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/ref.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer_component.h"

namespace wobble {

class SkinnedMeshRenderer;
struct PieceBinding;

class SurfacePieceRenderer : public RendererComponent {
public:
    SurfacePieceRenderer() = default;
    SurfacePieceRenderer(const SurfacePieceRenderer& o);
    ~SurfacePieceRenderer() override;

    MeshHandle mesh;                   // the piece, in this object's space
    Ref<SkinnedMeshRenderer> surface;  // the skin it lies on
    float lift = 0.01f;                // height above the surface, world units
    bool keepShape = false;            // keep the piece's relief and outline instead of flattening it

    void PrepareDraw(std::uint64_t pass) override;
    const Mesh* DrawMesh() const override;
    bool DrawsInWorldSpace() const override { return bound_; }

    // Brings the surface's skin up to date, then lays the piece on it now
    // (drawing does this once per drawn frame).
    void UpdatePiece();
    bool bound() const { return bound_; }
    const Mesh* deformedMesh() const { return deformed_.get(); }

private:
    bool Bind(const SkinnedMeshRenderer& on);
    void Unbind();
    void Lay(const Mesh& skin);
    void LayKeepingShape(const Mesh& skin);

    std::shared_ptr<PieceBinding> binding_;
    MeshHandle deformed_;
    const Mesh* boundSurface_ = nullptr;
    const Mesh* boundRest_ = nullptr;
    std::uint32_t boundVersion_ = 0;
    std::uint64_t preparedPass_ = 0;
    bool boundKeepShape_ = false;
    bool bound_ = false;
};

}  // namespace wobble
