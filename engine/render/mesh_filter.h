// MeshFilter: holds the mesh its object's MeshRenderer draws. Level data
// names a built-in mesh or describes a shape: {"type": "MeshFilter", "mesh": "Sphere"}.
#pragma once

#include "engine/core/component.h"
#include "engine/render/mesh.h"

namespace wobble {

class MeshFilter : public Component {
public:
    MeshHandle mesh;  // none: nothing is drawn
};

}  // namespace wobble
