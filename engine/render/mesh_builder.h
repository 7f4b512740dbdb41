// Meshes built in code. Sizes are world units; every shape is centred on its
// origin. Normals point outwards; the side faces are what a side-on camera
// looking along +z sees.
#pragma once

#include "engine/render/mesh.h"

namespace wobble {

namespace mesh_builder {

MeshHandle Box(const Vec3& size = {1, 1, 1});
// A box with edges and corners rounded to `radius`; `segments` steps per quarter turn.
MeshHandle RoundedBox(const Vec3& size = {1, 1, 1}, float radius = 0.1f, int segments = 3);
MeshHandle Sphere(float radius = 0.5f, int slices = 24, int stacks = 16);
// Along y; height is the total length, caps included.
MeshHandle Capsule(float radius = 0.5f, float height = 2.0f, int slices = 24, int stacks = 16);
MeshHandle Cylinder(float radius = 0.5f, float height = 2.0f, int slices = 24);
// Base at y = -height/2, tip at +height/2.
MeshHandle Cone(float radius = 0.5f, float height = 1.0f, int slices = 24);
// The ring lies in the xz plane (its axis is y).
MeshHandle Torus(float radius = 0.5f, float tube = 0.15f, int segments = 32, int sides = 12);
// A ramp rising towards +x, extruded along z, inside the box of `size`.
MeshHandle Wedge(const Vec3& size = {1, 1, 1});
// In the xy plane, facing -z (towards a camera that looks along +z); split
// into segments x segments cells, for a quad that is bent after it is built.
MeshHandle Quad(const Vec2& size = {1, 1}, int segments = 1);

}  // namespace mesh_builder

}  // namespace wobble
