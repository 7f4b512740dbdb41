// The nine authoring marker meshes of the built-in store, built in code, each
// about one unit across and centred on its origin unless said otherwise:
//   Arrow         a shaft and a head along +z, from the origin to z = 1
//   Circle        a thin ring of radius 0.5 in the xz plane (axis +y)
//   Disk          a filled disc of radius 0.5 in the xz plane
//   DottedCircle  the ring cut into twelve dashes
//   Exclamation   "!" standing in the xy plane, facing a camera that looks along +z
//   HollowPanel   a square frame, 1 x 1, in the xy plane
//   Panel         a square plate, 1 x 1, in the xy plane
//   Prism         a triangular prism pointing down, its tip at the origin (a landing mark)
//   Question      "?" standing in the xy plane
#pragma once

#include <string>
#include <vector>

#include "engine/render/mesh.h"

namespace wobble {

// The marker names, in the order of the game's GizmoMesh values.
const std::vector<std::string>& GizmoMeshNames();
// The marker of that name, newly built; null for another name.
MeshHandle BuildGizmoMesh(const std::string& name);

}  // namespace wobble
