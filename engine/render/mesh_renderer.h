// MeshRenderer: draws its object's MeshFilter mesh with its material, at the
// object's world pose. {"type": "MeshRenderer", "material": "level_blue"}
#pragma once

#include "engine/render/mesh_filter.h"
#include "engine/render/renderer_component.h"

namespace wobble {

class MeshRenderer : public RendererComponent {
public:
    const Mesh* DrawMesh() const override;
};

}  // namespace wobble
