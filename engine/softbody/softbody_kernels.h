// The soft-body solver's hot loops, run on the SIMD path picked at start
// (softbody_simd_path.h): shape matching of lane groups and of member
// clusters, and the faces of the volume constraint. Every path gives the
// same numbers as the plain scalar reference, bit for bit.
#pragma once

#include <cstdint>

#include "engine/softbody/softbody_cluster_layout.h"

namespace wobble {

// Eight faces of a body's closed surface (quads a-b-c-d, as SurfaceFace),
// their corners named by where they start in the predicted positions
// (4 * solver index); a block's spare faces have every corner at the zero particle.
struct alignas(32) FaceBlock {
    std::uint32_t a[kClusterLanes], b[kClusterLanes], c[kClusterLanes], d[kClusterLanes];
};

namespace softbody_kernels {

// One shape-matching pass over lane groups and over member clusters; q holds
// the predicted positions, four floats a particle.
void SolveGroups(ClusterGroup* groups, int count, ClusterSlot* slots, float* q, float alpha, ShapePass pass);
void SolveMembers(MemberCluster* clusters, int count, const MemberArrays& m, float* q, float alpha, ShapePass pass);

// The faces of blocks [0, count): returns 24 times the volume they enclose
// (corners taken relative to origin, three floats) and writes each face
// corner's part of 24 times the volume's gradient, four floats (x, y, z and
// one that nothing reads) at corners + FaceCornerAt(block, lane, corner).
float VolumeFaces(const FaceBlock* blocks, int count, const float* q, const float* origin, float* corners);
constexpr std::uint32_t FaceCornerAt(int block, int lane, int corner) {
    return static_cast<std::uint32_t>(((block * kClusterLanes + lane) * 4 + corner) * 4);
}

}  // namespace softbody_kernels
}  // namespace wobble
